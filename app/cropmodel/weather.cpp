#include "cropmodel/weather.h"

#include "base/csvfile.h"
#include "base/numbers.h"
#include "base/textfiles.h"
#include "base/usererror.h"
#include "cropmodel/filelayout.h"
#include "data/database.h"
#include "data/lookup.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <array>
#include <bitset>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

namespace zarn::cropmodel {

namespace {

const QString kWeatherErrorTitle = QStringLiteral("Weather Data");

[[noreturn]] void weatherError(const QString &text) {
    throw UserError(kWeatherErrorTitle, text);
}

QString baseName(const QString &path) {
    return QFileInfo(path).fileName();
}

int twoDigits(int year) {
    return ((year % 100) + 100) % 100;
}

// The lines of a station file as byte ranges (CR LF or LF; a last line
// without an end counts; an end at the very end adds no empty line). The
// columns of a station file are single Windows-1252 bytes, so they are read
// straight from the bytes.
struct ByteLine {
    const char *data;
    qsizetype size;
};

// A station file saved from a spreadsheet holds the fields of the columns one
// to a cell: station, A or B, day of year, year, hour, then the values in the
// order of their columns, separated by commas, semicolons or tabs, numbers
// perhaps with decimal commas. Such a file is told by its first line, which
// splits into at least five fields at one of those separators (a file in
// columns holds none of them), and its convention by DetectCsvConvention.
bool spreadsheetStation(const QByteArray &bytes) {
    const qsizetype end = bytes.indexOf('\n');
    const QByteArrayView first = QByteArrayView(bytes).first(end < 0 ? bytes.size() : end);
    for (char separator : {',', ';', '\t'})
        if (first.count(separator) >= 4)
            return true;
    return false;
}

// The fields of a spreadsheet-saved station file put into the columns of the
// file as the import reads it, line for line, so every line number and check
// is that of the file in columns. A value too wide for its column is refused
// naming the file, line and field rather than cut.
QByteArray stationInColumns(const QByteArray &bytes, const QString &path,
                            CsvConvention &convention) {
    const QString text = QString::fromUtf8(bytes);
    convention = DetectCsvConvention(text, path);
    // From the third field on, after the station (1-8) and A or B (10). Only
    // the day, hour, radiation or rainfall and temperature are read; the
    // others are kept where they fit.
    struct Column {
        int start; // 1-based
        int width;
    };
    static const Column kColumns[] = {{13, 6}, {19, 5}, {24, 6}, {33, 6},
                                      {40, 6}, {47, 6}, {54, 5}};
    const auto readName = [](qsizetype field, bool aLine) -> QString {
        switch (field) {
        case 2:
            return QStringLiteral("day");
        case 4:
            return QStringLiteral("hour");
        case 5:
            return aLine ? QStringLiteral("radiation") : QStringLiteral("rainfall");
        case 8:
            return aLine ? QStringLiteral("temperature") : QString();
        default:
            return QString();
        }
    };
    QByteArray out;
    out.reserve(bytes.size() * 2);
    const QList<CsvRecord> records = CsvRecordsCommaPoint(text, convention);
    if (records.isEmpty())
        return {};
    // The field count of most lines: a line split otherwise is the one named.
    std::map<qsizetype, int> counts;
    for (const CsvRecord &r : records)
        ++counts[r.fields.size()];
    const qsizetype fields =
        std::max_element(counts.begin(), counts.end(), [](const auto &x, const auto &y) {
            return x.second < y.second;
        })->first;
    int line = 1;
    for (const CsvRecord &r : records) {
        // A line split otherwise than most (a decimal comma in a
        // comma-separated file, "12,5") would put its values in the wrong
        // columns or cut them.
        if (r.fields.size() != fields)
            weatherError(QStringLiteral("The station file %1, line %2: it splits into %3 fields "
                                        "at %4, the other lines into %5; nothing was stored. A "
                                        "number with a decimal comma must be quoted in a "
                                        "comma-separated file.")
                             .arg(path)
                             .arg(r.line)
                             .arg(r.fields.size())
                             .arg(convention.separator == QLatin1Char('\t') ? QStringLiteral("tabs")
                                  : convention.separator == QLatin1Char(';')
                                      ? QStringLiteral("semicolons")
                                      : QStringLiteral("commas"))
                             .arg(fields));
        for (; line < r.line; ++line)
            out += "\r\n";
        QByteArray row(8 + 2, ' ');
        const QByteArray station = r.fields.value(0).trimmed().toLatin1().left(8);
        row.replace(0, station.size(), station);
        const QByteArray mark = r.fields.value(1).trimmed().toLatin1();
        if (!mark.isEmpty())
            row[9] = mark[0];
        for (qsizetype f = 2; f < r.fields.size() && f - 2 < qsizetype(std::size(kColumns)); ++f) {
            const Column &c = kColumns[f - 2];
            QByteArray value = r.fields[f].trimmed().toLatin1();
            const QString name = readName(f, (r.line - 1) % 2 == 0);
            if (value.size() > c.width && !name.isEmpty())
                weatherError(QStringLiteral("The station file %1, line %2: the %3 \"%4\" (field "
                                            "%5) is longer than the %6 characters its column "
                                            "holds; nothing was stored.")
                                 .arg(path)
                                 .arg(r.line)
                                 .arg(name, r.fields[f].trimmed())
                                 .arg(f + 1)
                                 .arg(c.width));
            if (value.size() > c.width)
                value.clear();
            if (row.size() < c.start - 1)
                row.append(QByteArray(c.start - 1 - row.size(), ' '));
            row += QByteArray(c.width - value.size(), ' ') + value;
        }
        // Empty trailing cells (a spreadsheet writes every row as wide as
        // the widest) leave no blanks behind.
        while (row.endsWith(' '))
            row.chop(1);
        out += row;
        out += "\r\n";
        ++line;
    }
    return out;
}

// The bytes of a station file. They are read, not mapped: a mapped file cut
// short by another program while it is read would stop the program.
class StationBytes {
public:
    explicit StationBytes(const QString &path) : m_file(path) {
        if (!QFileInfo(path).isFile() || !m_file.open(QIODevice::ReadOnly))
            fileError(QStringLiteral("The station file %1 cannot be read: %2")
                          .arg(path, QFileInfo::exists(path)
                                         ? m_file.errorString()
                                         : QStringLiteral("it does not exist")));
        m_copy = m_file.readAll();
        if (m_file.error() != QFileDevice::NoError)
            fileError(QStringLiteral("The station file %1 cannot be read: %2")
                          .arg(path, m_file.errorString()));
        if (spreadsheetStation(m_copy)) {
            CsvConvention convention;
            m_copy = stationInColumns(m_copy, path, convention);
            m_convention = csvConventionText(convention);
        }
        m_data = m_copy.constData();
        m_size = m_copy.size();
    }

    // How a spreadsheet-saved file was read ("semicolon-separated with
    // decimal commas"); empty for a file in columns.
    const QString &convention() const { return m_convention; }
    StationBytes(const StationBytes &) = delete;
    StationBytes &operator=(const StationBytes &) = delete;

    // The next line (CR LF or LF; a last line without an end counts; an end
    // at the very end adds no empty line); false at the end.
    bool next(ByteLine &line) {
        if (m_pos >= m_size)
            return false;
        const void *hit = std::memchr(m_data + m_pos, '\n', size_t(m_size - m_pos));
        const qsizetype end = hit ? static_cast<const char *>(hit) - m_data : m_size;
        qsizetype stop = end;
        if (stop > m_pos && m_data[stop - 1] == '\r')
            --stop;
        line = ByteLine{m_data + m_pos, stop - m_pos};
        m_pos = end + 1;
        return true;
    }

private:
    QFile m_file;
    QByteArray m_copy;
    const char *m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_pos = 0;
    QString m_convention;
};

QString lineText(const ByteLine &line) {
    return fromWindows1252(QByteArray(line.data, line.size));
}

// The field of `width` bytes from 1-based column `start`, read as
// LeadingNumber reads it. A plain number between blanks (" -12.5 ") is
// converted directly; anything else goes through LeadingNumber itself.
double fieldNumber(const ByteLine &line, int start, int width) {
    const qsizetype begin = start - 1;
    if (begin >= line.size)
        return 0;
    const qsizetype end = qMin(line.size, begin + width);
    const char *s = line.data;
    qsizetype i = begin;
    while (i < end && s[i] == ' ')
        ++i;
    qsizetype j = end;
    while (j > i && s[j - 1] == ' ')
        --j;
    qsizetype k = i;
    if (k < j && (s[k] == '-' || s[k] == '+'))
        ++k;
    const qsizetype numberStart = (k > i && s[i] == '+') ? k : i;
    int digits = 0;
    bool point = false, plain = k < j;
    for (qsizetype m = k; m < j && plain; ++m) {
        if (s[m] >= '0' && s[m] <= '9')
            ++digits;
        else if (s[m] == '.' && !point)
            point = true;
        else
            plain = false;
    }
    if (plain && digits > 0) {
        double value = 0;
        const auto r = std::from_chars(s + numberStart, s + j, value);
        if (r.ec == std::errc() && r.ptr == s + j)
            return value;
    }
    if (i == j)
        return 0;
    return LeadingNumber(QString::fromLatin1(s + begin, end - begin));
}

int dayOfLine(const ByteLine &line) {
    return static_cast<int>(fieldNumber(line, 13, 6));
}

QString fieldText(const ByteLine &line, int start, int width) {
    return column(lineText(line), start, width).trimmed();
}

// A plain decimal number between blanks in the field of `width` bytes from
// 1-based column `start` (" -12.5 ", "300", ".5"); false for anything else:
// a blank or missing field, letters, an exponent, NUL bytes.
bool plainNumber(const ByteLine &line, int start, int width, double &value) {
    const qsizetype begin = start - 1;
    if (begin >= line.size)
        return false;
    const qsizetype end = qMin(line.size, begin + width);
    const char *s = line.data;
    qsizetype i = begin;
    while (i < end && s[i] == ' ')
        ++i;
    qsizetype j = end;
    while (j > i && s[j - 1] == ' ')
        --j;
    qsizetype k = i;
    if (k < j && (s[k] == '-' || s[k] == '+'))
        ++k;
    int digits = 0;
    bool point = false;
    for (qsizetype m = k; m < j; ++m) {
        if (s[m] >= '0' && s[m] <= '9')
            ++digits;
        else if (s[m] == '.' && !point)
            point = true;
        else
            return false;
    }
    if (digits == 0)
        return false;
    const char *from = (k > i && s[i] == '+') ? s + k : s + i;
    const auto r = std::from_chars(from, s + j, value);
    return r.ec == std::errc() && r.ptr == s + j;
}

// A whole number written in its field (blanks around it, digits only): the
// day and hour fields.
bool wholeNumber(const ByteLine &line, int start, int width, int &value) {
    const qsizetype begin = start - 1;
    if (begin + width > line.size)
        return false; // cut before the end of the field
    qsizetype i = begin, j = begin + width;
    while (i < j && line.data[i] == ' ')
        ++i;
    while (j > i && line.data[j - 1] == ' ')
        --j;
    if (i == j || j - i > 6)
        return false;
    int v = 0;
    for (qsizetype m = i; m < j; ++m) {
        const char c = line.data[m];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    value = v;
    return true;
}

// One hour as read, with the A line it came from.
struct HourSlot {
    double radiation = 0; // W/m2, mean of the hour
    double temperature = 0;
    double rainfall = 0; // mm
    int line = 0;
};

// One day of the file, in the order the file gives the days.
struct StationDay {
    int year = 0; // two digits
    int day = 0;
    int firstLine = 0;
    int lastLine = 0;
    std::array<HourSlot, 24> hours{};
    std::bitset<24> present;
    std::bitset<24> filled;
    bool inFile = true; // false: a day missing from the file, inside its period
    bool complete() const { return (present | filled).all(); }
};

// A complete day, ready to be stored.
struct CompleteDay {
    int year;
    int day;
    QString radiation, maximum, minimum, rainfall;
};

struct StationDays {
    std::vector<StationDay> days;
    QStringList badLines; // the first kMaxBadLinesListed
    int badLineCount = 0;
    WeatherImportResult shown; // the counters of the table are left at 0
};

// Reads the whole station file into its days, checking every line, so that
// every check comes before anything is stored: a day ends where an A line has
// another day; the year advances when a day 1 begins.
StationDays readStationDays(const QString &path, int startYear, bool yearChange) {
    StationBytes file(path);
    StationDays out;
    WeatherImportResult &r = out.shown;
    r.convention = file.convention();
    const QString name = baseName(path);
    int year = twoDigits(startYear);
    if (yearChange)
        year = twoDigits(year - 1);
    const auto bad = [&](int line, const QString &text) {
        if (++out.badLineCount <= kMaxBadLinesListed)
            out.badLines << QStringLiteral("%1, line %2: %3").arg(name).arg(line).arg(text);
    };

    int lineNumber = 0;
    ByteLine a{}, b{};
    while (file.next(a)) {
        const int aLine = ++lineNumber;
        if (!file.next(b)) {
            bad(aLine, QStringLiteral("an A line without its B line at the end of the file"));
            break;
        }
        const int bLine = ++lineNumber;
        int day = 0, hour = 0;
        double radiation = 0, temperature = 0, rainfall = 0;
        // Every fault of a line goes into its one entry.
        QStringList aFaults, bFaults;
        if (a.size < 58)
            aFaults << QStringLiteral("the A line is %1 characters long; its columns run to 58")
                           .arg(a.size);
        if (!wholeNumber(a, 13, 6, day) || day < 1 || day > 366)
            aFaults << QStringLiteral("the day \"%1\" (columns 13-18) is not a day of the year "
                                      "1 to 366")
                           .arg(fieldText(a, 13, 6));
        if (!wholeNumber(a, 24, 6, hour) || hour > 2300 || hour % 100 != 0)
            aFaults << QStringLiteral("the hour \"%1\" (columns 24-29) is not an hour 0, 100, "
                                      "... 2300")
                           .arg(fieldText(a, 24, 6));
        if (a.size >= 58 && !plainNumber(a, 33, 6, radiation))
            aFaults << QStringLiteral("the radiation \"%1\" (columns 33-38) is not a number")
                           .arg(fieldText(a, 33, 6));
        if (a.size >= 58 && !plainNumber(a, 54, 5, temperature))
            aFaults << QStringLiteral("the temperature \"%1\" (columns 54-58) is not a number")
                           .arg(fieldText(a, 54, 5));
        if (b.size < 38 || !plainNumber(b, 33, 6, rainfall))
            bFaults << QStringLiteral("the rainfall \"%1\" (columns 33-38 of the B line) is not "
                                      "a number")
                           .arg(fieldText(b, 33, 6));
        if (!aFaults.isEmpty())
            bad(aLine, aFaults.join(QStringLiteral("; ")));
        if (!bFaults.isEmpty())
            bad(bLine, bFaults.join(QStringLiteral("; ")));
        const bool ok = aFaults.isEmpty() && bFaults.isEmpty();
        if (!ok)
            continue;
        StationDay *today = out.days.empty() ? nullptr : &out.days.back();
        if (today && day != today->day) {
            if (day < today->day && day != 1) {
                bad(aLine, QStringLiteral("day %1 follows day %2: the dates go backwards")
                               .arg(day)
                               .arg(today->day));
                continue;
            }
            if (day == 1)
                year = twoDigits(year + 1);
            today = nullptr;
        }
        if (!today) {
            out.days.push_back(StationDay{});
            today = &out.days.back();
            today->year = year;
            today->day = day;
            today->firstLine = aLine;
        }
        const size_t h = size_t(hour / 100);
        if (today->present.test(h)) {
            bad(aLine, QStringLiteral("hour %1 of day %2 is given again (first on line %3)")
                           .arg(hour)
                           .arg(day)
                           .arg(today->hours[h].line));
            continue;
        }
        today->present.set(h);
        today->hours[h] = HourSlot{radiation, temperature, rainfall, aLine};
        today->lastLine = bLine;
        // The running values of the day in progress, as the window shows them.
        if (r.lastDay != day) {
            r.maximum = temperature;
            r.minimum = temperature;
        }
        r.maximum = qMax(r.maximum, temperature);
        r.minimum = qMin(r.minimum, temperature);
        r.lastDay = day;
        r.lastHour = hour;
    }
    if (lineNumber == 0)
        fileError(QStringLiteral("The station file %1 is empty; nothing was stored.").arg(path));
    if (!out.days.empty()) {
        const StationDay &last = out.days.back();
        double radiation = 0;
        r.rainfall = 0;
        for (size_t h = 0; h < 24; ++h)
            if (last.present.test(h)) {
                radiation += last.hours[h].radiation;
                r.rainfall += last.hours[h].rainfall;
            }
        r.radiation = radiation / 24.0;
    }
    r.year = year;
    return out;
}

QString hourText(int hour) {
    return QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'));
}

QDate dateOf(int year, int day) {
    return QDate(FullYear(year), 1, 1).addDays(day - 1);
}

QString dayText(const StationDay &d) {
    return QStringLiteral("%1 (day %2)")
        .arg(dateOf(d.year, d.day).toString(Qt::ISODate))
        .arg(d.day);
}

// A hole of more days than this between two days of a station file is not
// one gap: the hours on either side are separate stretches.
constexpr qint64 kLongestMissingPeriod = 366;
// Gaps of up to this many hours are filled by linear interpolation; longer
// ones from the same hours of the days around them (up to kSameHourDays days
// away on each side), which keeps the course of the day.
constexpr int kLinearFillHours = 6;
constexpr int kSameHourDays = 3;

QString hoursText(int hours) {
    return hours == 1 ? QStringLiteral("1 hour") : QStringLiteral("%1 hours").arg(hours);
}

QString numberText(double value) {
    return QString::number(value, 'f', 1);
}

// Whether `next` is the day after `d` in the file's calendar.
bool follows(const StationDay &d, const StationDay &next) {
    if (next.year == d.year)
        return next.day == d.day + 1;
    return next.day == 1 && d.day >= 365;
}

// The checks and gap filling of the quality report, on the days as read.
// Returns the finding lines (each naming the file and a line) and fills the
// days' `filled` hours.
QStringList qualityFindings(std::vector<StationDay> &days, const QString &name,
                            const StationImportOptions &options, WeatherImportResult &r) {
    std::vector<std::pair<int, QString>> found; // in the order of the file's lines
    const auto at = [&](int line, const QString &text) {
        found.emplace_back(line, QStringLiteral("%1, line %2: %3").arg(name).arg(line).arg(text));
    };

    // A value outside physical bounds is no measurement: its hour is left out
    // before the gaps are found, so it is stored only when its gap is filled
    // (and then by the filling, never as read).
    for (StationDay &d : days)
        for (size_t h = 0; h < 24; ++h) {
            if (!d.present.test(h))
                continue;
            const HourSlot &s = d.hours[h];
            if (s.temperature >= -60 && s.temperature <= 60 && s.radiation >= 0 && s.rainfall >= 0)
                continue;
            const QString when =
                dateOf(d.year, d.day).toString(Qt::ISODate) + QLatin1Char(' ') + hourText(int(h));
            QStringList faults;
            int line = s.line;
            if (s.temperature < -60 || s.temperature > 60)
                faults << QStringLiteral("the temperature %1 degC at %2 is outside -60 to 60 degC")
                              .arg(numberText(s.temperature), when);
            if (s.radiation < 0)
                faults << QStringLiteral("the radiation %1 W/m2 at %2 is below 0")
                              .arg(numberText(s.radiation), when);
            if (s.rainfall < 0) {
                faults << QStringLiteral("the rainfall %1 mm at %2 is below 0")
                              .arg(numberText(s.rainfall), when);
                if (faults.size() == 1)
                    line = s.line + 1;
            }
            if (faults.isEmpty())
                continue;
            at(line, faults.join(QStringLiteral("; ")) +
                         QStringLiteral("; the hour is left out and counted as missing"));
            d.present.reset(h);
        }

    // Days missing from the file between two of its days are days of the
    // period with no hour: they join the hours around them in one gap. Only
    // days that go backwards, or a hole longer than a year, break the hours
    // into separate stretches.
    {
        std::vector<StationDay> all;
        all.reserve(days.size());
        for (size_t i = 0; i < days.size(); ++i) {
            if (i > 0) {
                const QDate before = dateOf(days[i - 1].year, days[i - 1].day);
                const QDate next = dateOf(days[i].year, days[i].day);
                const qint64 between = before.daysTo(next) - 1;
                if (between > 0 && between <= kLongestMissingPeriod)
                    for (QDate d = before.addDays(1); d < next; d = d.addDays(1)) {
                        StationDay missing;
                        missing.inFile = false;
                        missing.year = twoDigits(d.year());
                        missing.day = d.dayOfYear();
                        missing.firstLine = days[i].firstLine;
                        missing.lastLine = days[i - 1].lastLine;
                        all.push_back(missing);
                    }
            }
            all.push_back(std::move(days[i]));
        }
        days = std::move(all);
    }

    // The hours of the period as one sequence of slots, broken where the days
    // do not follow each other: gaps are found and filled within each stretch.
    struct Slot {
        StationDay *day;
        int hour;
    };
    std::vector<std::vector<Slot>> stretches;
    for (size_t i = 0; i < days.size(); ++i) {
        if (i == 0 || !follows(days[i - 1], days[i])) {
            stretches.emplace_back();
            if (i > 0) {
                const StationDay &p = days[i - 1];
                at(days[i].firstLine,
                   QStringLiteral("no hour between %1 and %2: the days between are missing")
                       .arg(dayText(p), dayText(days[i])));
            }
        }
        for (int h = 0; h < 24; ++h)
            stretches.back().push_back(Slot{&days[i], h});
    }
    const auto whenText = [](const Slot &slot) {
        return dateOf(slot.day->year, slot.day->day).toString(Qt::ISODate) + QLatin1Char(' ') +
               hourText(slot.hour);
    };
    const auto valuesText = [](const HourSlot &h) {
        return QStringLiteral("%1 W/m2, %2 degC, %3 mm")
            .arg(numberText(h.radiation), numberText(h.temperature), numberText(h.rainfall));
    };
    for (std::vector<Slot> &stretch : stretches) {
        const auto present = [&](size_t k) {
            return stretch[k].day->present.test(size_t(stretch[k].hour));
        };
        const auto hourAt = [&](size_t k) -> HourSlot & {
            return stretch[k].day->hours[size_t(stretch[k].hour)];
        };
        size_t k = 0;
        while (k < stretch.size()) {
            if (present(k)) {
                ++k;
                continue;
            }
            size_t e = k;
            while (e < stretch.size() && !present(e))
                ++e;
            const bool inside = k > 0 && e < stretch.size();
            const int length = int(e - k);
            const bool fill = inside && length <= options.fillGapsUpTo;
            r.hoursMissing += length;
            // The line the gap is told at: the first hour after it, else the
            // last line before it.
            const int line = e < stretch.size() ? hourAt(e).line
                             : k > 0            ? stretch[k - 1].day->lastLine
                                                : stretch[k].day->firstLine;
            QString text = length == 1 ? QStringLiteral("%1 is missing").arg(whenText(stretch[k]))
                                       : QStringLiteral("%1 to %2 are missing (%3 hours)")
                                             .arg(whenText(stretch[k]), whenText(stretch[e - 1]))
                                             .arg(length);
            if (!fill) {
                if (k == 0)
                    text += QStringLiteral("; not filled (no hour before it in the file)");
                else if (e == stretch.size())
                    text += QStringLiteral("; not filled (no hour after it in the file)");
                else if (options.fillGapsUpTo <= 0)
                    text += QStringLiteral("; not filled (gap filling not asked for)");
                else
                    text += QStringLiteral("; not filled (a gap of %1, longer than the %2 asked "
                                           "for)")
                                .arg(hoursText(length), hoursText(options.fillGapsUpTo));
                at(line, text);
                k = e;
                continue;
            }
            const HourSlot &before = hourAt(k - 1);
            const HourSlot &after = hourAt(e);
            const bool linear = length <= kLinearFillHours;
            QStringList filledHours;
            for (size_t m = k; m < e; ++m) {
                HourSlot &slot = hourAt(m);
                const double t = double(m - k + 1) / double(length + 1);
                double radiation = before.radiation + t * (after.radiation - before.radiation);
                double temperature =
                    before.temperature + t * (after.temperature - before.temperature);
                if (!linear) {
                    // The same hour of the nearest days around it that have it
                    // measured, averaged: the gap keeps the day's course.
                    double sumRadiation = 0, sumTemperature = 0;
                    int count = 0;
                    for (const int direction : {-1, 1}) {
                        for (int apart = 1; apart <= kSameHourDays; ++apart) {
                            const qint64 other = qint64(m) + direction * 24 * apart;
                            if (other < 0 || other >= qint64(stretch.size()))
                                break;
                            if (present(size_t(other))) {
                                sumRadiation += hourAt(size_t(other)).radiation;
                                sumTemperature += hourAt(size_t(other)).temperature;
                                ++count;
                                break;
                            }
                        }
                    }
                    if (count > 0) {
                        radiation = sumRadiation / count;
                        temperature = sumTemperature / count;
                    }
                }
                slot.radiation = radiation;
                slot.temperature = temperature;
                slot.rainfall = 0; // rain is never invented
                slot.line = line;
                stretch[m].day->filled.set(size_t(stretch[m].hour));
                ++r.hoursFilled;
                filledHours << QStringLiteral("%1: %2").arg(whenText(stretch[m]), valuesText(slot));
            }
            text += linear ? QStringLiteral("; filled by linear interpolation between lines %1 "
                                            "and %2 (temperature and radiation), rainfall 0 mm")
                                 .arg(before.line)
                                 .arg(after.line)
                           : QStringLiteral("; filled from the same hours of the days around it "
                                            "(temperature and radiation; linear interpolation "
                                            "between lines %1 and %2 where none has the hour), "
                                            "rainfall 0 mm")
                                 .arg(before.line)
                                 .arg(after.line);
            if (length == 1)
                text += QStringLiteral(": ") + valuesText(hourAt(k));
            at(line, text);
            if (length > 1)
                for (const QString &f : filledHours)
                    at(line, QStringLiteral("filled %1").arg(f));
            k = e;
        }
    }

    // Days, bounds and the clear sky.
    for (const StationDay &d : days) {
        const size_t hours = (d.present | d.filled).count();
        if (hours < 24 && d.inFile) // a day missing from the file is named by its gap
            at(d.firstLine, QStringLiteral("%1 has %2 of 24 hours; it is not stored")
                                .arg(dayText(d))
                                .arg(hours));
        double radiation = 0, rainfall = 0;
        for (size_t h = 0; h < 24; ++h) {
            if (!d.present.test(h))
                continue;
            const HourSlot &s = d.hours[h];
            radiation += s.radiation;
            rainfall += s.rainfall;
        }
        if (rainfall > 500)
            at(d.firstLine, QStringLiteral("the rainfall of %1, %2 mm, is above 500 mm a day")
                                .arg(dayText(d), numberText(rainfall)));
        if (options.latitude && hours == 24) {
            const double total = radiation * 3600.0 / 1000000.0;
            const double clear = ClearSkyRadiation(*options.latitude, d.day);
            if (total > clear)
                at(d.firstLine,
                   QStringLiteral("the radiation of %1, %2 MJ/m2/day, is above the clear-sky "
                                  "maximum of %3 MJ/m2/day for latitude %4")
                       .arg(dayText(d), QString::number(total, 'f', 2),
                            QString::number(clear, 'f', 2), QString::number(*options.latitude)));
        }
    }

    // Runs of one value over 24 hours or more, hour after hour as read.
    struct Run {
        const char *what;
        const char *unit;
        double HourSlot::*field;
        bool zeroCounts;
    };
    const Run runs[] = {{"temperature", "degC", &HourSlot::temperature, true},
                        {"radiation", "W/m2", &HourSlot::radiation, false},
                        {"rainfall", "mm", &HourSlot::rainfall, false}};
    for (const Run &run : runs) {
        const HourSlot *first = nullptr;
        const HourSlot *last = nullptr;
        int length = 0;
        const auto close = [&] {
            if (length >= 24)
                at(first->line, QStringLiteral("the %1 stays %2 %3 for %4 hours, to line %5")
                                    .arg(QLatin1String(run.what), numberText(first->*run.field),
                                         QLatin1String(run.unit))
                                    .arg(length)
                                    .arg(last->line));
            first = nullptr;
            length = 0;
        };
        for (const StationDay &d : days)
            for (size_t h = 0; h < 24; ++h) {
                if (!d.present.test(h)) {
                    close();
                    continue;
                }
                const HourSlot &s = d.hours[h];
                if (first && s.*run.field == first->*run.field) {
                    ++length;
                    last = &s;
                    continue;
                }
                close();
                if (run.zeroCounts || s.*run.field != 0) {
                    first = last = &s;
                    length = 1;
                }
            }
        close();
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList lines;
    lines.reserve(qsizetype(found.size()));
    for (auto &f : found)
        lines << std::move(f.second);
    return lines;
}

// The quality report: summary lines, then the findings.
QStringList reportLines(const QString &path, const std::vector<StationDay> &days,
                        const QStringList &findings, const WeatherImportResult &r,
                        const StationImportOptions &options) {
    QStringList lines;
    lines << QStringLiteral("Quality report of the station file %1").arg(path);
    lines << QStringLiteral("Units taken: radiation W/m2 (mean of each hour), temperature degC, "
                            "rainfall mm in the hour. Stored per day: radiation MJ/m2/day (sum "
                            "of the hours x 3600 / 1 000 000), maximum and minimum temperature "
                            "degC, rainfall mm.");
    const auto inFile =
        std::count_if(days.begin(), days.end(), [](const StationDay &d) { return d.inFile; });
    if (!days.empty()) {
        QString period = QStringLiteral("Period: %1 to %2, %3 days in the file")
                             .arg(dayText(days.front()), dayText(days.back()))
                             .arg(inFile);
        if (qsizetype(days.size()) > inFile)
            period +=
                QStringLiteral(" and %1 missing from it").arg(qsizetype(days.size()) - inFile);
        lines << period;
    }
    lines << QStringLiteral("Days complete: %1 of %2").arg(r.daysComplete).arg(days.size());
    lines << QStringLiteral("Hours missing in the period: %1; filled: %2 (%3)")
                 .arg(r.hoursMissing)
                 .arg(r.hoursFilled)
                 .arg(options.fillGapsUpTo > 0
                          ? QStringLiteral("gaps of up to %1 filled: temperature and radiation by "
                                           "linear interpolation over gaps of up to %2, from the "
                                           "same hours of the days around longer ones; rainfall "
                                           "0 mm, never interpolated")
                                .arg(hoursText(options.fillGapsUpTo), hoursText(kLinearFillHours))
                          : QStringLiteral("gap filling not asked for"));
    if (!options.latitude)
        lines << QStringLiteral("The site has no latitude: radiation is not checked against the "
                                "clear sky.");
    lines << (findings.isEmpty() ? QStringLiteral("No findings.")
                                 : QStringLiteral("Findings: %1").arg(findings.size()));
    lines << findings;
    return lines;
}

QString checkedWeatherFileName(const QString &fileName, const QString &ceresDir) {
    const QString plain = fileName.trimmed();
    QString problem;
    if (plain.isEmpty())
        problem = QStringLiteral("is empty");
    else if (plain.contains(u'/') || plain.contains(u'\\') || plain.contains(u':'))
        problem = QStringLiteral("contains a directory");
    else if (plain.contains(QStringLiteral("..")))
        problem = QStringLiteral("contains \"..\"");
    else {
        for (const QChar c : plain)
            if (c.unicode() < 32 || c.unicode() == 127)
                problem = QStringLiteral("contains a control character");
    }
    if (!problem.isEmpty())
        weatherError(QStringLiteral("The weather file name \"%1\" %2; only a plain file name "
                                    "inside the crop-model directory %3 is accepted.")
                         .arg(plain, problem, ceresDir));
    return plain;
}

// CeresWeather is read and written by whole sets of rows: one query for the
// keys or rows of a site instead of a seek per day, and one prepared insert
// for every new day, all in the import's transaction. The table and its index
// are first opened through the cursor layer, so a missing table or index gives
// its usual message.
void requireWeatherTable(const db::Database &database) {
    // Asked of the schema first: a cursor lists every row of the table, and
    // the reads below must not cost more as the stored years grow.
    if (database.hasTable(kWeatherTable) &&
        database.indexNames(kWeatherTable).contains(kWeatherIndex, Qt::CaseInsensitive))
        return;
    db::Cursor table = database.openTableCursor(kWeatherTable);
    table.setIndex(kWeatherIndex);
}

QSqlQuery weatherQuery(const db::Database &database, const QString &sql, const QVariantList &binds,
                       const QString &what) {
    return db::runQuery(
        database, sql, binds,
        QStringLiteral("%1 in table %2 of %3 failed").arg(what, kWeatherTable, database.path()));
}

const QString kSiteRows =
    QStringLiteral(" FROM \"CeresWeather\" WHERE \"InstituteCode\" = ? COLLATE "
                   "NOCASE AND \"SiteCode\" = ? COLLATE NOCASE");

qint64 dayKey(qint64 year, qint64 day) {
    return year * 1000 + day;
}

// Runs `row` on every stored row of (institute, site) from `from` to `to`:
// one range query per calendar year of the period, on the table's index
// (institute and site without regard to case, year, day), rows of a year in
// table order. Columns: InstituteCode, SiteCode, Year, JulianDay,
// DayTotalSolarRadiation, MaximumTemperature, MinimumTemperature, Rainfall.
template <class Row>
void forEachStoredDay(const db::Database &database, const QString &institute, const QString &site,
                      const QDate &from, const QDate &to, Row &&row) {
    for (int y = from.year(); y <= to.year(); ++y) {
        const int first = y == from.year() ? from.dayOfYear() : 1;
        const int last = y == to.year() ? to.dayOfYear() : QDate(y, 12, 31).dayOfYear();
        QSqlQuery rows = weatherQuery(
            database,
            QStringLiteral("SELECT \"InstituteCode\", \"SiteCode\", \"Year\", \"JulianDay\", "
                           "\"DayTotalSolarRadiation\", \"MaximumTemperature\", "
                           "\"MinimumTemperature\", \"Rainfall\"") +
                kSiteRows +
                QStringLiteral(
                    " AND \"Year\" = ? AND \"JulianDay\" BETWEEN ? AND ? ORDER BY rowid"),
            {institute, site, twoDigits(y), first, last},
            QStringLiteral("Reading the days of the site"));
        while (rows.next())
            row(rows);
    }
}

} // namespace

int StationFileYear(const QString &fileName) {
    const QString name = baseName(fileName);
    const QString digits = name.mid(6, 2);
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    if (digits.size() != 2 || !isDigit(digits[0]) || !isDigit(digits[1]))
        weatherError(QStringLiteral("The station file %1 cannot be used: characters 7-8 of its "
                                    "name must be the two digits of its year, not \"%2\".")
                         .arg(name, digits));
    return digits.toInt();
}

QString StationOutputName(const QString &stationPath) {
    const QFileInfo info(stationPath);
    QString dir = info.path();
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir + info.fileName().chopped(qMin<qsizetype>(3, info.fileName().size())) +
           QStringLiteral("met");
}

StationPreview PreviewStationFile(const QString &stationPath) {
    StationBytes file(stationPath);
    StationPreview preview;
    ByteLine line{};
    int previous = 0;
    for (int i = 0; file.next(line); ++i) {
        if (i == 0)
            previous = dayOfLine(line);
        if (preview.lines.size() < kPreviewLines)
            preview.lines << lineText(line);
        if (i % 2 == 0) { // odd line count: an A line
            const int day = dayOfLine(line);
            if (day < previous) {
                preview.yearChange = true;
                break;
            }
            previous = day;
        }
    }
    return preview;
}

QString QualityReportPath(const QString &stationPath) {
    return stationPath + QStringLiteral(".report.txt");
}

int FullYear(int twoDigitYear) {
    return cropfiles::fullYear(twoDigits(twoDigitYear));
}

double ClearSkyRadiation(double latitude, int dayOfYear) {
    constexpr double kPi = 3.14159265358979323846;
    constexpr double kSolarConstant = 0.0820; // MJ/m2/min
    const double phi = latitude * kPi / 180.0;
    const double dr = 1 + 0.033 * std::cos(2 * kPi * dayOfYear / 365.0);
    const double decl = 0.409 * std::sin(2 * kPi * dayOfYear / 365.0 - 1.39);
    const double x = std::clamp(-std::tan(phi) * std::tan(decl), -1.0, 1.0);
    const double ws = std::acos(x); // sunset hour angle; 0 in polar night, pi in polar day
    const double ra =
        24 * 60 / kPi * kSolarConstant * dr *
        (ws * std::sin(phi) * std::sin(decl) + std::cos(phi) * std::cos(decl) * std::sin(ws));
    return 0.75 * qMax(0.0, ra);
}

WeatherImportResult ImportStationFile(const QString &stationPath, const QString &databasePath,
                                      const QString &institute, const QString &site, int startYear,
                                      bool yearChange, const StationImportOptions &options) {
    StationDays read = readStationDays(stationPath, startYear, yearChange);
    WeatherImportResult result = read.shown;
    const QString name = baseName(stationPath);
    const QString reportPath = QualityReportPath(stationPath);
    const auto writeReport = [&](const QStringList &lines) {
        result.report = lines;
        result.reportPath = reportPath;
        try {
            writeLinesAt(reportPath, lines, QStringLiteral("writing the quality report"));
        } catch (const UserError &e) {
            result.reportError = e.text();
        }
    };

    if (read.badLineCount > 0) {
        QStringList lines;
        lines << QStringLiteral("Quality report of the station file %1").arg(stationPath);
        lines << QStringLiteral("Bad lines: %1; the file was refused and nothing was stored.")
                     .arg(read.badLineCount);
        lines << read.badLines;
        if (read.badLineCount > read.badLines.size())
            lines << QStringLiteral("... and %1 more bad lines")
                         .arg(read.badLineCount - read.badLines.size());
        writeReport(lines);
        QString text = QStringLiteral("The station file %1 has %2 bad lines; nothing was stored.")
                           .arg(stationPath)
                           .arg(read.badLineCount);
        constexpr int kShownInMessage = 10;
        for (int i = 0; i < qMin<qsizetype>(kShownInMessage, read.badLines.size()); ++i)
            text += u'\n' + read.badLines[i];
        if (read.badLineCount > kShownInMessage)
            text += QStringLiteral("\n... and %1 more").arg(read.badLineCount - kShownInMessage);
        text += result.reportError.isEmpty()
                    ? QStringLiteral("\nEvery bad line is listed in %1.").arg(reportPath)
                    : QStringLiteral("\nThe list could not be kept: %1").arg(result.reportError);
        throw StationFileRefused(kFileErrorTitle, text, lines);
    }

    const QStringList findings =
        options.qualityReport ? qualityFindings(read.days, name, options, result) : QStringList();
    std::vector<CompleteDay> complete;
    complete.reserve(read.days.size());
    for (const StationDay &d : read.days) {
        if (!d.complete())
            continue;
        double radiation = 0, rainfall = 0;
        double maximum = -std::numeric_limits<double>::infinity();
        double minimum = std::numeric_limits<double>::infinity();
        for (const HourSlot &h : d.hours) {
            radiation += h.radiation;
            rainfall += h.rainfall;
            maximum = qMax(maximum, h.temperature);
            minimum = qMin(minimum, h.temperature);
        }
        result.dayRadiation = radiation * 3600.0 / 1000000.0;
        // stored as the daily weather file writes them
        namespace wl = cropfiles::weather;
        const auto pattern = [](std::size_t field) { return layoutText(wl::kDay[field].format); };
        complete.push_back(CompleteDay{d.year, d.day,
                                       FormatNumber(result.dayRadiation, pattern(wl::Radiation)),
                                       FormatNumber(maximum, pattern(wl::Maximum)),
                                       FormatNumber(minimum, pattern(wl::Minimum)),
                                       FormatNumber(rainfall, pattern(wl::Rain))});
    }
    result.daysComplete = int(complete.size());
    result.findings = int(findings.size());
    db::Database database = db::Database::open(databasePath);
    requireWeatherTable(database);
    db::Transaction transaction(database);
    QSet<qint64> stored;
    {
        QSqlQuery keys =
            weatherQuery(database, QStringLiteral("SELECT \"Year\", \"JulianDay\"") + kSiteRows,
                         {institute, site}, QStringLiteral("Reading the days of the site"));
        while (keys.next())
            stored.insert(dayKey(keys.value(0).toLongLong(), keys.value(1).toLongLong()));
    }
    QSqlQuery insert(database.connection());
    if (!insert.prepare(QStringLiteral(
            "INSERT INTO \"CeresWeather\" (\"InstituteCode\", \"SiteCode\", \"Year\", "
            "\"JulianDay\", \"DayTotalSolarRadiation\", \"MaximumTemperature\", "
            "\"MinimumTemperature\", \"Rainfall\") VALUES (?, ?, ?, ?, ?, ?, ?, ?)")))
        db::fail(QStringLiteral("Adding a day to table %1 of %2 failed: %3")
                     .arg(kWeatherTable, database.path(), insert.lastError().text()));
    for (const CompleteDay &d : complete) {
        if (stored.contains(dayKey(d.year, d.day))) {
            ++result.daysPresent;
            continue;
        }
        insert.bindValue(0, institute);
        insert.bindValue(1, site);
        insert.bindValue(2, d.year);
        insert.bindValue(3, d.day);
        insert.bindValue(4, d.radiation);
        insert.bindValue(5, d.maximum);
        insert.bindValue(6, d.minimum);
        insert.bindValue(7, d.rainfall);
        if (!insert.exec())
            db::fail(QStringLiteral("Adding day %1 of year %2 to table %3 of %4 failed: %5")
                         .arg(d.day)
                         .arg(d.year)
                         .arg(kWeatherTable, database.path(), insert.lastError().text()));
        stored.insert(dayKey(d.year, d.day));
        ++result.daysAdded;
    }
    insert.finish();
    transaction.commit();
    if (options.qualityReport)
        writeReport(reportLines(stationPath, read.days, findings, result, options));
    return result;
}

QString MonthName(int month) {
    static const std::array<const char *, 12> names = {
        "January", "February", "March",     "April",   "May",      "June",
        "July",    "August",   "September", "October", "November", "December"};
    if (month < 1 || month > 12)
        return QString();
    return QString::fromLatin1(names[size_t(month - 1)]);
}

QString ChosenDate::text() const {
    return QString::number(day) + u' ' + MonthName(month) + u' ' + QString::number(year);
}

namespace {

QDate existingDate(const ChosenDate &d, const QString &which) {
    const QDate date = d.date();
    if (!date.isValid())
        weatherError(QStringLiteral("The %1 %2 does not exist; choose a day of that month.")
                         .arg(which, d.text()));
    return date;
}

// Checks both dates and their order; returns them.
std::pair<QDate, QDate> checkedPeriod(const ChosenDate &start, const ChosenDate &end) {
    const QDate from = existingDate(start, QStringLiteral("start date"));
    const QDate to = existingDate(end, QStringLiteral("end date"));
    if (from > to)
        weatherError(QStringLiteral("The start date %1 is after the end date %2; choose a start "
                                    "on or before the end.")
                         .arg(start.text(), end.text()));
    return {from, to};
}

} // namespace

QString WeatherFileNameFor(const QString &institute, const QString &site, const ChosenDate &start,
                           const ChosenDate &end) {
    checkedPeriod(start, end);
    const int span = (end.year * 12 + end.month) - (start.year * 12 + start.month);
    if (span > 99)
        weatherError(QStringLiteral("The period %1 to %2 spans %3 months; a weather file covers "
                                    "at most 99 months.")
                         .arg(start.text(), end.text())
                         .arg(span));
    return institute + site + QStringLiteral("%1").arg(start.month, 2, 10, QLatin1Char('0')) +
           QStringLiteral("%1").arg(span, 2, 10, QLatin1Char('0')) + QStringLiteral(".W") +
           QStringLiteral("%1").arg(twoDigits(start.year), 2, 10, QLatin1Char('0'));
}

QString WeatherSiteLine(const QString &code, double latitude, double longitude) {
    namespace wl = cropfiles::weather;
    return composeLine(wl::kSite,
                       {code, FormatNumber(latitude, layoutText(wl::kSite[wl::Latitude].format)),
                        FormatNumber(longitude, layoutText(wl::kSite[wl::Longitude].format))});
}

GeneratedWeatherFile GenerateWeatherFile(const QString &databasePath, const QString &ceresDir,
                                         const QString &fileName, const QString &institute,
                                         const QString &site, const ChosenDate &start,
                                         const ChosenDate &end) {
    const auto [from, to] = checkedPeriod(start, end);
    const QString name = checkedWeatherFileName(fileName, ceresDir);
    const QString path = findFile(ceresDir, name);
    const QFileInfo target(path);
    if (target.isSymLink()) {
        const QString resolved = target.canonicalFilePath();
        const QString dir = QFileInfo(ceresDir).canonicalFilePath() + u'/';
        if (resolved.isEmpty() || !resolved.startsWith(dir) ||
            resolved.mid(dir.size()).contains(u'/'))
            weatherError(QStringLiteral("The weather file %1 is a link to a file outside the "
                                        "crop-model directory %2; nothing was written.")
                             .arg(path, ceresDir));
    }
    if (target.exists() && !target.isFile())
        weatherError(QStringLiteral("The weather file %1 is not a plain file; nothing was written.")
                         .arg(path));

    db::Database database = db::Database::open(databasePath);
    const std::optional<db::Record> siteRow =
        db::lastMatch(database, QStringLiteral("Sites"), QStringLiteral("ShortSite"), site);
    if (!siteRow)
        weatherError(QStringLiteral("The site code \"%1\" has no row in table Sites of %2, so the "
                                    "weather file has no latitude and longitude; nothing was "
                                    "written.")
                         .arg(site, databasePath));

    namespace wl = cropfiles::weather;
    QStringList lines;
    lines << WeatherSiteLine(institute + site, siteRow->number(QStringLiteral("Latitude")),
                             siteRow->number(QStringLiteral("Longitude")));

    requireWeatherTable(database);
    QHash<qint64, QString> dayLines; // the first row of each key, in table order
    forEachStoredDay(database, institute, site, from, to, [&](const QSqlQuery &rows) {
        const qint64 key = dayKey(rows.value(2).toLongLong(), rows.value(3).toLongLong());
        if (dayLines.contains(key))
            return;
        const auto value = [&](int i) { return rows.value(i).toString(); };
        dayLines.insert(key, composeLine(wl::kDay, {value(0) + value(1), value(2), value(3),
                                                    value(4), value(5), value(6), value(7)}));
    });
    database.close();
    GeneratedWeatherFile generated;
    for (QDate d = from; d <= to; d = d.addDays(1)) {
        const auto found = dayLines.constFind(dayKey(twoDigits(d.year()), d.dayOfYear()));
        if (found == dayLines.cend())
            continue;
        lines << *found;
        ++generated.days;
    }
    writeLinesAt(path, lines, QStringLiteral("writing the weather file"));
    generated.path = path;
    return generated;
}

YearCheck CheckWeatherYear(const QString &databasePath, const QString &dir,
                           const QString &institute, const QString &site, int year) {
    const int dayCount = QDate::isLeapYear(year) ? 366 : 365;
    const int key = twoDigits(year);
    YearCheck check;
    {
        db::Database database = db::Database::open(databasePath);
        requireWeatherTable(database);
        QSet<int> present;
        QSqlQuery days =
            weatherQuery(database,
                         QStringLiteral("SELECT \"JulianDay\"") + kSiteRows +
                             QStringLiteral(" AND \"Year\" = ?"),
                         {institute, site, key}, QStringLiteral("Reading the days of the year"));
        while (days.next())
            present.insert(days.value(0).toInt());
        for (int day = 1; day <= dayCount; ++day)
            if (!present.contains(day))
                check.missingDays << day;
    }
    QStringList lines;
    lines << QStringLiteral("Records Missing from the year ") + QString::number(year);
    for (int day : check.missingDays)
        lines << QString::number(year) + u' ' + QString::number(day);
    writeLines(dir, kMissingDaysFile, lines, QStringLiteral("writing the year check"));
    check.path = findFile(dir, kMissingDaysFile);
    return check;
}

std::optional<double> SiteLatitude(const QString &databasePath, const QString &site) {
    const db::Database database = db::Database::open(databasePath);
    const std::optional<db::Record> row =
        db::lastMatch(database, QStringLiteral("Sites"), QStringLiteral("ShortSite"), site);
    if (!row)
        return std::nullopt;
    const QVariant v = row->value(QStringLiteral("Latitude"));
    bool ok = false;
    const double latitude = v.isNull() ? 0 : v.toDouble(&ok);
    if (!ok || !std::isfinite(latitude) || latitude < -90 || latitude > 90)
        return std::nullopt;
    return latitude;
}

WeatherSite ReadWeatherSite(const QString &databasePath) {
    const db::Database database = db::Database::open(databasePath);
    const db::Cursor d = db::openLastDefaults(database);
    return WeatherSite{d.text(QStringLiteral("Institute")), d.text(QStringLiteral("Inst")),
                       d.text(QStringLiteral("Site")), d.text(QStringLiteral("ShortSite"))};
}

namespace {

QList<NameAndCode> readNamesAndCodes(const QString &databasePath, const QString &table,
                                     const QString &nameField, const QString &codeField) {
    const db::Database database = db::Database::open(databasePath);
    QList<NameAndCode> rows;
    for (db::Cursor c = database.openDynaset(table); !c.eof(); c.moveNext())
        rows << NameAndCode{c.text(nameField), c.text(codeField)};
    return rows;
}

} // namespace

QList<NameAndCode> ReadInstituteCodes(const QString &databasePath) {
    return readNamesAndCodes(databasePath, QStringLiteral("Institutes"),
                             QStringLiteral("Institute"), QStringLiteral("Inst"));
}

QList<NameAndCode> ReadSiteCodes(const QString &databasePath) {
    return readNamesAndCodes(databasePath, QStringLiteral("Sites"), QStringLiteral("Sites"),
                             QStringLiteral("ShortSite"));
}

QString MissingDaysSummary(int year, const QList<int> &missingDays) {
    const int dayCount = QDate::isLeapYear(year) ? 366 : 365;
    if (missingDays.isEmpty())
        return QStringLiteral("No day of %1 is missing").arg(year);
    const QDate first(year, 1, 1);
    const auto shortDate = [&](int day) {
        const QDate d = first.addDays(day - 1);
        return QStringLiteral("%1 %2").arg(d.day()).arg(MonthName(d.month()).left(3));
    };
    QStringList ranges;
    for (qsizetype i = 0; i < missingDays.size();) {
        qsizetype j = i;
        while (j + 1 < missingDays.size() && missingDays[j + 1] == missingDays[j] + 1)
            ++j;
        ranges << (i == j ? shortDate(missingDays[i])
                          : shortDate(missingDays[i]) + QChar(0x2013) + shortDate(missingDays[j]));
        i = j + 1;
    }
    return QStringLiteral("%1 of %2 days missing: %3")
        .arg(missingDays.size())
        .arg(dayCount)
        .arg(ranges.join(QStringLiteral(", ")));
}

namespace {

double storedNumber(const QVariant &value) {
    bool ok = false;
    const double v = value.toString().trimmed().toDouble(&ok);
    return ok ? v : std::numeric_limits<double>::quiet_NaN();
}

} // namespace

QList<DailyWeather> ReadDailyWeather(const QString &databasePath, const QString &institute,
                                     const QString &site, const QDate &from, const QDate &to) {
    QList<DailyWeather> out;
    if (!from.isValid() || !to.isValid() || from > to)
        return out;
    db::Database database = db::Database::open(databasePath);
    requireWeatherTable(database);
    QSet<int> seen; // the first row of each day, in table order
    forEachStoredDay(database, institute, site, from, to, [&](const QSqlQuery &rows) {
        const int day = rows.value(3).toInt();
        const QDate date = QDate(FullYear(rows.value(2).toInt()), 1, 1).addDays(day - 1);
        if (seen.contains(day + 1000 * date.year()) || date < from || date > to)
            return;
        seen.insert(day + 1000 * date.year());
        out << DailyWeather{date, storedNumber(rows.value(5)), storedNumber(rows.value(6)),
                            storedNumber(rows.value(7)), storedNumber(rows.value(4))};
    });
    std::sort(out.begin(), out.end(),
              [](const DailyWeather &a, const DailyWeather &b) { return a.date < b.date; });
    return out;
}

QList<DailyWeather> ReadDailyWeatherFile(const QString &path) {
    return DailyWeatherFromLines(readLinesAt(path, QStringLiteral("reading the weather file")),
                                 path);
}

QList<DailyWeather> DailyWeatherFromLines(const QStringList &lines, const QString &path) {
    QList<DailyWeather> out;
    out.reserve(lines.size());
    // Tokens as views into the line: a ten-year file is read without a
    // string made per value.
    QList<QStringView> t;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        t.clear();
        const QStringView line(lines[i]);
        for (qsizetype p = 0; p < line.size();) {
            while (p < line.size() && line[p] == u' ')
                ++p;
            qsizetype q = p;
            while (q < line.size() && line[q] != u' ')
                ++q;
            if (q > p)
                t << line.mid(p, q - p);
            p = q;
        }
        if (t.isEmpty())
            continue;
        const auto refuse = [&](const QString &why) {
            fileError(QStringLiteral("Line %1 of the weather file %2 %3: \"%4\".")
                          .arg(i + 1)
                          .arg(path, why, lines[i].left(80)));
        };
        if (t.size() != 6)
            refuse(QStringLiteral("does not hold code, year, day and radiation, maximum, "
                                  "minimum and rainfall"));
        const QStringView glued = t[2];
        const qsizetype point = glued.indexOf(u'.');
        if (point < 4)
            refuse(QStringLiteral("has no day of the year followed by the radiation"));
        bool okYear = false, okDay = false;
        const int year = t[1].toInt(&okYear);
        const int day = glued.left(point - 3).toInt(&okDay);
        if (!okYear || !okDay || year < 0 || day < 1 || day > 366)
            refuse(QStringLiteral("has no year and day of the year"));
        const QDate date = QDate(FullYear(year), 1, 1).addDays(day - 1);
        if (date.year() != FullYear(year))
            refuse(QStringLiteral("gives a day the year does not have"));
        double values[4];
        const QStringView texts[4] = {glued.mid(point - 3), t[3], t[4], t[5]};
        for (int k = 0; k < 4; ++k) {
            bool ok = false;
            values[k] = texts[k].toDouble(&ok);
            if (!ok)
                refuse(QStringLiteral("has \"%1\" where a number belongs").arg(texts[k]));
        }
        out << DailyWeather{date, values[1], values[2], values[3], values[0]};
    }
    return out;
}

} // namespace zarn::cropmodel
