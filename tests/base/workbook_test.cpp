#include "base/report.h"
#include "base/workbook.h"

#include "base/usererror.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zarn;

namespace {

QJsonObject readBack(const QString &path) {
    QJsonObject book = test::workbookAsRead(path);
    EXPECT_FALSE(book.contains(QStringLiteral("error")))
        << book[QStringLiteral("error")].toString().toStdString();
    return book;
}

Report sampleReport() {
    Report report;
    report.title = QStringLiteral("Seasonal analysis: dry years");
    report.made = QDateTime(QDate(2026, 12, 13), QTime(10, 30));
    report.inputs << qMakePair(QStringLiteral("Experiment"), QStringLiteral("UFGA7801 Sweet"))
                  << qMakePair(QStringLiteral("Seed"), QStringLiteral("42"));
    report.notes << QStringLiteral("Balance: revenue less process costs.");
    report.tables << tableFromCsv(
        QStringLiteral("Seasons"),
        {QStringLiteral("treatment"), QStringLiteral("year"), QStringLiteral("biomass (t/ha)"),
         QStringLiteral("maturity date"), QStringLiteral("balance")},
        {{QStringLiteral("Sowing day 100"), QStringLiteral("1996"), QStringLiteral("23.456789"),
          QStringLiteral("1996-09-30"), QStringLiteral("-1250.5")},
         {QStringLiteral("Sowing day 130"), QStringLiteral("1997"),
          QStringLiteral("0.30000000000000004"), QString(), QStringLiteral("12")}});
    report.tables[0].column(QStringLiteral("balance"))->unit = QStringLiteral("$");
    report.tables[0].column(QStringLiteral("balance"))->decimals = 2;
    ReportChart cdf;
    cdf.title = QStringLiteral("Balance exceeded");
    cdf.xTitle = QStringLiteral("Balance ($)");
    cdf.series << ReportSeries{QStringLiteral("Sowing day 100"), {{-10, 0}, {5, 0.5}, {9, 1}}, true}
               << ReportSeries{QStringLiteral("Observed"), {{1, 2}}, false};
    ReportChart bars;
    bars.title = QStringLiteral("Tornado of the NPV");
    bars.kind = ReportChart::Kind::HorizontalBars;
    bars.categories = {QStringLiteral("Yield"), QStringLiteral("Labour")};
    bars.series << ReportSeries{QStringLiteral("Low"), {{0, -5}, {1, -2}}, true};
    report.charts << cdf << bars;
    return report;
}

} // namespace

// Read back by a real spreadsheet reader: numbers are numbers with the
// decimals shown, dates are dates, units stand in the header row, and the
// inputs and notes have their own sheet.
TEST(Workbook, ReadsBackWithTypedValuesUnitsAndCharts) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("analysis.xlsx"));
    WriteWorkbook(path, sampleReport());
    const QJsonObject book = readBack(path);
    ASSERT_TRUE(book.contains(QStringLiteral("Inputs")));
    const QJsonObject inputs = book[QStringLiteral("Inputs")][QStringLiteral("cells")].toObject();
    EXPECT_EQ(inputs[QStringLiteral("A1")][1].toString(),
              QStringLiteral("Seasonal analysis: dry years"));
    EXPECT_EQ(inputs[QStringLiteral("B2")][0].toString(), QStringLiteral("datetime"));
    EXPECT_EQ(inputs[QStringLiteral("B2")][1].toString(), QStringLiteral("2026-12-13T10:30:00"));
    EXPECT_EQ(inputs[QStringLiteral("A5")][1].toString(), QStringLiteral("Experiment"));
    EXPECT_EQ(inputs[QStringLiteral("B6")][0].toString(), QStringLiteral("int"));
    EXPECT_EQ(inputs[QStringLiteral("A9")][1].toString(),
              QStringLiteral("Balance: revenue less process costs."));

    const QJsonObject seasons = book[QStringLiteral("Seasons")][QStringLiteral("cells")].toObject();
    const struct {
        const char *cell;
        const char *type;
        QVariant value;
        const char *format;
    } cells[] = {
        {"C1", "str", QStringLiteral("biomass (t/ha)"), "General"},
        {"E1", "str", QStringLiteral("balance ($)"), "General"},
        {"A2", "str", QStringLiteral("Sowing day 100"), "General"},
        {"B2", "int", 1996, "0"},
        {"C2", "float", 23.456789, "0.00000"},
        {"D2", "datetime", QStringLiteral("1996-09-30T00:00:00"), "yyyy-mm-dd"},
        {"E2", "float", -1250.5, "0.00"},
        // Stored to the 16 digits a spreadsheet keeps.
        {"C3", "float", 0.3, "0.00000"},
        {"E3", "int", 12, "0.00"},
    };
    for (const auto &c : cells) {
        SCOPED_TRACE(c.cell);
        const QJsonArray got = seasons[QString::fromLatin1(c.cell)].toArray();
        ASSERT_EQ(got.size(), 3);
        EXPECT_EQ(got[0].toString(), QString::fromLatin1(c.type));
        EXPECT_EQ(got[1].toVariant(), c.value);
        EXPECT_EQ(got[2].toString(), QString::fromLatin1(c.format));
    }
    EXPECT_FALSE(seasons.contains(QStringLiteral("D3"))); // an empty cell stays empty

    const QJsonArray lines =
        book[QStringLiteral("Balance exceeded chart")][QStringLiteral("charts")].toArray();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0][0].toString(), QStringLiteral("ScatterChart"));
    EXPECT_EQ(lines[0][1].toInt(), 2);
    const QJsonArray tornado =
        book[QStringLiteral("Tornado of the NPV chart")][QStringLiteral("charts")].toArray();
    ASSERT_EQ(tornado.size(), 1);
    EXPECT_EQ(tornado[0][0].toString(), QStringLiteral("BarChart"));
}

// Sheet names are what Excel accepts: no []:*?/\, at most 31 characters, unique.
TEST(Workbook, SheetNamesAreMadeAcceptable) {
    Report report;
    report.title = QStringLiteral("t");
    const QString longName = QStringLiteral("Costs [per ha] / season: a very long title indeed");
    report.tables << ReportTable{longName, {{QStringLiteral("a")}}, {}}
                  << ReportTable{longName, {{QStringLiteral("a")}}, {}};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("names.xlsx"));
    WriteWorkbook(path, report);
    const QStringList sheets = readBack(path).keys();
    ASSERT_EQ(sheets.size(), 3) << sheets.join(',').toStdString();
    for (const QString &name : sheets) {
        EXPECT_LE(name.size(), 31);
        EXPECT_FALSE(name.contains(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\]"))));
    }
}

// A folder that cannot be written leaves no file and the message names it.
// (A file stands where the folder should be: refused to root as well.)
TEST(Workbook, AnUnwritableFolderLeavesNoFileAndNamesIt) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("notafolder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = blocker.fileName() + QStringLiteral("/out.xlsx");
    try {
        WriteWorkbook(path, sampleReport());
        ADD_FAILURE() << "written";
    } catch (const UserError &e) {
        EXPECT_TRUE(e.text().contains(path)) << e.text().toStdString();
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{QStringLiteral("notafolder")});
}
