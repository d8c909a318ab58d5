// The calculation window: the load, the land-area recalculation, revenue and
// balance, the error trap, and the small windows reached from it.
#include "calc_fixture.h"
#include "processing/calculationvalues.h"

#include "base/messages.h"
#include "base/windows/savefile.h"
#include "processing/calculation.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace zarn;
using namespace zarn::test;

namespace {

const QString kCalc = QStringLiteral("zarnCalculationForm");

class Calculation : public CalcTest {
protected:
    // The worked example: 11.5 t/ha, 14 % sugar, 13 % fibre, 68 % moisture,
    // the default plot of 73 ha, a steam-to-bagasse ratio of 2.
    void example() {
        writeOut1("1150");
        exec("UPDATE Variety SET MoisturePercent = 68 WHERE VarietyName = 'Amberstalk'");
        processing::calculationValues().updateMill(
            [&](processing::MillFigures &v) { v.steamBagasseRatio = 2; });
    }
    static QLineEdit *land() { return control<QLineEdit>(kCalc, "zarnCalcLandUsed"); }
    // Replaces the land text keystroke by keystroke.
    static void type(const QString &keys) {
        land()->selectAll();
        QTest::keyClicks(land(), keys);
    }
    static void clearLand() {
        land()->selectAll();
        QTest::keyClick(land(), Qt::Key_Backspace);
    }
};

TEST_F(Calculation, LoadShowsMillProductsRevenueAndBalance) {
    example();
    open(kCalc);
    EXPECT_TRUE(messages->shown().empty());
    const std::pair<const char *, const char *> expected[] = {
        {"zarnCalcYieldTonnes", "11.5"},
        {"zarnCalcLandUsed", "73"},
        {"zarnCalcAreaPlantedLabel", "Area: Home Farm North"},
        {"zarnCalcLandYield", "839"},
        {"zarnCalcTotBag", "681"},
        {"zarnCalcEtOH", "213630"},
        {"zarnCalcElectricity", "2860"},
        {"zarnCalcMWatt", "794"},
        {"zarnCalcOutElecSteam", "5432"},
        {"zarnCalcOutElecBagasse", "681"},
        {"zarnCalcEtOHSteam", "865"},
        {"zarnCalcOutEtOHBagasse", "409"},
        // The Four-Roller Mill Tandem crushes 100 t/h.
        {"zarnCalcCrushRate", "100"},
        // Every requirement per hour: 33 t of HP steam burn 15.6 t of bagasse.
        {"zarnCalcHPSteam", "33"},
        {"zarnCalcBagasse", "15.6"},
        {"zarnCalcBagasseGJ", "109.3"},
        {"zarnCalcHeadType", "Ethanol"},
        // Harvest 3 + mill 24 people; the process costs of calculation 1.
        {"zarnCalcManpower", "27"},
        {"zarnCalcManpowerCost", "$  21480"},
        {"zarnCalcEnergy", "$  13610"},
        // 0.55 a litre, 0.08 a kWh.
        {"zarnCalcEtOHVal", "$ 117497"},
        {"zarnCalcElecVal", "$ 63520"},
        {"zarnCalcGrossRevLbl", "$ 181017"},
        {"zarnCalcBalanceLbl", "$ 145927"},
    };
    for (const auto &[name, value] : expected)
        EXPECT_EQ(text(kCalc, name), value) << name;
    EXPECT_DOUBLE_EQ(processing::calculationValues().mill().dailyHPSteam, 264);
    EXPECT_DOUBLE_EQ(shared().gMoistBagasseEnergy, 7);
    EXPECT_EQ(processing::calculationValues().mill().moisturePercent, 68);
    EXPECT_EQ(control<QWidget>(kCalc, "zarnCalcSave"), nullptr) << "a button without action";
}

TEST_F(Calculation, BagasseEnergyOfTheDefaultsScalesOnlyTheElectricity) {
    example();
    shared().gMoistBagasseEnergy = 8;
    open(kCalc);
    EXPECT_EQ(text(kCalc, "zarnCalcElectricity"), "3268");
    EXPECT_EQ(text(kCalc, "zarnCalcMWatt"), "908"); // exact, not 907
    EXPECT_EQ(text(kCalc, "zarnCalcOutElecSteam"), "6208");
    EXPECT_EQ(text(kCalc, "zarnCalcEtOH"), "213630");
    EXPECT_EQ(text(kCalc, "zarnCalcBagasseGJ"), "109.3");
}

TEST_F(Calculation, YieldIsReadFromColumnsAfterTheMaturityLabel) {
    writeOut1("12340");
    open(kCalc);
    EXPECT_EQ(text(kCalc, "zarnCalcYieldTonnes"), "123.4");
    EXPECT_DOUBLE_EQ(processing::calculationValues().yield().ceres, 12340);
}

TEST_F(Calculation, LandAreaTypedKeystrokeByKeystroke) {
    example();
    processing::calculationValues().updateCostTotals(
        [&](processing::CostTotalFigures &v) { v.labour = 100; });
    processing::calculationValues().updateCostTotals(
        [&](processing::CostTotalFigures &v) { v.energy = 50; });
    processing::calculationValues().updateCostTotals([&](processing::CostTotalFigures &v) {
        v.calculation = shared().gCalculationsStored;
    }); // totals already worked out
    open(kCalc);

    clearLand();
    EXPECT_EQ(land()->text(), "0");
    for (const char *f : {"zarnCalcLandYield", "zarnCalcEtOH", "zarnCalcMWatt", "zarnCalcTotBag"})
        EXPECT_EQ(text(kCalc, f), "0") << f;
    EXPECT_EQ(text(kCalc, "zarnCalcEtOHVal"), "$ ");
    EXPECT_EQ(text(kCalc, "zarnCalcGrossRevLbl"), "$ ");
    EXPECT_EQ(text(kCalc, "zarnCalcBalanceLbl"), "$ -150");

    type("0.5"); // "0." stays as typed: half a hectare, not five
    EXPECT_EQ(land()->text(), "0.5");
    EXPECT_EQ(text(kCalc, "zarnCalcLandYield"), "5");

    type("h"); // no number at all
    EXPECT_EQ(land()->text(), "0");

    type("7");
    EXPECT_EQ(text(kCalc, "zarnCalcLandYield"), "80");
    QTest::keyClicks(land(), "3");
    EXPECT_EQ(land()->text(), "73");
    EXPECT_EQ(text(kCalc, "zarnCalcLandYield"), "839");
    EXPECT_EQ(text(kCalc, "zarnCalcBalanceLbl"), "$ 180867");
    EXPECT_TRUE(messages->shown().empty());
}

// The yield field shows one decimal whatever the yield; the value read stays.
TEST_F(Calculation, YieldShowsOneDecimalAlways) {
    for (const auto &[digits, shown] : {std::pair{"296", "3.0"}, {"0", "0.0"}, {"1150", "11.5"}}) {
        SCOPED_TRACE(digits);
        writeOut1(digits);
        open(kCalc);
        EXPECT_EQ(text(kCalc, "zarnCalcYieldTonnes"), shown);
        EXPECT_DOUBLE_EQ(processing::calculationValues().yield().perHectare,
                         QString(digits).toDouble() / 100);
        WindowRegistry::closeAll();
        flush();
    }
}

// The balance holds the process costs of the current calculation whether or
// not the economics window was opened; a new calculation brings its own.
TEST_F(Calculation, BalanceIsTheSameWithOrWithoutTheEconomicsWindow) {
    example();
    open(kCalc);
    const QString balance = text(kCalc, "zarnCalcBalanceLbl");
    EXPECT_EQ(balance, "$ 145927");

    // Opened and confirmed without "Calculate Total Process Costs".
    press(kCalc, "zarnCalcValueButton");
    press("zarnCalcValues", "zarnCalcValuesOKButton");
    ASSERT_TRUE(isOpen(kCalc));
    EXPECT_EQ(text(kCalc, "zarnCalcBalanceLbl"), balance);
    EXPECT_EQ(text(kCalc, "zarnCalcEnergy"), "$  13610");
    EXPECT_EQ(text(kCalc, "zarnCalcManpowerCost"), "$  21480");

    // A new calculation, all steps at 0: its own totals, not the last ones.
    WindowRegistry::closeAll();
    flush();
    open("zarnCalcValues");
    press("zarnCalcValues", "zarnCalcValuesCreateCalculationButton");
    press("zarnCalcValues", "zarnCalcValuesCancelButton");
    open(kCalc);
    EXPECT_EQ(text(kCalc, "zarnCalcBalanceLbl"), text(kCalc, "zarnCalcGrossRevLbl"));
    EXPECT_EQ(text(kCalc, "zarnCalcEnergy"), "$  0");
    EXPECT_TRUE(messages->shown().empty());
}

// "Export CSV..." writes every value shown with its caption and unit; a
// cancelled choice writes nothing.
TEST_F(Calculation, ExportWritesEveryValueShownWithCaptionAndUnit) {
    example();
    open(kCalc);
    QTemporaryDir dir;
    QString chosen;
    const SaveFileChooser previous = setSaveFileChooser(
        [&](QWidget *, const QString &, const QString &, const QString &) { return chosen; });
    press(kCalc, "zarnCalcExportCSVButton"); // cancelled
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    chosen = dir.filePath("calc.csv");
    press(kCalc, "zarnCalcExportCSVButton");
    setSaveFileChooser(previous);
    QFile f(chosen);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 25);
    EXPECT_EQ(lines[0], "Frame,Caption,Value,Unit");
    for (const char *row : {",Calculation Constraint,Ethanol,", ",Area,Home Farm North,",
                            ",Ceres Yield (Total Above Ground Biomass),11.5,odt/ha",
                            ",Energy,13610,$", ",Ethanol Total,213630,litres",
                            ",Electricity Total,794,MWh", "Requirements,Bagasse,15.6,t/h",
                            "Requirements,Bagasse energy,109.3,GJ/h", "Output,Total bagasse,681,t",
                            "Revenue,Gross Revenue,181017,$", "Revenue,Balance,145927,$"})
        EXPECT_TRUE(lines.contains(row)) << row;
    EXPECT_TRUE(messages->shown().empty());
}

// A click in the land field puts the per-hectare ethanol estimate where the
// total was; the export still writes the total the revenue was computed from.
TEST_F(Calculation, ExportWritesTheComputedValuesNotTheTextShown) {
    example();
    open(kCalc);
    QFocusEvent click(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(land(), &click);
    ASSERT_EQ(text(kCalc, "zarnCalcEtOH"), "966") << "14 % of 11.5 t x 600";
    QTemporaryDir dir;
    const QString chosen = dir.filePath("calc.csv");
    const SaveFileChooser previous = setSaveFileChooser(
        [&](QWidget *, const QString &, const QString &, const QString &) { return chosen; });
    press(kCalc, "zarnCalcExportCSVButton");
    setSaveFileChooser(previous);
    QFile f(chosen);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains(",Ethanol Total,213630,litres"));
    EXPECT_FALSE(lines.contains(",Ethanol Total,966,litres"));
    EXPECT_TRUE(lines.contains("Revenue,Ethanol,117497,$"));
    EXPECT_TRUE(lines.contains(",Land Area Planted,73,ha"));
}

// "Export Excel..." and "PDF Report..." beside it carry the same values, each
// number with the decimals it is shown with, and the choices they came from.
TEST_F(Calculation, ExcelAndPdfCarryTheValuesShown) {
    example();
    open(kCalc);
    QTemporaryDir dir;
    QString chosen = dir.filePath("calc");
    const SaveFileChooser previous = setSaveFileChooser(
        [&](QWidget *, const QString &, const QString &, const QString &) { return chosen; });
    press(kCalc, "zarnCalcExportExcelButton");
    chosen = dir.filePath("calc-report");
    press(kCalc, "zarnCalcPdfReportButton");
    setSaveFileChooser(previous);
    EXPECT_TRUE(messages->shown().empty());

    const QJsonObject book = workbookAsRead(dir.filePath("calc.xlsx"));
    ASSERT_FALSE(book.contains("error")) << book["error"].toString().toStdString();
    const QJsonObject cells = book["Calculation"]["cells"].toObject();
    const auto rowOf = [&](const QString &caption) {
        for (int r = 2; r < 60; ++r)
            if (cells[QString("B%1").arg(r)][1].toString() == caption)
                return r;
        return 0;
    };
    const struct {
        const char *caption;
        double value;
        const char *format;
    } values[] = {
        {"Bagasse energy", 109.3, "0.0"}, {"Ethanol Total", 213630, "0"}, {"Balance", 145927, "0"}};
    for (const auto &v : values) {
        SCOPED_TRACE(v.caption);
        const int r = rowOf(v.caption);
        ASSERT_GT(r, 0);
        EXPECT_EQ(cells[QString("C%1").arg(r)][1].toDouble(), v.value);
        EXPECT_EQ(cells[QString("C%1").arg(r)][2].toString(), v.format);
    }
    EXPECT_TRUE(QJsonDocument(book["Inputs"].toObject()).toJson().contains("Crushing method"));

    const QString pdf = pdfAsText(dir.filePath("calc-report.pdf"));
    for (const char *part : {"Calculation", "Bagasse energy", "109.3", "145927",
                             "Balance: the gross revenue", "Page 1 of"})
        EXPECT_TRUE(pdf.contains(part)) << part;
}

TEST_F(Calculation, ConstraintPanelNamesTheConstraint) {
    writeOut1("1150");
    for (const auto &[code, caption] : {std::pair{"LAND", "Land"},
                                        {"ETOH", "Ethanol"},
                                        {"ELEC", "Electricity"},
                                        {"TOTAL", "Total Energy"},
                                        {"WATER", ""},
                                        {"", ""}}) {
        shared().gSystemConstraint = code;
        open(kCalc);
        EXPECT_EQ(text(kCalc, "zarnCalcHeadType"), caption) << code;
        WindowRegistry::closeAll();
        flush();
    }
}

TEST_F(Calculation, WithoutElectricityPriceOnlyEthanolEarns) {
    example();
    exec("DELETE FROM Energy WHERE Description = 'Electricity'");
    open(kCalc);
    EXPECT_EQ(text(kCalc, "zarnCalcElecVal"), "$ ");
    EXPECT_EQ(text(kCalc, "zarnCalcGrossRevLbl"), "$ 117497");
}

TEST_F(Calculation, WithoutModelOutputTheUserIsSentToTheCropModels) {
    open(kCalc);
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown()[0].text, processing::kNoYieldDataText);
    EXPECT_EQ(messages->shown()[0].title, "Error");
    QWidget *main = WindowRegistry::find("ZARNMainProcessingMenuForm");
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(main->findChild<QWidget *>("CERESFrame")->isVisibleTo(main));
    EXPECT_FALSE(main->findChild<QWidget *>("ZARNFrame")->isVisibleTo(main));
    EXPECT_FALSE(main->findChild<QWidget *>("ResourcesFrame")->isVisibleTo(main));
    EXPECT_TRUE(isOpen(kCalc)); // stays open with what it had
}

TEST_F(Calculation, OtherFailuresNameTheirTableNotTheCropModel) {
    writeOut1("1150");
    exec("DELETE FROM SteamConfiguration WHERE rowid > 5");
    open(kCalc);
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_TRUE(messages->shown()[0].text.contains("SteamConfiguration"));
    EXPECT_EQ(WindowRegistry::find("ZARNMainProcessingMenuForm"), nullptr);
    // What was worked out before the failure stays.
    EXPECT_EQ(text(kCalc, "zarnCalcCrushRate"), "100");
    EXPECT_EQ(text(kCalc, "zarnCalcLandUsed"), "0");
}

TEST_F(Calculation, FullMoistureVarietyIsNamedAndProducesNothing) {
    writeOut1("1150");
    exec("UPDATE Variety SET MoisturePercent = 100 WHERE VarietyName = 'Amberstalk'");
    open(kCalc);
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_TRUE(messages->shown()[0].text.contains("Amberstalk"));
    EXPECT_EQ(text(kCalc, "zarnCalcLandYield"), "839");
    EXPECT_EQ(text(kCalc, "zarnCalcEtOH"), "0");
    EXPECT_EQ(text(kCalc, "zarnCalcMWatt"), "0");
}

TEST_F(Calculation, LeavingTheLandFieldChecksItButNeverTrapsTheUser) {
    example();
    QWidget *w = open(kCalc);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    auto *exit = control<QAbstractButton>(kCalc, "zarnCalcExit");
    auto *variables = control<QAbstractButton>(kCalc, "ZarnCalcProcessVariablesButton");

    // Entering the field shows the ethanol estimate per hectare.
    land()->setFocus(Qt::TabFocusReason);
    flush();
    EXPECT_EQ(text(kCalc, "zarnCalcEtOH"), "966");

    // A positive area passes.
    variables->setFocus(Qt::TabFocusReason);
    flush();
    EXPECT_TRUE(messages->shown().empty());

    clearLand();
    land()->setFocus(Qt::TabFocusReason);
    variables->setFocus(Qt::TabFocusReason);
    flush();
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown()[0].text, "Land Use must be greater than zero");
    EXPECT_EQ(messages->shown()[0].title, "Land Used ERROR");
    EXPECT_EQ(messages->shown()[0].icon, MsgIcon::Critical);
    EXPECT_EQ(QApplication::focusWidget(), land());

    // With 0 ha, "Cancel" still closes the window without a word.
    messages->clear();
    exit->setFocus(Qt::TabFocusReason);
    flush();
    exit->click();
    flush();
    EXPECT_TRUE(messages->shown().empty());
    EXPECT_FALSE(isOpen(kCalc));
}

TEST_F(Calculation, EconomicsClosesTheWindowAndOpensTheCostWindow) {
    writeOut1("1150");
    open(kCalc);
    land()->setText("0");
    press(kCalc, "zarnCalcValueButton");
    EXPECT_FALSE(isOpen(kCalc));
    EXPECT_TRUE(isOpen("zarnCalcValues"));
    EXPECT_TRUE(messages->shown().empty());
}

TEST_F(Calculation, MillWindowShowsTheDailyBalanceInWholeTonnes) {
    writeOut1("1150");
    open(kCalc);
    press(kCalc, "ZarnCalcProcessVariablesButton");
    press("ZARNCalcProcessVariablesForm", "zarnCalcMillButton");
    const QString mill = "zarnCalcMillProcessForm";
    ASSERT_TRUE(isOpen(mill));
    EXPECT_EQ(WindowRegistry::find(mill)->windowTitle(), "Mill Process Variables");
    // Amberstalk (14 % sugar, 13 % fibre) through 100 t/h for 8 hours.
    for (const auto &[name, value] : {std::pair{"zarnCalcMillType", "Four-Roller Mill Tandem"},
                                      {"zarnCalcMillCrushRate", "100"},
                                      {"zarnCalcMillHPSteamUsed", "264"},
                                      {"zarnCalcMillBagasseReqd", "124"},
                                      {"zarnCalcMillProcessSugarOut", "108"},
                                      {"zarnCalcMillBagasseOut", "208"},
                                      {"zarnCalcMillCoalReqd", ""}})
        EXPECT_EQ(text(mill, name), value) << name;
}

TEST_F(Calculation, ProcessVariablesOpenTheirWindows) {
    open("ZARNCalcProcessVariablesForm");
    for (const auto &[button, window, caption] :
         {std::tuple{"zarnCalcElectricityButton", "zarnCalcElectricityVariablesForm",
                     "ZARN Calculation Electricity Variables"},
          {"zarnCalcProcessEnergyButton", "zarnCalcProcessEnergyVariablesForm",
           "ZARN Calculation Process Energy Variables"},
          {"zarnCalcTransportButton", "zarnCalcTransportVariablesForm",
           "ZARN Calculation Transport Variables"},
          {"zarnCalcLoadLabel", "zarnCalcLoadingVariablesForm",
           "ZARN Calculation Loading Variables"},
          {"zarnCalcHarvestButton", "zarnCalcHarvestVariablesForm",
           "ZARN Calculation Harvest Variables"}}) {
        press("ZARNCalcProcessVariablesForm", button);
        ASSERT_TRUE(isOpen(window)) << window;
        EXPECT_EQ(WindowRegistry::find(window)->windowTitle(), caption);
    }
    EXPECT_TRUE(messages->shown().empty());
}

} // namespace
