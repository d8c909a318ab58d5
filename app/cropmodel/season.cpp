#include "cropmodel/season.h"

#include "base/csvfile.h"
#include "base/messages.h"
#include "base/textfiles.h"
#include "base/usererror.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <functional>
#include <optional>
#include <unordered_map>

namespace zarn::cropmodel {

namespace {

const QStringList kDailyOutputs = {"OUT2.SG", "OUT3.SG", "OUT4.SG"};

// Units of the model's columns whose file has no units line.
QString knownUnit(const QString &name) {
    static const std::map<QString, QString> units = {
        {"RAIN", "mm"},        {"IRRIG", "mm"},      {"RUNOFF", "mm"},     {"PET", "mm"},
        {"EVAP", "mm"},        {"TRANSP", "mm"},     {"DRAIN", "mm"},      {"SOILW", "mm"},
        {"EXTRACT", "mm"},     {"ROOTCM", "cm"},     {"SOILN", "kg N/ha"}, {"FERT", "kg N/ha"},
        {"UPTAKE", "kg N/ha"}, {"CROPN", "kg N/ha"}, {"CRITN", "kg N/ha"}, {"LAI", "m2/m2"},
        {"DEG.D", "Cd/d"},     {"TT.SUM", "Cd"},     {"PHOTOP", "h"},      {"BIOMASS", "g/m2"},
        {"ROOTS", "g/m2"}};
    const auto it = units.find(name);
    return it == units.end() ? QString() : it->second;
}

struct Token {
    QString text;
    qsizetype start; // 0-based, inclusive
    qsizetype end;   // exclusive
};

std::vector<Token> tokensOf(const QString &line) {
    std::vector<Token> out;
    qsizetype i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i].isSpace())
            ++i;
        const qsizetype s = i;
        while (i < line.size() && !line[i].isSpace())
            ++i;
        if (i > s)
            out.push_back({line.mid(s, i - s), s, i});
    }
    return out;
}

const QRegularExpression &dayRow() {
    static const QRegularExpression re(QStringLiteral("^\\s*\\d{1,2} [A-Za-z]{3}\\s+\\d{1,3}\\s"));
    return re;
}

QDate headDate(const QStringList &lines, const QString &label) {
    static const QRegularExpression re(QStringLiteral("(\\d{4})-(\\d{2})-(\\d{2})"));
    for (const QString &l : lines) {
        const qsizetype colon = l.indexOf(QLatin1Char(':'));
        if (colon < 0 || l.left(colon).trimmed() != label)
            continue;
        const auto m = re.match(l.mid(colon + 1));
        if (m.hasMatch())
            return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    }
    return {};
}

bool toNumber(const QString &text, double &value) {
    bool ok = false;
    value = text.toDouble(&ok);
    return ok && std::isfinite(value);
}

[[noreturn]] void observedError(const QString &path, int line, int column, const QString &what) {
    QString where = QStringLiteral("The observed-data file %1").arg(printable(path));
    if (line > 0)
        where += QStringLiteral(", line %1").arg(line);
    if (column > 0)
        where += QStringLiteral(", column %1").arg(column);
    throw UserError(kObservedErrorTitle, where + QStringLiteral(": ") + what +
                                             QStringLiteral(" Nothing was drawn from it."));
}

// RFC 4180 records, each handed to `take` with the line on which it starts
// as soon as it ends; `progress` hears of the characters parsed now and then.
void parseCsv(const QString &path, const QString &text,
              const std::function<void(int line, QStringList &fields)> &take,
              const std::function<void(qsizetype done)> &progress) {
    QStringList fields;
    QString field;
    bool quoted = false, fieldStarted = false, afterQuote = false;
    int line = 1, recordLine = 1;
    const auto endField = [&] {
        fields << field;
        field.clear();
        fieldStarted = false;
        afterQuote = false;
    };
    const auto endRecord = [&] {
        endField();
        if (!(fields.size() == 1 && fields[0].isEmpty()))
            take(recordLine, fields);
        fields.clear();
    };
    constexpr qsizetype kStep = qsizetype(1) << 16;
    qsizetype nextReport = kStep;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i >= nextReport) {
            progress(i);
            nextReport = i + kStep;
        }
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                    afterQuote = true;
                }
            } else {
                if (c == QLatin1Char('\n'))
                    ++line;
                field += c;
            }
            continue;
        }
        if (c == QLatin1Char(',')) {
            endField();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            endRecord();
            ++line;
            recordLine = line;
        } else if (c == QLatin1Char('"') && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
        } else {
            if (afterQuote)
                observedError(path, line, static_cast<int>(fields.size()) + 1,
                              QStringLiteral("text follows the closing quote of a field."));
            field += c;
            fieldStarted = true;
        }
    }
    if (quoted)
        observedError(path, recordLine, static_cast<int>(fields.size()) + 1,
                      QStringLiteral("a quoted field is not closed."));
    if (fieldStarted || !fields.isEmpty())
        endRecord();
}

// The key a day is paired on: its Julian day, or its days after planting.
std::optional<qint64> dayKey(bool byDate, const QDate &date, int dap) {
    if (byDate)
        return date.isValid() ? std::optional<qint64>(date.toJulianDay()) : std::nullopt;
    return dap != kNoDap ? std::optional<qint64>(dap) : std::nullopt;
}

} // namespace

QString SeasonVariable::caption() const {
    return unit.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, unit);
}

std::vector<SeasonVariable> ReadDailyOutputLines(const QStringList &lines, const QString &file) {
    std::vector<SeasonVariable> vars;
    qsizetype headerAt = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString t = lines[i].trimmed();
        if (t.startsWith(QStringLiteral("DATE ")) && t.contains(QStringLiteral("DAP"))) {
            headerAt = i;
            break;
        }
    }
    if (headerAt < 0)
        return vars;
    const std::vector<Token> header = tokensOf(lines[headerAt]);
    // DATE, DOY, DAP, then the columns.
    if (header.size() < 4 || header[2].text != QStringLiteral("DAP"))
        return vars;
    const std::size_t columns = header.size() - 3;
    std::vector<QString> units(columns);
    qsizetype first = headerAt + 1;
    if (first < lines.size() && !dayRow().match(lines[first]).hasMatch() &&
        !lines[first].trimmed().isEmpty()) {
        // Each unit belongs to the column title it stands under.
        for (const Token &u : tokensOf(lines[first])) {
            std::size_t best = columns;
            qsizetype bestOverlap = 0;
            for (std::size_t c = 0; c < columns; ++c) {
                const Token &h = header[c + 3];
                const qsizetype overlap = std::min(u.end, h.end) - std::max(u.start, h.start);
                if (overlap > bestOverlap) {
                    bestOverlap = overlap;
                    best = c;
                }
            }
            if (best < columns)
                units[best] = u.text;
        }
        ++first;
    }

    QDate current = headDate(lines, QStringLiteral("Simulation start"));
    if (!current.isValid())
        current = headDate(lines, QStringLiteral("Planting date"));

    std::vector<std::vector<SeasonPoint>> points(columns);
    std::vector<bool> numeric(columns, true);
    for (qsizetype i = first; i < lines.size(); ++i) {
        const QString &l = lines[i];
        if (!dayRow().match(l).hasMatch()) {
            if (l.trimmed().isEmpty() || l.trimmed().startsWith(QStringLiteral("Totals")))
                break; // the day rows end here
            continue;
        }
        const std::vector<Token> t = tokensOf(l);
        if (t.size() < columns + 4)
            continue;
        const int doy = t[2].text.toInt();
        QDate date;
        if (current.isValid() && doy >= 1 && doy <= 366) {
            date = QDate(current.year(), 1, 1).addDays(doy - 1);
            if (date < current)
                date = QDate(current.year() + 1, 1, 1).addDays(doy - 1);
            current = date;
        }
        bool ok = false;
        const int dap = t[3].text.toInt(&ok);
        for (std::size_t c = 0; c < columns; ++c) {
            double v = 0;
            if (!toNumber(t[c + 4].text, v)) {
                numeric[c] = false;
                continue;
            }
            points[c].push_back({date, ok ? dap : kNoDap, v});
        }
    }
    for (std::size_t c = 0; c < columns; ++c) {
        if (!numeric[c] || points[c].empty())
            continue;
        SeasonVariable v;
        v.name = header[c + 3].text;
        v.unit = units[c].isEmpty() ? knownUnit(v.name) : units[c];
        v.file = file;
        v.points = std::move(points[c]);
        vars.push_back(std::move(v));
    }
    return vars;
}

std::vector<SeasonVariable> ReadSeasonOutputs(const QString &dir) {
    std::vector<SeasonVariable> all;
    for (const QString &name : kDailyOutputs) {
        const QString path = findFile(dir, name);
        if (!QFileInfo(path).isFile())
            continue;
        // A day a row, so a season's output is small: a larger file (or
        // one that is no regular file) is no output of the model's.
        constexpr qint64 kDailyOutputLimit = qint64(16) << 20;
        QStringList lines;
        try {
            lines = splitLines(readBoundedFile(path, kDailyOutputLimit,
                                               QStringLiteral("The daily output"),
                                               kObservedErrorTitle, false));
        } catch (const UserError &) {
            continue;
        }
        for (SeasonVariable &v : ReadDailyOutputLines(lines, name)) {
            const bool seen = std::any_of(all.begin(), all.end(), [&](const SeasonVariable &o) {
                return o.name.compare(v.name, Qt::CaseInsensitive) == 0;
            });
            if (!seen)
                all.push_back(std::move(v));
        }
    }
    return all;
}

ObservedData ReadObservedData(const QString &path, const ReadProgress &progress) {
    // Decoding and parsing are each about half of the work.
    QByteArray bytes;
    try {
        bytes = readBoundedFile(path, kObservedLimit, QStringLiteral("The observed-data file"),
                                kObservedErrorTitle);
    } catch (const UserError &e) {
        throw UserError(kObservedErrorTitle,
                        e.text() + QStringLiteral(" Nothing was drawn from it."));
    }
    const qint64 total = qint64(bytes.size()) * 2;
    const auto report = [&](qint64 done) {
        if (progress && !progress(done, total))
            throw UserError(kObservedErrorTitle,
                            QStringLiteral("Reading the observed-data file %1 was stopped; nothing "
                                           "was drawn from it.")
                                .arg(printable(path)));
    };
    report(0);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError())
        observedError(path, 0, 0, QStringLiteral("it is not UTF-8 text."));
    const qint64 half = qint64(bytes.size());
    bytes = QByteArray();
    report(half);

    const CsvConvention convention = DetectCsvConvention(text, path);
    ObservedData data;
    data.file = path;
    data.readAs = QStringLiteral("read as ") + csvConventionText(convention);
    qsizetype columns = 0;
    // The statistics pair the days both series have: a day observed twice
    // would count twice, so the second row of a day is refused with both lines.
    QHash<qint64, int> lineOfDay;
    bool headed = false;
    const auto take = [&](int line, QStringList &fields) {
        if (!headed) {
            headed = true;
            const QString key = fields[0].trimmed().toLower();
            if (key != QStringLiteral("date") && key != QStringLiteral("dap"))
                observedError(
                    path, line, 1,
                    QStringLiteral("the first column is \"%1\"; it must be \"date\" or \"dap\".")
                        .arg(printable(fields[0])));
            data.byDate = key == QStringLiteral("date");
            if (fields.size() < 2)
                observedError(path, line, 2, QStringLiteral("it names no variable."));
            for (qsizetype c = 1; c < fields.size(); ++c) {
                const QString name = fields[c].trimmed();
                if (name.isEmpty())
                    observedError(path, line, static_cast<int>(c) + 1,
                                  QStringLiteral("a column has no name."));
                data.variables << name;
            }
            columns = fields.size();
            return;
        }
        if (fields.size() != columns)
            observedError(path, line, static_cast<int>(std::min(fields.size(), columns)) + 1,
                          QStringLiteral("the row has %1 fields, the header %2.")
                              .arg(fields.size())
                              .arg(columns));
        ObservedData::Row row;
        const QString k = fields[0].trimmed();
        if (data.byDate) {
            row.date = QDate::fromString(k, Qt::ISODate);
            if (!row.date.isValid())
                observedError(
                    path, line, 1,
                    QStringLiteral("\"%1\" is not a date (YYYY-MM-DD).").arg(printable(k)));
        } else {
            bool ok = false;
            row.dap = k.toInt(&ok);
            if (!ok)
                observedError(path, line, 1,
                              QStringLiteral("\"%1\" is not a whole number of days after planting.")
                                  .arg(printable(k)));
        }
        row.values.reserve(static_cast<std::size_t>(columns - 1));
        for (qsizetype c = 1; c < columns; ++c) {
            const QString cell = fields[c].trimmed();
            double v = std::numeric_limits<double>::quiet_NaN();
            if (!cell.isEmpty() && !toNumber(cell, v))
                observedError(path, line, static_cast<int>(c) + 1,
                              QStringLiteral("\"%1\" is not a number.").arg(printable(cell)));
            row.values.push_back(v);
        }
        const qint64 day = data.byDate ? row.date.toJulianDay() : row.dap;
        const auto seen = lineOfDay.constFind(day);
        if (seen != lineOfDay.constEnd())
            observedError(path, line, 1,
                          QStringLiteral("%1 %2 is observed twice (first on line %3); give each "
                                         "day once, with the mean of its observations.")
                              .arg(data.byDate ? QStringLiteral("the day")
                                               : QStringLiteral("day after planting"),
                                   printable(k))
                              .arg(*seen));
        lineOfDay.insert(day, line);
        data.rows.push_back(std::move(row));
    };
    parseCsv(path, CsvTextToCommaPoint(text, convention), take,
             [&](qsizetype done) { report(half + done); });
    if (!headed)
        observedError(path, 1, 0, QStringLiteral("it holds no header row."));
    report(total);
    return data;
}

FitStatistics CompareWithObserved(const SeasonVariable &sim, const ObservedData &observed,
                                  const QString &variable) {
    FitStatistics st;
    qsizetype col = -1;
    for (qsizetype c = 0; c < observed.variables.size(); ++c)
        if (observed.variables[c].compare(variable, Qt::CaseInsensitive) == 0)
            col = c;
    if (col < 0)
        return st;
    // The simulated value of each day (the first where a day repeats), so
    // that pairing takes one look-up per observation.
    std::unordered_map<qint64, double> simulated;
    simulated.reserve(sim.points.size());
    for (const SeasonPoint &p : sim.points)
        if (const auto key = dayKey(observed.byDate, p.date, p.dap))
            simulated.emplace(*key, p.value);
    std::vector<std::pair<double, double>> pairs; // simulated, observed
    for (const ObservedData::Row &row : observed.rows) {
        const double o = row.values[static_cast<std::size_t>(col)];
        if (!std::isfinite(o))
            continue;
        const auto key = dayKey(observed.byDate, row.date, row.dap);
        if (!key)
            continue;
        if (const auto match = simulated.find(*key); match != simulated.end())
            pairs.emplace_back(match->second, o);
    }
    st.n = static_cast<int>(pairs.size());
    if (pairs.empty())
        return st;
    double meanO = 0, sumSq = 0, sumDiff = 0;
    for (const auto &[p, o] : pairs) {
        meanO += o;
        sumSq += (p - o) * (p - o);
        sumDiff += p - o;
    }
    meanO /= st.n;
    st.rmse = std::sqrt(sumSq / st.n);
    st.meanBias = sumDiff / st.n;
    if (meanO != 0)
        st.nrmse = 100.0 * st.rmse / meanO;
    double potential = 0;
    for (const auto &[p, o] : pairs) {
        const double a = std::abs(p - meanO) + std::abs(o - meanO);
        potential += a * a;
    }
    st.d = potential > 0 ? 1.0 - sumSq / potential : 1.0;
    return st;
}

void SeasonTable(const std::vector<PlotSeries> &series, QStringList &header,
                 QList<QStringList> &rows) {
    header = {QStringLiteral("date"), QStringLiteral("dap")};
    for (const PlotSeries &s : series)
        header << s.caption();
    // Days are ordered by date; days without a date (no year known) by their
    // days after planting, after the dated ones.
    struct Key {
        QDate date;
        int dap;
        bool operator<(const Key &o) const {
            if (date.isValid() != o.date.isValid())
                return date.isValid();
            if (date.isValid() && date != o.date)
                return date < o.date;
            return date.isValid() ? false : dap < o.dap;
        }
    };
    std::map<Key, std::vector<double>> table;
    std::map<Key, int> daps;
    const double none = std::numeric_limits<double>::quiet_NaN();
    for (std::size_t k = 0; k < series.size(); ++k)
        for (const SeasonPoint &p : series[k].variable.points) {
            const Key key{p.date, p.date.isValid() ? 0 : p.dap};
            auto it = table.find(key);
            if (it == table.end())
                it = table.emplace(key, std::vector<double>(series.size(), none)).first;
            it->second[k] = p.value;
            if (p.dap != kNoDap)
                daps[key] = p.dap;
        }
    rows.clear();
    for (const auto &[key, values] : table) {
        QStringList row;
        row << csvDate(key.date);
        const auto d = daps.find(key);
        row << (d == daps.end() ? QString() : QString::number(d->second));
        for (double v : values)
            row << csvNumber(v);
        rows << row;
    }
}

} // namespace zarn::cropmodel
