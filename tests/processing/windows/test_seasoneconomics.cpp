// The season economics window: reached from the calculation window and the
// menu, every cost item shown with a tick, the two balances, the indicators,
// a season without area, and the export.
#include "calc_fixture.h"
#include "processing/calculationvalues.h"
#include "support/chartaxes.h"

#include "base/windows/reportexport.h"
#include "base/windows/savefile.h"
#include "processing/economics.h"

#include <QComboBox>
#include <QSpinBox>

#include <QAction>
#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace zarn;
using namespace zarn::test;

namespace {

const QString kEcon = QStringLiteral("zarnSeasonEconomicsForm");
const QString kCalc = QStringLiteral("zarnCalculationForm");

class SeasonEconomics : public CalcTest {
protected:
    void SetUp() override {
        CalcTest::SetUp();
        // The calculation window's worked example: 11.5 t/ha on 73 ha.
        writeOut1("1150");
        exec("UPDATE Variety SET MoisturePercent = 68 WHERE VarietyName = 'Amberstalk'");
        processing::calculationValues().updateMill(
            [&](processing::MillFigures &v) { v.steamBagasseRatio = 2; });
    }
    static QWidget *window() { return WindowRegistry::find(kEcon); }
    static QAbstractItemModel *items() {
        return window()->findChild<QTableView *>("zarnSeasonEconomicsItems")->model();
    }
    static QTableWidget *indicators() {
        return window()->findChild<QTableWidget *>("zarnSeasonEconomicsIndicators");
    }
    // The value shown beside an indicator whose caption starts with `caption`.
    static QString indicator(const QString &caption) {
        const QTableWidget *t = indicators();
        for (int r = 0; r < t->rowCount(); ++r)
            if (t->item(r, 0)->text().startsWith(caption))
                return t->item(r, 1)->text();
        return "<no " + caption + ">";
    }
    static QStringList indicatorTexts() {
        QStringList texts;
        const QTableWidget *t = indicators();
        for (int r = 0; r < t->rowCount(); ++r)
            texts << t->item(r, 1)->text();
        return texts;
    }
    // The row of an item of the table, -1 when there is none.
    static int row(const QString &item) {
        const QAbstractItemModel *m = items();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 1).data().toString() == item)
                return r;
        return -1;
    }
    static Qt::CheckState tick(int r) {
        return static_cast<Qt::CheckState>(items()->index(r, 0).data(Qt::CheckStateRole).toInt());
    }
    static void typeInto(const char *field, const QString &value) {
        auto *f = window()->findChild<QLineEdit *>(field);
        f->setText(value);
        emit f->textEdited(value);
    }
};

TEST_F(SeasonEconomics, ReachedFromTheCalculationWindowAndTheMenu) {
    open(kCalc);
    const QString balance = text(kCalc, "zarnCalcBalanceLbl");
    press(kCalc, "zarnCalcSeasonEconomicsButton");
    ASSERT_TRUE(isOpen(kEcon));
    EXPECT_EQ(window()->windowTitle(), "Season Economics");
    // Every item of calculation 1, each ticked, in the table.
    EXPECT_GT(items()->rowCount(), 14 + 3 + 11);
    for (const char *item : {"Harvest", "Land Rent", "Capital: Disc Plough (Equipment)",
                             "Maintenance: HP Boiler 22 t/h 25 bar", "Revenue: ethanol"}) {
        const int r = row(item);
        ASSERT_GE(r, 0) << item;
        EXPECT_EQ(tick(r), Qt::Checked);
    }
    // The calculation window's balance, as that window has it, beside the full cost.
    EXPECT_EQ(text(kEcon, "zarnSeasonEconomicsCalcBalance"), "$ 145926.50");
    EXPECT_EQ(text(kCalc, "zarnCalcBalanceLbl"), balance) << "opening it changes nothing there";
    EXPECT_NE(indicator("Cost per litre"), "\u2014");
    EXPECT_EQ(indicator("Joint costs allocated by energy content").left(8), "ethanol ");
    WindowRegistry::closeAll();
    flush();

    open("ZARNMainProcessingMenuForm");
    WindowRegistry::find("ZARNMainProcessingMenuForm")
        ->findChild<QAction *>("mnuSeasonEconomics")
        ->trigger();
    flush();
    EXPECT_TRUE(isOpen(kEcon));
    EXPECT_EQ(text(kEcon, "zarnSeasonEconomicsArea"), "73") << "the default land's area";
    EXPECT_TRUE(messages->shown().empty());
}

TEST_F(SeasonEconomics, UntickingARowTakesItOutOfEveryFigure) {
    open(kEcon);
    const double cost = indicator("Full cost").toDouble();
    const double npv = indicator("NPV").toDouble();
    const int rent = row("Land Rent");
    ASSERT_GE(rent, 0);
    ASSERT_TRUE(items()->setData(items()->index(rent, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(tick(rent), Qt::Unchecked);
    EXPECT_NEAR(indicator("Full cost").toDouble(), cost - 13140, 0.01);
    EXPECT_GT(indicator("NPV").toDouble(), npv);
    // A new yield reprices the season and keeps the tick.
    typeInto("zarnSeasonEconomicsYield", "23");
    EXPECT_EQ(tick(rent), Qt::Unchecked);
    EXPECT_GT(items()->index(row("Revenue: ethanol"), 2).data().toDouble(), 2 * 213630 - 1000);
}

// No land: per-unit costs are "—", never a NaN or an infinity on screen.
TEST_F(SeasonEconomics, ZeroAreaShowsDashes) {
    open(kEcon);
    typeInto("zarnSeasonEconomicsArea", "0");
    for (const char *perUnit :
         {"Cost per tonne", "Cost per litre", "Cost per MWh", "Full-cost margin per hectare"})
        EXPECT_EQ(indicator(perUnit), "\u2014") << perUnit;
    for (const QString &shown : indicatorTexts())
        EXPECT_FALSE(shown.contains("nan", Qt::CaseInsensitive) ||
                     shown.contains("inf", Qt::CaseInsensitive))
            << shown.toStdString();
    const QChart *chart = window()->findChild<QChartView *>("zarnSeasonEconomicsTornado")->chart();
    const auto *factors = qobject_cast<QBarCategoryAxis *>(chart->axes(Qt::Vertical).value(0));
    ASSERT_NE(factors, nullptr);
    EXPECT_EQ(factors->count(), 6);
    EXPECT_EQ(valuesOutsideAxes(chart), QStringList());
}

TEST_F(SeasonEconomics, ExportWritesTheItemsAndIndicators) {
    open(kEcon);
    QTemporaryDir dir;
    const QString path = dir.filePath("season.csv");
    const SaveFileChooser previous = setSaveFileChooser(
        [&](QWidget *, const QString &, const QString &, const QString &) { return path; });
    press(kEcon, "zarnSeasonEconomicsExportButton");
    setSaveFileChooser(previous);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0], "Section,Item,Included,Quantity,Unit,Rate,Rate unit,Amount ($),Driver,"
                        "How the rate was worked out");
    EXPECT_TRUE(lines.contains("Cost,Land Rent,yes,73,ha,180,$/ha,13140,ha,recorded cost per ha"));
    EXPECT_EQ(lines
                  .filter(QRegularExpression(
                      "^Revenue,Revenue: electricity,yes,794000,kWh,0.08,\\$/kWh,63520,"))
                  .size(),
              1);
    EXPECT_EQ(lines.size(), 1 + items()->rowCount() + 17);
    // Every balance says what it includes, as on screen.
    EXPECT_EQ(lines
                  .filter(QRegularExpression("^Indicator,Full-cost margin \\(revenue less the "
                                             "full cost\\),,-?[0-9]"))
                  .size(),
              1);
    EXPECT_EQ(lines
                  .filter(QRegularExpression("^Indicator,Process balance \\(labour and energy "
                                             "of the calculation only\\),,145926.5,"))
                  .size(),
              1);
    EXPECT_EQ(lines
                  .filter(QRegularExpression(
                      "^Indicator,Simple payback \\(cumulative cash non-negative for good\\),"))
                  .size(),
              1);
    EXPECT_TRUE(messages->shown().empty());
}

// Prices, irrigation and the horizon are set where the costs are shown and
// kept in the reference database (its table made on first use) from one
// opening to the next; "Reference prices" puts the reference data back.
TEST_F(SeasonEconomics, PricesAreKeptAndReferencePricesPutBack) {
    const QString db = bundle->file("Sorghum.mdb");
    EXPECT_FALSE(db::Database::open(db).hasTable("EconomicsScenario"));
    open(kEcon);
    typeInto("zarnSeasonEconomicsIrrigation", "300");
    typeInto("zarnSeasonEconomicsWaterPrice", "0.5");
    window()->findChild<QSpinBox *>("zarnSeasonEconomicsSeasons")->setValue(20);
    // 300 mm on 73 ha at 0.5 a mm.ha.
    EXPECT_NEAR(items()->index(row("Irrigation water"), 6).data().toDouble(), 300 * 73 * 0.5, 0.01);
    EXPECT_EQ(control<QComboBox>(kEcon, "zarnSeasonEconomicsScenario")->currentText(), "My prices");
    WindowRegistry::closeAll();
    flush();

    open(kEcon);
    EXPECT_EQ(text(kEcon, "zarnSeasonEconomicsWaterPrice"), "0.5");
    EXPECT_EQ(text(kEcon, "zarnSeasonEconomicsIrrigation"), "300");
    EXPECT_EQ(window()->findChild<QSpinBox *>("zarnSeasonEconomicsSeasons")->value(), 20);
    EXPECT_TRUE(indicator("NPV over 20 seasons").size() > 0);
    press(kEcon, "zarnSeasonEconomicsReferencePricesButton");
    EXPECT_EQ(text(kEcon, "zarnSeasonEconomicsWaterPrice"), "0.3");
    EXPECT_EQ(text(kEcon, "zarnSeasonEconomicsEthanolPrice"), "0.55");
    EXPECT_EQ(control<QComboBox>(kEcon, "zarnSeasonEconomicsScenario")->currentText(),
              "Reference prices");
    WindowRegistry::closeAll(); // kept at the latest when the window closes
    flush();
    const auto kept = processing::LoadEconomicsSettings(db::Database::open(db));
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->prices.name, "Reference prices");
    EXPECT_EQ(kept->prices.waterPrice, 0.3);
    EXPECT_EQ(kept->season.irrigationMm, 300);
    EXPECT_TRUE(messages->shown().empty());
}

// A typed price or quantity that is not wholly a number is named and
// refused: the figures stay, nothing is stored.
TEST_F(SeasonEconomics, BadInputIsNamedAndNothingIsStored) {
    const QString db = bundle->file("Sorghum.mdb");
    open(kEcon);
    const QString cost = indicator("Full cost");
    const struct {
        const char *field, *text, *named;
    } cases[] = {
        {"zarnSeasonEconomicsWaterPrice", "abc", "Water price is not a number"},
        {"zarnSeasonEconomicsWaterPrice", "0.5x", "Water price is not a number"},
        {"zarnSeasonEconomicsNitrogenPrice", "-1", "Nitrogen price cannot be negative"},
        {"zarnSeasonEconomicsYield", "", "Yield is blank"},
        {"zarnSeasonEconomicsIrrigation", "nan", "Irrigation is not a number"},
        {"zarnSeasonEconomicsHaul", "inf", "Haul distance is not a number"},
        {"zarnSeasonEconomicsYield", "1e308", "Yield is out of range"},
        {"zarnSeasonEconomicsArea", "1e308", "Land area is out of range"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QString before = text(kEcon, c.field);
        typeInto(c.field, c.text);
        EXPECT_TRUE(text(kEcon, "zarnSeasonEconomicsStatus").startsWith(c.named))
            << text(kEcon, "zarnSeasonEconomicsStatus").toStdString();
        EXPECT_EQ(indicator("Full cost"), cost);
        typeInto(c.field, before);
    }
    EXPECT_EQ(text(kEcon, "zarnSeasonEconomicsStatus"), "");
    WindowRegistry::closeAll();
    flush();
    // A window closed on a bad value keeps what was last good.
    open(kEcon);
    typeInto("zarnSeasonEconomicsWaterPrice", "0.7");
    typeInto("zarnSeasonEconomicsNitrogenPrice", "abc");
    WindowRegistry::closeAll();
    flush();
    const auto kept = processing::LoadEconomicsSettings(db::Database::open(db));
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->prices.waterPrice, 0.3);
    EXPECT_EQ(kept->prices.nitrogenPrice, 1.1);
    EXPECT_TRUE(messages->shown().empty());
}

// The workbook and the printed report carry the same items with their units,
// the inputs and what the balances include; the CSV comes in the separator
// and decimal mark last chosen. Names given without an extension get it.
TEST_F(SeasonEconomics, ExcelPdfAndEuropeanCsvCarryTheItems) {
    open(kEcon);
    QTemporaryDir dir;
    QString answer;
    const SaveFileChooser previous = setSaveFileChooser(
        [&](QWidget *, const QString &, const QString &, const QString &) { return answer; });
    answer = dir.filePath("season");
    press(kEcon, "zarnSeasonEconomicsExportExcelButton");
    answer = dir.filePath("season-report");
    press(kEcon, "zarnSeasonEconomicsPdfReportButton");
    rememberCsvExportConvention({QLatin1Char(';'), QLatin1Char(',')});
    answer = dir.filePath("season-eu");
    press(kEcon, "zarnSeasonEconomicsExportButton");
    rememberCsvExportConvention(CsvConvention());
    setSaveFileChooser(previous);
    EXPECT_TRUE(messages->shown().empty());

    const QJsonObject book = workbookAsRead(dir.filePath("season.xlsx"));
    ASSERT_FALSE(book.contains("error")) << book["error"].toString().toStdString();
    const QJsonObject cells = book["Items and indicators"]["cells"].toObject();
    EXPECT_EQ(cells["H1"][1].toString(), "Amount ($)");
    int landRent = 0;
    for (int r = 2; r < 200 && !landRent; ++r)
        if (cells[QString("B%1").arg(r)][1].toString() == "Land Rent")
            landRent = r;
    ASSERT_GT(landRent, 0);
    const auto cell = [&](char column) { return cells[QString("%1%2").arg(column).arg(landRent)]; };
    EXPECT_EQ(cell('D')[1].toDouble(), 73);
    EXPECT_EQ(cell('F')[1].toDouble(), 180);
    EXPECT_EQ(cell('H')[1].toDouble(), 13140);
    EXPECT_EQ(cell('H')[2].toString(), "0.00");
    EXPECT_EQ(cell('E')[1].toString(), "ha");
    const QJsonObject inputs = book["Inputs"]["cells"].toObject();
    EXPECT_TRUE(QJsonDocument(inputs).toJson().contains("Horizon (seasons)"));
    bool tornado = false;
    for (const QString &sheet : book.keys())
        tornado =
            tornado || (sheet.endsWith(" chart") && book[sheet]["charts"][0][0] == "BarChart");
    EXPECT_TRUE(tornado) << book.keys().join(", ").toStdString();

    const QString pdf = pdfAsText(dir.filePath("season-report.pdf"));
    for (const char *part : {"Season economics", "Land Rent", "13140.00", "Horizon (seasons)",
                             "Full cost: every ticked cost row", "Page 1 of"})
        EXPECT_TRUE(pdf.contains(part)) << part;

    QFile eu(dir.filePath("season-eu.csv"));
    ASSERT_TRUE(eu.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(eu.readAll()).split("\r\n");
    EXPECT_EQ(lines[0], "Section;Item;Included;Quantity;Unit;Rate;Rate unit;Amount ($);Driver;"
                        "How the rate was worked out");
    EXPECT_TRUE(lines.contains("Cost;Land Rent;yes;73;ha;180;$/ha;13140;ha;recorded cost per ha"));
    EXPECT_EQ(lines
                  .filter(QRegularExpression(
                      "^Revenue;Revenue: electricity;yes;794000;kWh;0,08;\\$/kWh;63520;"))
                  .size(),
              1);
}

} // namespace
