// Daily weather: importing hourly station files into CeresWeather, checking a
// year for missing days, and generating CERES weather files.
#include "base/textfiles.h"
#include "base/usererror.h"
#include "cropmodel/weather.h"
#include "cropmodel/weathertable.h"
#include "data/database.h"
#include "support/fixtures.h"

#include "support/printing.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace zarn;
using namespace zarn::cropmodel;
using zarn::test::bytesOf;
using zarn::test::putBytes;

namespace {

// One hour of a made-up station file.
struct Hour {
    int day;
    int hour;
    double radiation = 250;
    double temperature = 20;
    double rainfall = 0;
};

QByteArray stationBytes(const std::vector<Hour> &hours) {
    QByteArray out;
    for (const Hour &h : hours) {
        out += QString::asprintf("TEST01   A  %6d%5d%6d   %6.1f %6.1f %6.1f %5.1f\r\n", h.day, 1996,
                                 h.hour, h.radiation, 70.0, 3.0, h.temperature)
                   .toLatin1();
        out += QString::asprintf("TEST01   B  %6d%5d%6d   %6.1f %6.1f\r\n", h.day, 1996, h.hour,
                                 h.rainfall, 1013.0)
                   .toLatin1();
    }
    return out;
}

// Every hour of `day`, except those in `missing`.
std::vector<Hour> wholeDay(int day, double temperature = 20, std::set<int> missing = {}) {
    std::vector<Hour> hours;
    for (int h = 0; h < 24; ++h)
        if (!missing.count(h * 100))
            hours.push_back(Hour{day, h * 100, 250, temperature + h % 3, h == 12 ? 1.5 : 0});
    return hours;
}

std::vector<Hour> days(std::initializer_list<std::vector<Hour>> parts) {
    std::vector<Hour> all;
    for (const auto &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The same hours as a spreadsheet saves them: one field to a cell, every row
// as wide as the widest (the B rows end in two empty cells).
QByteArray spreadsheetBytes(const std::vector<Hour> &hours, char separator, char decimalMark) {
    const auto number = [&](double v) {
        return QString::number(v, 'f', 1).replace(u'.', QChar::fromLatin1(decimalMark));
    };
    QByteArray out;
    for (const Hour &h : hours) {
        const QStringList a = {"TEST01",
                               "A",
                               QString::number(h.day),
                               "1996",
                               QString::number(h.hour),
                               number(h.radiation),
                               number(70),
                               number(3),
                               number(h.temperature)};
        const QStringList b = {"TEST01",
                               "B",
                               QString::number(h.day),
                               "1996",
                               QString::number(h.hour),
                               number(h.rainfall),
                               number(1013),
                               "",
                               ""};
        out += a.join(QChar::fromLatin1(separator)).toLatin1() + "\r\n";
        out += b.join(QChar::fromLatin1(separator)).toLatin1() + "\r\n";
    }
    return out;
}

struct WeatherRow {
    QString radiation, maximum, minimum, rainfall;
    bool operator==(const WeatherRow &) const = default;
};

// A bundle copy with an empty CeresWeather; station files go beside it.
struct WeatherBundle {
    test::TempBundle bundle;
    QString db() const { return bundle.file("Sorghum.mdb"); }
    QString station(const QString &name, const QByteArray &bytes) const {
        putBytes(bundle.file(name), bytes);
        return bundle.file(name);
    }
    WeatherImportResult import(const QString &path, bool yearChange = false) const {
        return ImportStationFile(path, db(), "HC", "HF", StationFileYear(path), yearChange);
    }
    // (year, day) -> stored texts
    std::map<std::pair<int, int>, WeatherRow> rows() const {
        std::map<std::pair<int, int>, WeatherRow> out;
        db::Database d = db::Database::open(db());
        for (db::Cursor c = d.openTable("CeresWeather"); !c.eof(); c.moveNext())
            out[{int(c.integer("Year")), int(c.integer("JulianDay"))}] =
                WeatherRow{c.text("DayTotalSolarRadiation"), c.text("MaximumTemperature"),
                           c.text("MinimumTemperature"), c.text("Rainfall")};
        return out;
    }
};

} // namespace

TEST(StationImport, StoresCompleteDaysWithTheirTotalsAndSkipsIncompleteOnes) {
    WeatherBundle w;
    // Day 10 lies entirely below zero; day 11 lacks its 13:00 hour; day 12
    // is the last day of the file.
    const QString file = w.station("HCHFWS96.W01", stationBytes(days({
                                                       wholeDay(10, -6),
                                                       wholeDay(11, 15, {1300}),
                                                       wholeDay(12, 18),
                                                   })));
    const WeatherImportResult r = w.import(file);
    EXPECT_EQ(r.daysComplete, 2);
    EXPECT_EQ(r.daysAdded, 2);
    EXPECT_EQ(r.daysPresent, 0);
    EXPECT_EQ(r.year, 96);
    const auto rows = w.rows();
    ASSERT_EQ(rows.size(), 2u);
    // 24 hours of 250 W/m2: 250 x 24 x 3600 / 1 000 000 = 21.6 MJ/m2.
    EXPECT_EQ(rows.at({96, 10}), (WeatherRow{"021.60", "-004.0", "-006.0", "001.5"}));
    EXPECT_EQ(rows.at({96, 12}), (WeatherRow{"021.60", "020.0", "018.0", "001.5"}));
    EXPECT_FALSE(rows.count({96, 11}));

    // The same file again: nothing added, every complete day already present.
    const WeatherImportResult again = w.import(file);
    EXPECT_EQ(again.daysComplete, 2);
    EXPECT_EQ(again.daysAdded, 0);
    EXPECT_EQ(again.daysPresent, 2);
    EXPECT_EQ(w.rows(), rows);
}

TEST(StationImport, AFileOverTheYearEndStoresItsFirstDaysUnderTheYearBefore) {
    WeatherBundle w;
    // Named 97: the year after the change. 1996 has 366 days.
    const QString file =
        w.station("HCHFWS97.W02",
                  stationBytes(days({wholeDay(365), wholeDay(366), wholeDay(1), wholeDay(2)})));
    const StationPreview preview = PreviewStationFile(file);
    EXPECT_TRUE(preview.yearChange);
    // The preview stops at the A line of day 1: 2 days of 48 lines, then that line.
    EXPECT_EQ(preview.lines.size(), 97);

    const WeatherImportResult r = w.import(file, preview.yearChange);
    EXPECT_EQ(r.daysAdded, 4);
    EXPECT_EQ(r.year, 97);
    std::set<std::pair<int, int>> keys;
    for (const auto &[key, row] : w.rows())
        keys.insert(key);
    EXPECT_EQ(keys, (std::set<std::pair<int, int>>{{96, 365}, {96, 366}, {97, 1}, {97, 2}}));

    // Over 99: the year after 99 is 0.
    WeatherBundle w2;
    const QString century =
        w2.station("HCHFWS00.W02", stationBytes(days({wholeDay(365), wholeDay(1)})));
    EXPECT_EQ(StationFileYear(century), 0);
    w2.import(century, PreviewStationFile(century).yearChange);
    std::set<std::pair<int, int>> keys2;
    for (const auto &[key, row] : w2.rows())
        keys2.insert(key);
    EXPECT_EQ(keys2, (std::set<std::pair<int, int>>{{99, 365}, {0, 1}}));
}

TEST(StationImport, BadFilesStoreNothingAndNameTheFault) {
    const std::vector<Hour> good = wholeDay(40);
    std::vector<Hour> badHour = days({wholeDay(41), good});
    badHour[30].hour = 650;
    std::vector<Hour> lateHour = good;
    lateHour[5].hour = 2400;
    std::vector<Hour> badDay = good;
    badDay[3].day = 0;
    const QByteArray whole = stationBytes(good);
    const QByteArray oddLines = whole.left(whole.lastIndexOf("TEST01   B"));

    struct Case {
        const char *what;
        QByteArray bytes;
        QString named; // part of the message
    } cases[] = {
        {"hour not a whole hundred", stationBytes(badHour), "line 61"},
        {"hour 2400", stationBytes(lateHour), "\"2400\""},
        {"day 0", stationBytes(badDay), "line 7"},
        {"last A line without its B line", oddLines, "without its B line"},
        {"empty file", QByteArray(), "is empty"},
    };
    for (const Case &c : cases) {
        WeatherBundle w;
        // A day stored before stays exactly as it was.
        w.import(w.station("HCHFWS96.W05", stationBytes(wholeDay(100))));
        const auto before = w.rows();
        const QString file = w.station("HCHFWS96.W09", c.bytes);
        try {
            w.import(file);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const UserError &e) {
            EXPECT_TRUE(e.text().contains("HCHFWS96.W09"))
                << c.what << ": " << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(c.named, Qt::CaseInsensitive))
                << c.what << ": " << e.text().toStdString();
        }
        EXPECT_EQ(w.rows(), before) << c.what;
    }
}

TEST(StationImport, AFileSavedFromASpreadsheetImportsAsTheFileInColumns) {
    const std::vector<Hour> hours = days({wholeDay(40, 12.5), wholeDay(41, -3.5)});
    WeatherBundle columns;
    const WeatherImportResult plain =
        columns.import(columns.station("HCHFWS96.W01", stationBytes(hours)));
    EXPECT_EQ(plain.convention, QString());
    const auto expected = columns.rows();
    ASSERT_EQ(expected.size(), 2u);
    EXPECT_EQ(expected.at({96, 40}).maximum, "014.5");

    struct Case {
        char separator, decimalMark;
        const char *said;
    } cases[] = {
        {',', '.', "comma-separated with decimal points"},
        {';', ',', "semicolon-separated with decimal commas"},
        {';', '.', "semicolon-separated with decimal points"},
        {'\t', ',', "tab-separated with decimal commas"},
        {'\t', '.', "tab-separated with decimal points"},
    };
    for (const Case &c : cases) {
        WeatherBundle w;
        const WeatherImportResult r = w.import(
            w.station("HCHFWS96.W01", spreadsheetBytes(hours, c.separator, c.decimalMark)));
        EXPECT_EQ(r.convention, c.said);
        EXPECT_EQ(w.rows(), expected) << c.said;
        EXPECT_EQ(r.daysAdded, plain.daysAdded) << c.said;
        EXPECT_EQ(r.maximum, plain.maximum) << c.said;
        EXPECT_EQ(r.findings, plain.findings) << c.said;
    }
}

TEST(StationImport, ADecimalCommaIsNeverCutAndAnUndecidableFileIsRefused) {
    const std::vector<Hour> hours = wholeDay(40, 12.5);
    // "12,5" in the temperature column of a file in columns.
    QByteArray inColumns = stationBytes(hours);
    const qsizetype at = inColumns.indexOf(" 12.5\r\n");
    ASSERT_GT(at, 0);
    inColumns[at + 3] = ',';
    // "12,5" unquoted in a comma-separated file: one more field on line 1.
    QByteArray commaFile = spreadsheetBytes(hours, ',', '.');
    commaFile.replace(commaFile.indexOf("12.5\r\n"), 4, "12,5");
    // Semicolons with decimal commas, then an hour pasted comma-separated.
    QByteArray mixed = spreadsheetBytes({hours[0]}, ';', ',') +
                       spreadsheetBytes({hours.begin() + 1, hours.end()}, ',', '.');

    struct Case {
        const char *what;
        QByteArray bytes;
        QStringList named; // parts of the message
    } cases[] = {
        {"decimal comma in a column", inColumns, {"line 1", "temperature", "\"12,5\""}},
        {"decimal comma in a comma-separated file", commaFile, {"line 1", "10 fields", "quoted"}},
        {"separator cannot be told", mixed, {"separator cannot be told", "line 3", "TEST01,A,40"}},
    };
    for (const Case &c : cases) {
        WeatherBundle w;
        const QString file = w.station("HCHFWS96.W09", c.bytes);
        try {
            const WeatherImportResult r = w.import(file);
            ADD_FAILURE() << c.what << ": accepted, maximum " << r.maximum;
        } catch (const UserError &e) {
            for (const QString &part : c.named + QStringList{"HCHFWS96.W09"})
                EXPECT_TRUE(e.text().contains(part)) << c.what << ": " << e.text().toStdString();
        }
        EXPECT_TRUE(w.rows().empty()) << c.what;
    }
}

TEST(StationImport, TheYearComesFromCharacters7And8OfTheName) {
    EXPECT_EQ(StationFileYear("/data/HCHFWS96.W01"), 96);
    EXPECT_EQ(StationFileYear("abcdef03.w11"), 3);
    for (const char *bad : {"HCHFWSx6.W01", "HCH.W01", "/x/HCHFWS 6.W01"})
        EXPECT_THROW(StationFileYear(bad), UserError) << bad;
    EXPECT_EQ(StationOutputName("/data/HCHFWS96.W01"), "/data/HCHFWS96.met");
}

TEST(StationPreviewTest, ShowsAtMostAHundredLinesWhenTheYearDoesNotChange) {
    WeatherBundle w;
    const StationPreview p = PreviewStationFile(
        w.station("HCHFWS96.W01", stationBytes(days({wholeDay(5), wholeDay(6), wholeDay(7)}))));
    EXPECT_FALSE(p.yearChange);
    ASSERT_EQ(p.lines.size(), kPreviewLines);
    EXPECT_TRUE(p.lines.first().startsWith("TEST01   A"));
}

namespace {

// A bundle with the days of 20 December 1996 to 10 January 1997 imported,
// except 1 January 1997.
struct FilledBundle : WeatherBundle {
    FilledBundle() {
        std::vector<Hour> hours;
        for (int d = 355; d <= 366; ++d) {
            const auto day = wholeDay(d);
            hours.insert(hours.end(), day.begin(), day.end());
        }
        for (int d = 2; d <= 10; ++d) {
            const auto day = wholeDay(d);
            hours.insert(hours.end(), day.begin(), day.end());
        }
        // Day 1 has an hour missing, so the year still advances but no row is stored.
        const auto first = wholeDay(1, 20, {500});
        hours.insert(hours.begin() + 12 * 24, first.begin(), first.end());
        const QString f = station("HCHFWS97.W02", stationBytes(hours));
        import(f, PreviewStationFile(f).yearChange);
    }
    GeneratedWeatherFile generate(const QString &name, ChosenDate from, ChosenDate to) const {
        return GenerateWeatherFile(db(), bundle.ceresPath(), name, "HC", "HF", from, to);
    }
};

} // namespace

TEST(WeatherFileGeneration, WritesTheSiteLineAndEveryStoredDayOfThePeriod) {
    FilledBundle w;
    // One day.
    GeneratedWeatherFile g = w.generate("HCHF1200.W96", {24, 12, 1996}, {24, 12, 1996});
    EXPECT_EQ(g.path, w.bundle.ceresPath() + "HCHF1200.W96");
    EXPECT_EQ(g.days, 1);
    EXPECT_EQ(readLinesAt(g.path),
              (QStringList{"HCHF 51.55 -0.78", "HCHF 96 359021.60 022.0 020.0 001.5"}));

    // Across the year end, in date order, the missing 1 January left out.
    g = w.generate("HCHF1201.W96", {30, 12, 1996}, {3, 1, 1997});
    EXPECT_EQ(g.days, 4);
    EXPECT_EQ(readLinesAt(g.path), (QStringList{
                                       "HCHF 51.55 -0.78",
                                       "HCHF 96 365021.60 022.0 020.0 001.5",
                                       "HCHF 96 366021.60 022.0 020.0 001.5",
                                       "HCHF 97 2021.60 022.0 020.0 001.5",
                                       "HCHF 97 3021.60 022.0 020.0 001.5",
                                   }));
    EXPECT_TRUE(bytesOf(g.path).endsWith("001.5\r\n"));
}

TEST(WeatherFileGeneration, RefusesBadPeriodsSitesAndNamesWithoutWriting) {
    FilledBundle w;
    const ChosenDate a{20, 12, 1996}, b{31, 12, 1996};
    struct Case {
        const char *what;
        QString name;
        ChosenDate from, to;
        QString site;
        QString named;
    } cases[] = {
        {"start after end", "X.W96", b, a, "HF", "after the end"},
        {"31 February", "X.W96", {31, 2, 1996}, b, "HF", "31 February 1996"},
        {"no Sites row", "X.W96", a, b, "QQ", "\"QQ\""},
        {"directory in the name", "../X.W96", a, b, "HF", "../X.W96"},
        {"absolute name", "/tmp/X.W96", a, b, "HF", "/tmp/X.W96"},
        {"empty name", " ", a, b, "HF", "is empty"},
    };
    for (const Case &c : cases) {
        try {
            GenerateWeatherFile(w.db(), w.bundle.ceresPath(), c.name, "HC", c.site, c.from, c.to);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const UserError &e) {
            EXPECT_TRUE(e.text().contains(c.named)) << c.what << ": " << e.text().toStdString();
        }
    }
    EXPECT_FALSE(QFile::exists(w.bundle.ceresPath() + "X.W96"));
    EXPECT_FALSE(QFile::exists(w.bundle.path() + "X.W96"));

    // A link out of the crop-model directory is not followed.
    QTemporaryDir outside;
    const QString victim = outside.filePath("victim");
    putBytes(victim, "keep");
    ASSERT_TRUE(QFile::link(victim, w.bundle.ceresPath() + "LINK.W96"));
    EXPECT_THROW(w.generate("LINK.W96", a, b), UserError);
    EXPECT_EQ(bytesOf(victim), "keep");
}

TEST(WeatherFileGeneration, FileNameCountsTheMonthsAcrossYears) {
    struct Case {
        ChosenDate from, to;
        const char *name;
    } cases[] = {
        {{1, 4, 1996}, {31, 12, 1996}, "HCHF0408.W96"},
        {{1, 11, 1996}, {28, 2, 1997}, "HCHF1103.W96"},
        {{5, 3, 2003}, {9, 3, 2003}, "HCHF0300.W03"},
        {{1, 1, 1990}, {31, 12, 1998}, "HCHF0107.W90"}, // 107 months: refused below
    };
    for (const Case &c : cases) {
        if (QString(c.name) == "HCHF0107.W90")
            EXPECT_THROW(WeatherFileNameFor("HC", "HF", c.from, c.to), UserError);
        else
            EXPECT_EQ(WeatherFileNameFor("HC", "HF", c.from, c.to), c.name);
    }
    EXPECT_EQ(WeatherFileNameFor("HC", "HF", {1, 1, 1990}, {1, 4, 1998}), "HCHF0199.W90");
    EXPECT_THROW(WeatherFileNameFor("HC", "HF", {2, 1, 1997}, {1, 1, 1997}), UserError);
    EXPECT_THROW(WeatherFileNameFor("HC", "HF", {30, 2, 1997}, {1, 3, 1997}), UserError);
    EXPECT_EQ((ChosenDate{3, 9, 1996}.text()), "3 September 1996");
}

TEST(WeatherYearCheck, ListsEveryDayWithoutARow) {
    WeatherBundle empty;
    const QString dir = empty.bundle.path();
    struct Case {
        int year;
        int missing;
    } cases[] = {{1996, 366}, {1997, 365}, {2000, 366}, {1900, 365}};
    for (const Case &c : cases) {
        const YearCheck check = CheckWeatherYear(empty.db(), dir, "HC", "HF", c.year);
        EXPECT_EQ(check.missingDays.size(), c.missing) << c.year;
        EXPECT_EQ(check.path, dir + "MetMiss.dat");
        const QStringList lines = readLinesAt(check.path);
        ASSERT_EQ(lines.size(), c.missing + 1);
        EXPECT_EQ(lines.first(), QString("Records Missing from the year %1").arg(c.year));
        EXPECT_EQ(lines[32], QString("%1 32").arg(c.year));
    }

    FilledBundle w;
    const YearCheck y97 = CheckWeatherYear(w.db(), w.bundle.path(), "hc", "hf", 1997);
    EXPECT_EQ(y97.missingDays.size(), 365 - 9); // days 2-10 are there, case ignored
    EXPECT_EQ(y97.missingDays.first(), 1);
    EXPECT_EQ(y97.missingDays[1], 11);
    const YearCheck y96 = CheckWeatherYear(w.db(), w.bundle.path(), "HC", "HF", 1996);
    EXPECT_EQ(y96.missingDays.size(), 366 - 12);
    EXPECT_EQ(y96.missingDays.last(), 354);
}

namespace {

// The message of a refused import ("" when it was accepted).
QString refusal(const WeatherBundle &w, const QString &file, StationImportOptions options = {}) {
    try {
        ImportStationFile(file, w.db(), "HC", "HF", StationFileYear(file), false, options);
    } catch (const UserError &e) {
        return e.text();
    }
    return QString();
}

// The report lines that name `line` of the file.
QStringList findingsAt(const QStringList &report, int line) {
    QStringList out;
    const QString tag = QString(", line %1: ").arg(line);
    for (const QString &l : report)
        if (l.contains(tag))
            out << l;
    return out;
}

} // namespace

// A damaged hour field used to read as hour 0 through the leading-number rule:
// the day was then stored with a wrong minimum or dropped, without a message.
TEST(StationImport, AnHourMustBeAWholeHundredWrittenInItsColumns) {
    const QByteArray good = stationBytes(days({wholeDay(40), wholeDay(41)}));
    const QList<QByteArray> lines = good.split('\n');
    // Line 5 is the A line of 40 02:00 ("TEST01   A      40 1996   200 ...").
    const QByteArray a5 = lines[4];
    struct Case {
        const char *what;
        QByteArray line;
    } cases[] = {
        {"cut before column 24", a5.left(22) + "\r"},
        {"cut inside the hour columns", a5.left(26) + "\r"},
        {"NULs in the hour columns", a5.left(23) + QByteArray(6, '\0') + a5.mid(29)},
        {"letters in the hour columns", a5.left(23) + "  2o0 " + a5.mid(29)},
        {"an exponent", a5.left(23) + "   1e3" + a5.mid(29)},
        {"a decimal point", a5.left(23) + " 200.0" + a5.mid(29)},
        {"a sign", a5.left(23) + "  -200" + a5.mid(29)},
        {"blank", a5.left(23) + "      " + a5.mid(29)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WeatherBundle w;
        QList<QByteArray> damaged = lines;
        damaged[4] = c.line;
        const QString file = w.station("HCHFWS96.W04", damaged.join('\n'));
        const QString text = refusal(w, file);
        EXPECT_TRUE(text.contains("HCHFWS96.W04, line 5:")) << text.toStdString();
        EXPECT_TRUE(text.contains("columns")) << text.toStdString();
        EXPECT_TRUE(w.rows().empty());
    }
    // The good file itself goes in, both days.
    WeatherBundle w;
    EXPECT_EQ(refusal(w, w.station("HCHFWS96.W04", good)), "");
    EXPECT_EQ(w.rows().size(), 2u);
}

// Every bad line is named, not only the first; the report keeps the first
// hundred and then counts the rest.
TEST(StationImport, EveryBadLineIsListedAndNothingIsStored) {
    QList<QByteArray> lines =
        stationBytes(days({wholeDay(40), wholeDay(41), wholeDay(42)})).split('\n');
    lines[2] = "garbage";                  // line 3: wrong column count
    lines[6].replace(53, 5, "  1x3");      // line 7: temperature
    lines[9].replace(32, 6, "  abc ");     // line 10: rainfall of a B line
    lines[20] = lines[20].left(40) + "\r"; // line 21: cut short
    QByteArray backwards = lines[96];      // day 42 00:00 ...
    backwards.replace(12, 6, "    39");    // ... given as day 39
    lines[96] = backwards;                 // line 97: date backwards
    lines[100] = lines[98];                // line 101: an hour given again
    lines[101] = lines[99];
    WeatherBundle w;
    const QString file = w.station("HCHFWS96.W05", lines.join('\n'));
    StationImportOptions options;
    try {
        ImportStationFile(file, w.db(), "HC", "HF", 96, false, options);
        ADD_FAILURE() << "accepted";
    } catch (const StationFileRefused &e) {
        for (int line : {3, 7, 10, 21, 97, 101})
            EXPECT_EQ(findingsAt(e.report(), line).size(), 1u) << line;
        EXPECT_TRUE(findingsAt(e.report(), 97).first().contains("backwards"));
        EXPECT_TRUE(findingsAt(e.report(), 101).first().contains("again"));
        EXPECT_TRUE(e.text().contains("6 bad lines")) << e.text().toStdString();
        EXPECT_EQ(readLinesAt(QualityReportPath(file)), e.report());
    }
    EXPECT_TRUE(w.rows().empty());

    // 150 bad hours: the first 100 listed, then a count.
    std::vector<Hour> many;
    for (int d = 1; d <= 7; ++d) {
        const auto day = wholeDay(d);
        many.insert(many.end(), day.begin(), day.end());
    }
    for (int i = 0; i < 150; ++i)
        many[size_t(i)].hour = 150;
    const QString file2 = w.station("HCHFWS96.W06", stationBytes(many));
    try {
        ImportStationFile(file2, w.db(), "HC", "HF", 96, false);
        ADD_FAILURE() << "accepted";
    } catch (const StationFileRefused &e) {
        ASSERT_EQ(e.report().size(), 2 + 100 + 1);
        EXPECT_TRUE(e.report()[2].contains("line 1:"));
        EXPECT_TRUE(e.report()[101].contains("line 199:"));
        EXPECT_EQ(e.report().last(), "... and 50 more bad lines");
        EXPECT_TRUE(e.text().contains("150 bad lines"));
    }
    EXPECT_TRUE(w.rows().empty());
}

// A missing hour is listed and filled only when asked, by linear
// interpolation between its neighbours; longer gaps need a larger limit.
TEST(StationImport, GapsAreFilledOnlyUpToTheLimitAskedFor) {
    // Day 11: temperatures 15 + h % 3 (12:00 is 15, 14:00 is 17), rain 1.5 at
    // 12:00. Day 12 lacks 05:00 and 06:00.
    const QByteArray bytes = stationBytes(
        days({wholeDay(10), wholeDay(11, 15, {1300}), wholeDay(12, 15, {500, 600}), wholeDay(13)}));
    struct Case {
        int fill;
        std::set<int> stored;
        int filled;
    } cases[] = {{0, {10, 13}, 0}, {1, {10, 11, 13}, 1}, {2, {10, 11, 12, 13}, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fill);
        WeatherBundle w;
        const QString file = w.station("HCHFWS96.W07", bytes);
        StationImportOptions options;
        options.fillGapsUpTo = c.fill;
        const WeatherImportResult r =
            ImportStationFile(file, w.db(), "HC", "HF", 96, false, options);
        std::set<int> stored;
        for (const auto &[key, row] : w.rows())
            stored.insert(key.second);
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(r.daysComplete, int(c.stored.size()));
        EXPECT_EQ(r.hoursMissing, 3);
        EXPECT_EQ(r.hoursFilled, c.filled);
        const QStringList at13 = r.report.filter("1996-01-11 13:00 is missing");
        ASSERT_EQ(at13.size(), 1);
        EXPECT_EQ(at13.first().contains("filled by linear interpolation"), c.fill >= 1);
        EXPECT_EQ(r.report.filter("1996-01-12 (day 12) has 22 of 24 hours").size(),
                  c.fill >= 2 ? 0 : 1);
        EXPECT_EQ(readLinesAt(r.reportPath), r.report);
        if (c.fill >= 1) { // 13:00 is 16 degC and no rain: the day's rain stays 1.5
            EXPECT_EQ(w.rows().at({96, 11}), (WeatherRow{"021.60", "017.0", "015.0", "001.5"}));
        }
    }
}

// A station file made by the build's generator with each kind of flaw: the
// report names each at the line where it is.
TEST(StationImport, TheQualityReportNamesEveryFlawByItsLine) {
    WeatherBundle w;
    const QString file = w.bundle.file("HCHFWS97.W08");
    QProcess gen;
    gen.start(ZARN_MKSTATION, {"--out",       file,
                               "--station",   "HCHF01",
                               "--year",      "1997",
                               "--first-day", "60",
                               "--days",      "30",
                               "--lat",       "51.55",
                               "--seed",      "8",
                               "--drop",      "65:1300",
                               "--drop",      "66:0500",
                               "--drop",      "66:0600",
                               "--set",       "67:1400:temp=75",
                               "--set",       "68:*:temp=5",
                               "--set",       "69:1200:rain=-2",
                               "--set",       "70:*:rain=25",
                               "--set",       "71:*:rad=900"});
    ASSERT_TRUE(gen.waitForFinished(30000));
    ASSERT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().toStdString();
    const QStringList fileLines = readLinesAt(file);

    StationImportOptions options;
    options.fillGapsUpTo = 1;
    options.latitude = 51.55;
    const WeatherImportResult r = ImportStationFile(file, w.db(), "HC", "HF", 97, false, options);
    EXPECT_EQ(r.daysComplete, 29); // day 66 keeps its two-hour gap
    // The hours out of physical bounds are left out and filled like gaps: the
    // 75 degC never reaches the table.
    EXPECT_EQ(r.hoursFilled, 3);
    EXPECT_LT(w.rows().at({97, 67}).maximum.toDouble(), 60);
    EXPECT_TRUE(r.report.contains("Period: 1997-03-01 (day 60) to 1997-03-30 (day 89), 30 days "
                                  "in the file"));

    // Each flaw: words of its finding, and what the named line holds.
    struct Flaw {
        const char *finding;
        const char *lineHolds; // day and hour columns, and the value
        int count;
    } flaws[] = {
        {"1997-03-06 13:00 is missing; filled", "    65 1997  1400", 1},
        {"1997-03-07 05:00 to 1997-03-07 06:00 are missing (2 hours); not filled (a gap of 2 "
         "hours, longer than the 1 hour asked for)",
         "    66 1997   700", 1},
        {"1997-03-07 (day 66) has 22 of 24 hours", "    66 1997     0", 1},
        {"temperature 75.0 degC at 1997-03-08 14:00 is outside -60 to 60 degC; the hour is left "
         "out",
         "    67 1997  1400", 1},
        {"1997-03-08 14:00 is missing; filled", "    67 1997  1500", 1},
        {"1997-03-10 12:00 is missing; filled", "    69 1997  1300", 1},
        {"the temperature stays 5.0 degC for 24 hours", "    68 1997     0", 1},
        {"rainfall -2.0 mm at 1997-03-10 12:00 is below 0", "B      69 1997  1200", 1},
        {"the rainfall of 1997-03-11 (day 70), 600.0 mm, is above 500 mm", "    70 1997     0", 1},
        {"the rainfall stays 25.0 mm for 24 hours", "    70 1997     0", 1},
        {"the radiation of 1997-03-12 (day 71), 77.76 MJ/m2/day, is above the clear-sky",
         "    71 1997     0", 1},
        {"the radiation stays 900.0 W/m2 for 24 hours", "    71 1997     0", 1},
    };
    for (const Flaw &f : flaws) {
        SCOPED_TRACE(f.finding);
        const QStringList found = r.report.filter(f.finding);
        ASSERT_EQ(found.size(), f.count);
        const QString &l = found.first();
        ASSERT_TRUE(l.startsWith("HCHFWS97.W08, line ")) << l.toStdString();
        const int line = l.section(' ', 2, 2).chopped(1).toInt();
        ASSERT_GE(line, 1);
        ASSERT_LE(line, fileLines.size());
        EXPECT_TRUE(fileLines[line - 1].contains(f.lineHolds)) << fileLines[line - 1].toStdString();
    }
    // Nothing else is flagged: the unflawed days of the generator are plausible.
    EXPECT_EQ(r.findings, 12) << r.report.join('\n').toStdString();
}

// A whole day missing from the file is one gap with the hours around it,
// counted and named once; it is filled only when the limit asked for covers
// it, from the same hours of the days around it, and rain is never invented.
TEST(StationImport, AMissingDayIsOneGapFilledOnlyWithinTheLimitAndWithoutRain) {
    // Day 10 ends at 20:00, day 11 is not in the file, day 12 starts at 03:00:
    // 3 + 24 + 3 hours. Rain falls at 12:00 of every day in the file.
    const QByteArray bytes = stationBytes(days({wholeDay(9), wholeDay(10, 20, {2100, 2200, 2300}),
                                                wholeDay(12, 20, {0, 100, 200}), wholeDay(13)}));
    const struct {
        int fill;
        std::set<int> stored;
        const char *action;
    } cases[] = {
        {0, {9, 13}, "not filled (gap filling not asked for)"},
        {29, {9, 13}, "not filled (a gap of 30 hours, longer than the 29 hours asked for)"},
        {30, {9, 10, 11, 12, 13}, "filled from the same hours of the days around it"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fill);
        WeatherBundle w;
        StationImportOptions options;
        options.fillGapsUpTo = c.fill;
        const WeatherImportResult r = ImportStationFile(w.station("HCHFWS96.W09", bytes), w.db(),
                                                        "HC", "HF", 96, false, options);
        EXPECT_EQ(r.hoursMissing, 30);
        EXPECT_EQ(r.hoursFilled, c.fill >= 30 ? 30 : 0);
        const QStringList gap =
            r.report.filter("1996-01-10 21:00 to 1996-01-12 02:00 are missing (30 hours)");
        ASSERT_EQ(gap.size(), 1) << r.report.join('\n').toStdString();
        EXPECT_TRUE(gap.first().contains(c.action)) << gap.first().toStdString();
        EXPECT_TRUE(r.report.filter("no hour after it").isEmpty());
        EXPECT_TRUE(r.report.filter("no hour before it").isEmpty());
        EXPECT_TRUE(r.report.filter("Hours missing in the period: 30").size() == 1);
        std::set<int> stored;
        for (const auto &[key, row] : w.rows())
            stored.insert(key.second);
        EXPECT_EQ(stored, c.stored);
        if (c.fill >= 30) {
            // The missing day takes the course of the days around it (20, 21,
            // 22 degC by hour) and no rain.
            EXPECT_EQ(w.rows().at({96, 11}), (WeatherRow{"021.60", "022.0", "020.0", "000.0"}));
            EXPECT_EQ(w.rows().at({96, 10}).rainfall, "001.5");
            EXPECT_EQ(
                r.report.filter("filled 1996-01-11 13:00: 250.0 W/m2, 21.0 degC, 0.0 mm").size(),
                1);
        }
    }
}

TEST(StationImport, TheBundledYearHasNoFindingsAndTheReportSaysSo) {
    WeatherBundle w;
    StationImportOptions options;
    options.latitude = 51.55;
    const QString file = w.bundle.file("HCHFWS96.W01");
    const WeatherImportResult r = ImportStationFile(file, w.db(), "HC", "HF", 96, false, options);
    EXPECT_EQ(r.findings, 0) << r.report.join('\n').toStdString();
    EXPECT_EQ(r.daysComplete, 366);
    EXPECT_TRUE(r.report.contains("No findings."));
    EXPECT_EQ(r.reportPath, file + ".report.txt");
    EXPECT_NEAR(r.dayRadiation, w.rows().at({96, 366}).radiation.toDouble(), 0.005);
}

TEST(WeatherQuality, ClearSkyRadiationFollowsTheExtraterrestrialFormula) {
    // 3 September at 20 degrees south: 32.2 MJ/m2/day outside the atmosphere.
    EXPECT_NEAR(ClearSkyRadiation(-20, 246), 0.75 * 32.2, 0.1);
    EXPECT_EQ(ClearSkyRadiation(80, 1), 0);           // polar night
    EXPECT_GT(ClearSkyRadiation(80, 172), 0.75 * 40); // polar day
    EXPECT_EQ(FullYear(96), 1996);
    EXPECT_EQ(FullYear(3), 2003);
}

TEST(WeatherYearCheck, SummaryCountsTheMissingDaysAndTheirRanges) {
    QList<int> spring; // 1996: every day but March and April
    for (int d = 1; d <= 366; ++d)
        if (d < 61 || d > 121)
            spring << d;
    struct Case {
        int year;
        QList<int> missing;
        const char *summary;
    } cases[] = {
        {1996, spring, "305 of 366 days missing: 1 Jan–29 Feb, 1 May–31 Dec"},
        {1997, {32, 34, 35}, "3 of 365 days missing: 1 Feb, 3 Feb–4 Feb"},
        {1997, {}, "No day of 1997 is missing"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MissingDaysSummary(c.year, c.missing), QString::fromUtf8(c.summary));
}

TEST(DailyWeatherReading, StoredDaysOfAPeriodInDateOrderAndAsCsv) {
    FilledBundle w;
    const QList<DailyWeather> days =
        ReadDailyWeather(w.db(), "hc", "hf", QDate(1996, 12, 30), QDate(1997, 1, 3));
    ASSERT_EQ(days.size(), 4); // 1 January is missing
    EXPECT_EQ(days[0].date, QDate(1996, 12, 30));
    EXPECT_EQ(days[2].date, QDate(1997, 1, 2));
    EXPECT_EQ(days[3].date, QDate(1997, 1, 3));
    EXPECT_DOUBLE_EQ(days[0].radiation, 21.6);
    EXPECT_DOUBLE_EQ(days[0].maximum, 22);
    EXPECT_DOUBLE_EQ(days[0].minimum, 20);
    EXPECT_DOUBLE_EQ(days[0].rainfall, 1.5);
    EXPECT_TRUE(
        ReadDailyWeather(w.db(), "HC", "XX", QDate(1996, 1, 1), QDate(1997, 12, 31)).isEmpty());

    EXPECT_EQ(WeatherCsvHeader(), (QStringList{"Date", "Tmax (°C)", "Tmin (°C)", "Rain (mm)",
                                               "Solar radiation (MJ/m²/day)"}));
    EXPECT_EQ(WeatherCsvRows(days).first(), (QStringList{"1996-12-30", "22", "20", "1.5", "21.6"}));
}

TEST(DailyWeatherReading, AWeatherFileGivesItsDaysAndRefusesABadLine) {
    test::TempBundle b;
    const QList<DailyWeather> days = ReadDailyWeatherFile(b.ceresPath() + "HCHF0408.W96");
    ASSERT_EQ(days.size(), 275); // 1 April to 31 December 1996
    EXPECT_EQ(days.first().date, QDate(1996, 4, 1));
    EXPECT_EQ(days.last().date, QDate(1996, 12, 31));
    EXPECT_DOUBLE_EQ(days.first().radiation, 10.40);
    EXPECT_DOUBLE_EQ(days.first().maximum, 19.8);
    EXPECT_DOUBLE_EQ(days.first().minimum, 10.6);
    EXPECT_DOUBLE_EQ(days.first().rainfall, 3.6);

    for (const char *bad : {"HCHF 96 92010.40 019.8 010.6", "HCHF 96 x2010.40 019.8 010.6 0.0",
                            "HCHF 96 92010.40 019.8 1O.6 0.0", "HCHF 97 366010.40 1 1 1"}) {
        SCOPED_TRACE(bad);
        putBytes(b.file("bad.W96"), QByteArray("HCHF 51.55 -0.78\r\n") + bad + "\r\n");
        try {
            ReadDailyWeatherFile(b.file("bad.W96"));
            ADD_FAILURE() << "accepted";
        } catch (const UserError &e) {
            EXPECT_TRUE(e.text().contains("Line 2 of the weather file")) << e.text().toStdString();
        }
    }
}
