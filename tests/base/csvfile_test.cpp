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
