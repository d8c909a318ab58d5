#include "base/csvfile.h"

#include "base/usererror.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zarn;

TEST(CsvFile, FieldsAreQuotedOnlyWhenTheyMustBe) {
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"plain", "plain"},
        {"a,b", "\"a,b\""},
        {"say \"x\"", "\"say \"\"x\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\r", "\"cr\r\""},
        {" padded", "\" padded\""},
        {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(csvField(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
    }
}

TEST(CsvFile, NumbersArePlainDecimalsThatReadBackExactly) {
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {0.1, "0.1"},           {0.1 + 0.2, "0.30000000000000004"},
        {-2.5, "-2.5"},         {1e21, "1000000000000000000000"},
        {1.5e-7, "0.00000015"}, {-0.0, "0"},
        {23.8, "23.8"},         {404839, "404839"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(csvNumber(c.value), QString::fromLatin1(c.text));
        EXPECT_EQ(csvNumber(c.value).toDouble(), c.value);
    }
    EXPECT_EQ(csvNumber(std::nan("")), QString());
    EXPECT_EQ(csvNumber(HUGE_VAL), QString());
}

TEST(CsvFile, TextHasAHeaderCrLfLinesAndUtf8) {
    const QByteArray text = csvText({"site", "biomass (t/ha)", "sown"},
                                    {{"Highfield °", csvNumber(23.8), csvDate(QDate(1996, 4, 9))}});
    EXPECT_EQ(text,
              QByteArray("site,biomass (t/ha),sown\r\nHighfield \xC2\xB0,23.8,1996-04-09\r\n"));
}

TEST(CsvFile, AFailedExportLeavesNoFileAndNamesIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath("missing/out.csv");
    try {
        writeCsv(path, {"a"}, {{"1"}});
        FAIL() << "no error";
    } catch (const zarn::UserError &e) {
        EXPECT_TRUE(e.text().contains("out.csv")) << e.text().toStdString();
    }
    EXPECT_FALSE(QFile::exists(path));

    const QString good = dir.filePath("out.csv");
    writeCsv(good, {"a", "b"}, {{"1", "x,y"}});
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("a,b\r\n1,\"x,y\"\r\n"));
}

// A table written in each convention reads back, detected, as the same
// comma-separated text with decimal points.
TEST(CsvConventions, EveryConventionRoundTrips) {
    const QStringList header{QStringLiteral("date"), QStringLiteral("LAI (m2/m2)"),
                             QStringLiteral("note")};
    const QList<QStringList> rows{
        {QStringLiteral("2026-05-01"), QStringLiteral("1.25"), QStringLiteral("wet; cold, windy")},
        {QStringLiteral("2026-05-08"), QStringLiteral("-0.5"), QStringLiteral("")},
        {QStringLiteral("2026-05-15"), QStringLiteral("3"), QStringLiteral("tab\there")},
    };
    const QString expected = QString::fromUtf8(csvText(header, rows));
    const struct {
        char separator;
        char mark;
        const char *text;
        const char *firstRow;
    } cases[] = {
        {',', '.', "comma-separated with decimal points", "2026-05-01,1.25,\"wet; cold, windy\""},
        {';', ',', "semicolon-separated with decimal commas",
         "2026-05-01;1,25;\"wet; cold, windy\""},
        {';', '.', "semicolon-separated with decimal points",
         "2026-05-01;1.25;\"wet; cold, windy\""},
        {'\t', '.', "tab-separated with decimal points", "2026-05-01\t1.25\twet; cold, windy"},
        {'\t', ',', "tab-separated with decimal commas", "2026-05-01\t1,25\twet; cold, windy"},
    };
    ASSERT_EQ(csvConventions().size(), std::size(cases));
    for (const auto &c : cases) {
        const CsvConvention convention{QLatin1Char(c.separator), QLatin1Char(c.mark)};
        SCOPED_TRACE(c.text);
        EXPECT_EQ(csvConventionText(convention), QString::fromUtf8(c.text));
        EXPECT_EQ(csvConventionFromKey(csvConventionKey(convention)), convention);
        const QString written = QString::fromUtf8(csvText(header, rows, convention));
        EXPECT_EQ(written.split(QStringLiteral("\r\n")).value(1), QString::fromUtf8(c.firstRow));
        const CsvConvention detected = DetectCsvConvention(written, QStringLiteral("t.csv"));
        // Tab and semicolon files with no decimal in them read as decimal points;
        // here every file has "1.25" or "1,25".
        EXPECT_EQ(detected, convention);
        // The "tab\there" note is quoted in every convention but tab's own
        // ("tab\there" is one field only when quoted), so compare from the
        // data the conversion owns.
        const QString back = CsvTextToCommaPoint(written, detected);
        EXPECT_EQ(back.split(QStringLiteral("\r\n")).mid(0, 3),
                  expected.split(QStringLiteral("\r\n")).mid(0, 3));
    }
}

TEST(CsvConventions, WritingAddsNothingToTheDefault) {
    const QStringList header{QStringLiteral("a"), QStringLiteral("b")};
    const QList<QStringList> rows{{QStringLiteral("1.5"), QStringLiteral("x")}};
    EXPECT_EQ(csvText(header, rows, CsvConvention()), csvText(header, rows));
}

// What cannot be told is refused with the line that decides it.
TEST(CsvConventions, UndecidableFilesAreRefusedWithTheDecidingLine) {
    const struct {
        const char *text;
        const char *message; // a part of the message
    } cases[] = {
        // Every line splits evenly at commas and at semicolons.
        {"date;LAI,x\n2026-05-01;1,2\n", "Line 1 (\"date;LAI,x\") splits into 2 fields at commas "
                                         "and into 2 at semicolons"},
        // The header splits at both, no line fits either.
        {"date;LAI,x\n2026-05-01;1;2\n2026-05-02,1,2\n", "line 2 (\"2026-05-01;1;2\")"},
        // Decimal commas and points in one semicolon file.
        {"date;LAI\n2026-05-01;1,5\n2026-05-02;2.5\n",
         "decimal commas (line 2) and with decimal points (line 3)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        try {
            DetectCsvConvention(QString::fromUtf8(c.text), QStringLiteral("/data/obs.csv"));
            ADD_FAILURE() << "accepted";
        } catch (const UserError &e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral("/data/obs.csv")))
                << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.message))) << e.text().toStdString();
        }
    }
}

TEST(CsvConventions, PlainFilesKeepTheirMeaning) {
    const struct {
        const char *text;
        char separator;
        char mark;
    } cases[] = {
        {"date,LAI\n2026-05-01,1.5\n", ',', '.'},
        {"date;LAI\n2026-05-01;1,5\n", ';', ','},
        {"date;LAI\r\n2026-05-01;2\r\n", ';', '.'},
        {"date\tLAI\n2026-05-01\t1,5\n", '\t', ','},
        // A bad row of a comma file stays for the reader to name.
        {"date,LAI\n2026-05-01,1.5,7\n", ',', '.'},
        // One column only: nothing to tell, the reader says what is missing.
        {"date\n2026-05-01\n", ',', '.'},
        {"", ',', '.'},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const CsvConvention got =
            DetectCsvConvention(QString::fromUtf8(c.text), QStringLiteral("f"));
        EXPECT_EQ(got, (CsvConvention{QLatin1Char(c.separator), QLatin1Char(c.mark)}));
    }
    // Line for line: a record's line number is the same after the rewrite.
    EXPECT_EQ(CsvTextToCommaPoint(QStringLiteral("d;\"a\nb\";x\n1;2,5;\"q\"\"\"\n"),
                                  {QLatin1Char(';'), QLatin1Char(',')}),
              QStringLiteral("d,\"a\nb\",x\n1,2.5,\"q\"\"\"\n"));
}
