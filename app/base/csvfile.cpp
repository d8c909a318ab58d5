#include "base/csvfile.h"

#include "base/messages.h"
#include "base/textfiles.h"
#include "base/usererror.h"

#include <charconv>
#include <cmath>

namespace zarn {

// A field as written between `separator`s: quoted when it holds the
// separator, a quote or a line break, or starts or ends with a blank.
static QString quotedField(const QString &text, QChar separator) {
    const bool quote = text.contains(separator) || text.contains(QLatin1Char('"')) ||
                       text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) ||
                       text.startsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char(' '));
    if (!quote)
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString csvField(const QString &text) {
    return quotedField(text, QLatin1Char(','));
}

QString csvNumber(double value, int decimals) {
    if (!std::isfinite(value))
        return QString();
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(value * scale) / scale;
    return std::isfinite(rounded) ? csvNumber(rounded) : csvNumber(value);
}

QString csvNumber(double value) {
    if (!std::isfinite(value))
        return QString();
    if (value == 0)
        return QStringLiteral("0");
    // Shortest fixed-point text that reads back as the same double; 330
    // characters hold the longest (the smallest subnormal).
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
}

QString csvDate(const QDate &date) {
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

QByteArray csvText(const QStringList &header, const QList<QStringList> &rows) {
    QString text;
    const auto addLine = [&text](const QStringList &fields) {
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i > 0)
                text += QLatin1Char(',');
            text += csvField(fields[i]);
        }
        text += QStringLiteral("\r\n");
    };
    addLine(header);
    for (const QStringList &row : rows)
        addLine(row);
    return text.toUtf8();
}

void writeCsv(const QString &path, const QStringList &header, const QList<QStringList> &rows) {
    writeBytesAt(path, csvText(header, rows), QStringLiteral("exporting a table"));
}

namespace {

const QString kReadTitle = QStringLiteral("Reading a CSV file");

// "-12.5", "0", "3": optional minus, digits, optionally `point` and digits.
bool isPlainNumber(QStringView text, QChar point) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && text[i] == QLatin1Char('-'))
        ++i;
    const qsizetype digits = i;
    while (i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'))
        ++i;
    if (i == digits)
        return false;
    if (i == n)
        return true;
    if (text[i] != point)
        return false;
    const qsizetype fraction = ++i;
    while (i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'))
        ++i;
    return i == n && i > fraction;
}

// A number with a fraction written with `point` ("1,5" for a comma).
bool hasFraction(QStringView text, QChar point) {
    return text.contains(point) && isPlainNumber(text, point);
}

QString fieldIn(const QString &text, const CsvConvention &c) {
    return quotedField(text, c.separator);
}

// A record of a CSV text: its fields, the line it starts on, where it starts
// and ends in the text, and the line end that follows it.
struct Record {
    int line = 1;
    QStringList fields;
    QList<bool> quoted;
    QString end;
};

// Splits `text` at `separator` outside quotes ("" inside quotes is one quote).
// Blank lines are records with one empty field.
QList<Record> records(const QString &text, QChar separator) {
    QList<Record> out;
    Record rec;
    QString field;
    bool inQuotes = false, fieldStarted = false, wasQuoted = false;
    int line = 1;
    const auto endField = [&] {
        rec.fields << field;
        rec.quoted << wasQuoted;
        field.clear();
        fieldStarted = wasQuoted = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                if (c == QLatin1Char('\n'))
                    ++line;
                field += c;
            }
            continue;
        }
        if (c == separator) {
            endField();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            rec.end = QString(c);
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
                rec.end += QLatin1Char('\n');
                ++i;
            }
            endField();
            out << rec;
            rec = Record();
            rec.line = ++line;
        } else if (c == QLatin1Char('"') && !fieldStarted) {
            inQuotes = fieldStarted = wasQuoted = true;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (fieldStarted || !rec.fields.isEmpty() || inQuotes)
        endField(), out << rec;
    return out;
}

bool isBlank(const Record &r) {
    return r.fields.size() == 1 && r.fields[0].trimmed().isEmpty() && !r.quoted[0];
}

QString separatorName(QChar separator) {
    if (separator == QLatin1Char(';'))
        return QStringLiteral("semicolons");
    if (separator == QLatin1Char('\t'))
        return QStringLiteral("tabs");
    return QStringLiteral("commas");
}

// The text of line `line` of `text` as it stands, for a message.
QString lineText(const QString &text, int line) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    QString l = lines.value(line - 1);
    if (l.endsWith(QLatin1Char('\r')))
        l.chop(1);
    return printable(l.left(200));
}

} // namespace

QList<CsvConvention> csvConventions() {
    return {{QLatin1Char(','), QLatin1Char('.')},
            {QLatin1Char(';'), QLatin1Char(',')},
            {QLatin1Char(';'), QLatin1Char('.')},
            {QLatin1Char('\t'), QLatin1Char('.')},
            {QLatin1Char('\t'), QLatin1Char(',')}};
}

QString csvConventionText(const CsvConvention &c) {
    const QString sep = c.separator == QLatin1Char(';')    ? QStringLiteral("semicolon")
                        : c.separator == QLatin1Char('\t') ? QStringLiteral("tab")
                                                           : QStringLiteral("comma");
    return QStringLiteral("%1-separated with decimal %2")
        .arg(sep, c.decimalMark == QLatin1Char(',') ? QStringLiteral("commas")
                                                    : QStringLiteral("points"));
}

QString csvConventionKey(const CsvConvention &c) {
    const QString sep = c.separator == QLatin1Char(';')    ? QStringLiteral("semicolon")
                        : c.separator == QLatin1Char('\t') ? QStringLiteral("tab")
                                                           : QStringLiteral("comma");
    return sep + (c.decimalMark == QLatin1Char(',') ? QStringLiteral(" comma")
                                                    : QStringLiteral(" point"));
}

CsvConvention csvConventionFromKey(const QString &key) {
    for (const CsvConvention &c : csvConventions())
        if (csvConventionKey(c) == key.trimmed())
            return c;
    return CsvConvention();
}

QByteArray csvText(const QStringList &header, const QList<QStringList> &rows,
                   const CsvConvention &convention) {
    if (convention == CsvConvention())
        return csvText(header, rows);
    const bool comma = convention.decimalMark == QLatin1Char(',');
    QString text;
    const auto addLine = [&](const QStringList &fields, bool numbers) {
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i > 0)
                text += convention.separator;
            if (numbers && comma && hasFraction(fields[i], QLatin1Char('.'))) {
                QString number = fields[i];
                number.replace(QLatin1Char('.'), QLatin1Char(','));
                text += fieldIn(number, convention);
            } else {
                text += fieldIn(fields[i], convention);
            }
        }
        text += QStringLiteral("\r\n");
    };
    addLine(header, false);
    for (const QStringList &row : rows)
        addLine(row, true);
    return text.toUtf8();
}

void writeCsv(const QString &path, const QStringList &header, const QList<QStringList> &rows,
              const CsvConvention &convention) {
    writeBytesAt(path, csvText(header, rows, convention), QStringLiteral("exporting a table"));
}

CsvConvention DetectCsvConvention(const QString &text, const QString &file) {
    const QChar candidates[] = {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t')};
    struct Split {
        QChar separator;
        QList<Record> records; // without blank lines
        qsizetype headerFields = 0;
        bool fits = false;
    };
    QList<Split> splits;
    for (QChar sep : candidates) {
        Split s{sep, {}, 0, false};
        for (const Record &r : records(text, sep))
            if (!isBlank(r))
                s.records << r;
        if (!s.records.isEmpty())
            s.headerFields = s.records[0].fields.size();
        s.fits = s.headerFields >= 2;
        for (const Record &r : s.records)
            s.fits = s.fits && r.fields.size() == s.headerFields;
        splits << s;
    }
    QList<const Split *> fitting;
    for (const Split &s : splits)
        if (s.fits)
            fitting << &s;
    const QString where = QStringLiteral("The file %1").arg(printable(file));
    if (fitting.size() > 1) {
        // Every line splits evenly more than one way: the header shows it.
        const Split &a = *fitting[0], &b = *fitting[1];
        const int line = a.records[0].line;
        throw UserError(kReadTitle,
                        QStringLiteral("%1: its separator cannot be told. Line %2 (\"%3\") splits "
                                       "into %4 fields at %5 and into %6 at %7, and so does every "
                                       "line. Save it with one kind of separator.")
                            .arg(where)
                            .arg(line)
                            .arg(lineText(text, line))
                            .arg(a.headerFields)
                            .arg(separatorName(a.separator))
                            .arg(b.headerFields)
                            .arg(separatorName(b.separator)));
    }
    if (fitting.isEmpty()) {
        // The header splits at some separators; the first line that splits
        // otherwise under each of them decides that none fits.
        QList<const Split *> splitting;
        for (const Split &s : splits)
            if (s.headerFields >= 2)
                splitting << &s;
        if (splitting.size() < 2)
            return {splitting.isEmpty() ? QLatin1Char(',') : splitting[0]->separator,
                    QLatin1Char('.')};
        int decidingLine = 0;
        for (const Split *s : splitting)
            for (const Record &r : s->records)
                if (r.fields.size() != s->headerFields) {
                    decidingLine = std::max(decidingLine, r.line);
                    break;
                }
        QStringList counts;
        for (const Split *s : splitting)
            counts
                << QStringLiteral("%1 at %2").arg(s->headerFields).arg(separatorName(s->separator));
        throw UserError(
            kReadTitle,
            QStringLiteral("%1: its separator cannot be told. The header splits into "
                           "%2 fields, but line %3 (\"%4\") splits into as many at none "
                           "of them.")
                .arg(where, counts.join(QStringLiteral(" or ")))
                .arg(decidingLine)
                .arg(lineText(text, decidingLine)));
    }
    const Split &s = *fitting[0];
    CsvConvention convention{s.separator, QLatin1Char('.')};
    if (s.separator == QLatin1Char(','))
        return convention;
    int commaLine = 0, pointLine = 0;
    for (qsizetype r = 1; r < s.records.size() && !(commaLine && pointLine); ++r)
        for (const QString &f : s.records[r].fields) {
            const QString v = f.trimmed();
            if (!commaLine && hasFraction(v, QLatin1Char(',')))
                commaLine = s.records[r].line;
            if (!pointLine && hasFraction(v, QLatin1Char('.')))
                pointLine = s.records[r].line;
        }
    if (commaLine && pointLine) {
        const int line = std::max(commaLine, pointLine);
        throw UserError(kReadTitle,
                        QStringLiteral("%1: its numbers are written with decimal commas (line %2) "
                                       "and with decimal points (line %3); line %4 (\"%5\") "
                                       "cannot be read both ways.")
                            .arg(where)
                            .arg(commaLine)
                            .arg(pointLine)
                            .arg(line)
                            .arg(lineText(text, line)));
    }
    if (commaLine)
        convention.decimalMark = QLatin1Char(',');
    return convention;
}

QString CsvTextToCommaPoint(const QString &text, const CsvConvention &convention) {
    if (convention == CsvConvention())
        return text;
    const CsvConvention plain;
    const bool comma = convention.decimalMark == QLatin1Char(',');
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const Record &r : records(text, convention.separator)) {
        for (qsizetype i = 0; i < r.fields.size(); ++i) {
            if (i > 0)
                out += QLatin1Char(',');
            QString f = r.fields[i];
            if (comma && hasFraction(f.trimmed(), QLatin1Char(',')))
                f.replace(QLatin1Char(','), QLatin1Char('.'));
            out += r.quoted[i]
                       ? QLatin1Char('"') + f.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                             QLatin1Char('"')
                       : fieldIn(f, plain);
        }
        out += r.end;
    }
    return out;
}

QList<CsvRecord> CsvRecordsCommaPoint(const QString &text, const CsvConvention &convention) {
    const bool comma = convention.decimalMark == QLatin1Char(',');
    QList<CsvRecord> out;
    for (const Record &r : records(text, convention.separator)) {
        if (isBlank(r))
            continue;
        CsvRecord rec{r.line, r.fields};
        if (comma)
            for (QString &f : rec.fields)
                if (hasFraction(f.trimmed(), QLatin1Char(',')))
                    f.replace(QLatin1Char(','), QLatin1Char('.'));
        out << rec;
    }
    return out;
}

} // namespace zarn
