#include "processing/windows/zarnCalculationForm.h"
#include "base/paths.h"

#include "base/csvfile.h"
#include "base/messages.h"
#include "base/notifier.h"
#include "base/numbers.h"
#include "base/sharedstate.h"
#include "base/windows/chartexport.h"
#include "base/windows/reportexport.h"
#include "base/windows/routes.h"
#include "base/windows/savefile.h"
#include "base/windows/windowregistry.h"
#include "cropmodel/modeloutput.h"
#include "data/database.h"
#include "processing/calculationvalues.h"
#include "processing/costaccounts.h"
#include "processing/exportreports.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTimer>

#include <cmath>
#include <optional>

namespace zarn {

namespace {

QString databasePath() {
    return referenceDatabase();
}

// The constraint panel's text for a constraint code.
QString constraintText(const QString &code) {
    if (code == QLatin1String("LAND"))
        return QStringLiteral("Land");
    if (code == QLatin1String("ETOH"))
        return QStringLiteral("Ethanol");
    if (code == QLatin1String("ELEC"))
        return QStringLiteral("Electricity");
    if (code == QLatin1String("TOTAL"))
        return QStringLiteral("Total Energy");
    return QString();
}

const Route kRoutes[] = {
    {"zarnCalcSeasonEconomicsButton", "zarnSeasonEconomicsForm"},
};

// What a shown value is, for the export: a number, a money amount (the
// currency symbol in front) or a text.
enum class Shown { Number, Money, Text };

struct ExportedValue {
    const char *frame;
    const char *caption;
    const char *control;
    const char *unit; // "$" stands for the currency
    Shown kind;
};

// Every value the window shows, with its caption and unit, in screen order.
const ExportedValue kExported[] = {
    {"", "Calculation Constraint", "zarnCalcHeadType", "", Shown::Text},
    {"", "Ceres Yield (Total Above Ground Biomass)", "zarnCalcYieldTonnes", "odt/ha",
     Shown::Number},
    {"", "Area", "zarnCalcAreaPlantedLabel", "", Shown::Text},
    {"", "Land Area Planted", "zarnCalcLandUsed", "ha", Shown::Number},
    {"", "Energy", "zarnCalcEnergy", "$", Shown::Money},
    {"", "Manpower", "zarnCalcManpower", "persons", Shown::Number},
    {"", "Manpower cost", "zarnCalcManpowerCost", "$", Shown::Money},
    {"", "Total Yield", "zarnCalcLandYield", "dry tonnes", Shown::Number},
    {"", "Ethanol Total", "zarnCalcEtOH", "litres", Shown::Number},
    {"", "Electricity Total", "zarnCalcElectricity", "GJ", Shown::Number},
    {"", "Electricity Total", "zarnCalcMWatt", "MWh", Shown::Number},
    {"Requirements", "Crush Rate", "zarnCalcCrushRate", "t/h", Shown::Number},
    {"Requirements", "HP Steam", "zarnCalcHPSteam", "t/h", Shown::Number},
    {"Requirements", "Bagasse", "zarnCalcBagasse", "t/h", Shown::Number},
    {"Requirements", "Bagasse energy", "zarnCalcBagasseGJ", "GJ/h", Shown::Number},
    {"Output", "Ethanol: steam used", "zarnCalcEtOHSteam", "t", Shown::Number},
    {"Output", "Ethanol: bagasse used", "zarnCalcOutEtOHBagasse", "t", Shown::Number},
    {"Output", "Electricity: steam used", "zarnCalcOutElecSteam", "t", Shown::Number},
    {"Output", "Electricity: bagasse used", "zarnCalcOutElecBagasse", "t", Shown::Number},
    {"Output", "Total bagasse", "zarnCalcTotBag", "t", Shown::Number},
    {"Revenue", "Ethanol", "zarnCalcEtOHVal", "$", Shown::Money},
    {"Revenue", "Electricity", "zarnCalcElecVal", "$", Shown::Money},
    {"Revenue", "Gross Revenue", "zarnCalcGrossRevLbl", "$", Shown::Money},
    {"Revenue", "Balance", "zarnCalcBalanceLbl", "$", Shown::Money},
};

// A money amount as the revenue panels show it: in whole units.
double wholeMoney(double amount) {
    return std::round(amount);
}

// A figure shown with one decimal.
double oneDecimal(double value) {
    return std::round(value * 10) / 10;
}

} // namespace

zarnCalculationForm::zarnCalculationForm() {
    ui.setupUi(this);
    ui.zarnCalcLandUsed->installEventFilter(this);
    connectRoutes(this, kRoutes);
    // Beside the designed controls: one row more at the foot of the window.
    resize(width(), height() + 45);
    addReportButtons(
        ui.zarnCalcExportCSVButton, QStringLiteral("zarnCalc"),
        {.build =
             [this] {
                 const SharedState &s = shared();
                 return processing::CalculationReport(
                     exportRows(),
                     {qMakePair(QStringLiteral("Calculation"),
                                s.gCalculationsStored ? QString::number(s.gCalculationsStored)
                                                      : QStringLiteral("not stored")),
                      qMakePair(QStringLiteral("Variety"), s.gSorghumVariety),
                      qMakePair(QStringLiteral("Harvest method"), s.gHarvestMethod),
                      qMakePair(QStringLiteral("Loading method"), s.gLoadingMethod),
                      qMakePair(QStringLiteral("Crushing method"), s.gCrushingMethod),
                      qMakePair(QStringLiteral("Energy"), s.gEnergyType),
                      qMakePair(QStringLiteral("Constraint"), s.gSystemConstraint),
                      qMakePair(QStringLiteral("Institute"), s.gInstitute),
                      qMakePair(QStringLiteral("Site"), s.gSite),
                      qMakePair(QStringLiteral("Land"), s.gLandName)},
                     s.gCurrencyType);
             },
         .fileName = QStringLiteral("calculation")},
        ReportButtons::ExcelAndPdf, {QRect(500, 535, 130, 34), QRect(500, 582, 130, 34)});
    // Process-cost totals handed on by the cost-accounting window: the
    // balance is worked out again with them.
    connect(&processing::calculationValues(), &processing::CalculationValues::costTotalsConfirmed,
            this, [this] { load(); });
    publishLand();
}

// Closed, the window no longer holds a land area others may take.
zarnCalculationForm::~zarnCalculationForm() {
    processing::calculationValues().setCalculationLand(std::nullopt);
}

// Other windows (the season economics) take the land area from the owner of
// the calculation's values while this window is open.
void zarnCalculationForm::publishLand() {
    processing::calculationValues().setCalculationLand(LeadingNumber(ui.zarnCalcLandUsed->text()));
}

void zarnCalculationForm::load() {
    const SharedState &s = shared();
    processing::CalculationValues &values = processing::calculationValues();
    values.updateMill([](processing::MillFigures &mill) {
        mill.dailyBagasseOut = 0;
        mill.dailyFibre = 0;
    });

    // The crop model's yield: without OUT1.SG the user is sent to run the model.
    double ceres = 0;
    try {
        ceres = cropmodel::ReadCalculationYield(s.gCeresPath);
    } catch (const UserError &) {
        leadToCropModel();
        return;
    }
    values.updateYield([ceres](processing::YieldFigures &yield) {
        yield.ceres = ceres;
        yield.perHectare = ceres / processing::kYieldScaling;
    });
    const double perHectare = values.yield().perHectare;
    // One decimal always: "3.0" for 2.96, "0.0" for nothing (the value stays as read).
    ui.zarnCalcYieldTonnes->setText(QString::number(perHectare, 'f', 1));
    m_shownNumbers[QStringLiteral("zarnCalcYieldTonnes")] = oneDecimal(perHectare);

    // Every other failure names its file, table or field; the load stops there
    // and the window keeps what it has shown so far.
    guarded([this] { loadSteps(); });
}

void zarnCalculationForm::loadSteps() {
    const SharedState &s = shared();
    processing::CalculationValues &values = processing::calculationValues();
    // The mill's figures are worked out here and handed to the owner at once.
    processing::MillFigures figures = values.mill();
    db::Database db = db::Database::open(databasePath());
    // The revenue steps of the load read their prices through this connection
    // instead of opening one of their own.
    m_loadDatabase = &db;
    const auto forget = qScopeGuard([this] { m_loadDatabase = nullptr; });

    if (const auto c = processing::findCrushing(db, s.gCrushingMethod)) {
        figures.crushRate = c->processRate;
        m_crushing = *c;
    }
    if (const auto h = processing::findHarvest(db, s.gHarvestMethod))
        m_harvest = *h;
    if (const auto v = processing::findVariety(db, s.gSorghumVariety)) {
        const processing::DailyBalance d =
            processing::dailyBalance(figures.crushRate, v->sugarPercent, v->fibrePercent);
        figures.dailySugar = d.sugar;
        figures.dailyFibre = d.fibre;
        figures.fibrePercent = static_cast<std::int16_t>(qRound(v->fibrePercent));
        figures.dailyBagasseOut = d.bagasseOut;
        figures.moisturePercent = static_cast<std::int16_t>(qRound(v->moisturePercent));
        figures.sugarPercent = static_cast<std::int16_t>(qRound(v->sugarPercent));
        if (figures.moisturePercent >= 100)
            showMessage(processing::noFreshWeightText(s.gSorghumVariety, v->moisturePercent),
                        QStringLiteral("Variety Data Error"), MsgIcon::Exclamation);
    }
    const processing::MillRequirements mill = processing::millRequirements(figures.crushRate);
    figures.dailyHPSteam = mill.dailyHPSteam;
    figures.dailySteamBagasse = mill.dailySteamBagasse;
    values.updateMill([&figures](processing::MillFigures &m) { m = figures; });

    setLandText(QStringLiteral("0"));
    // Every panel of "Requirements" is an hourly figure, as its units say; the
    // shared values above stay daily.
    ui.zarnCalcHPSteam->setText(PlainDecimal(mill.hourlyHPSteam));
    ui.zarnCalcBagasseGJ->setText(FormatNumber(mill.hourlyBagasseGJ(), QStringLiteral("####.#")));
    ui.zarnCalcBagasse->setText(FormatNumber(mill.hourlySteamBagasse(), QStringLiteral("####.#")));
    ui.zarnCalcCrushRate->setText(PlainDecimal(figures.crushRate));
    m_shownNumbers[QStringLiteral("zarnCalcHPSteam")] = mill.hourlyHPSteam;
    m_shownNumbers[QStringLiteral("zarnCalcBagasseGJ")] = oneDecimal(mill.hourlyBagasseGJ());
    m_shownNumbers[QStringLiteral("zarnCalcBagasse")] = oneDecimal(mill.hourlySteamBagasse());
    m_shownNumbers[QStringLiteral("zarnCalcCrushRate")] = figures.crushRate;

    if (values.mill().steamBagasseRatio == 0) {
        const double ratio = processing::steamBagasseRatioFromSlots(db);
        values.updateMill([ratio](processing::MillFigures &m) { m.steamBagasseRatio = ratio; });
    }

    // The balance never leaves out the process costs of the current
    // calculation: totals not yet worked out for it are worked out now, by the
    // rule of "Calculate Total Process Costs".
    if (values.costTotals().calculation != s.gCalculationsStored) {
        const processing::CostTotals totals =
            s.gCalculationsStored == 0 ? processing::CostTotals{}
                                       : processing::costTotals(db, s.gCalculationsStored);
        values.updateCostTotals([&](processing::CostTotalFigures &t) {
            t.labour = totals.labour;
            t.energy = totals.energy;
            t.calculation = s.gCalculationsStored;
        });
    }
    const processing::CostTotalFigures &costTotals = values.costTotals();

    if (const auto land = processing::findLand(db, s.gLandName)) {
        setLandText(PlainDecimal(land->area));
        ui.zarnCalcAreaPlantedLabel->setText(QStringLiteral("Area: ") + land->name);
        m_shownTexts[QStringLiteral("zarnCalcAreaPlantedLabel")] = land->name;
    }

    ui.zarnCalcHeadType->setText(constraintText(s.gSystemConstraint));
    m_shownTexts[QStringLiteral("zarnCalcHeadType")] = constraintText(s.gSystemConstraint);
    m_shownNumbers[QStringLiteral("zarnCalcManpower")] =
        m_harvest.personnelRequirements + m_crushing.labourRequirements;
    m_shownNumbers[QStringLiteral("zarnCalcManpowerCost")] = costTotals.labour;
    m_shownNumbers[QStringLiteral("zarnCalcEnergy")] = costTotals.energy;
    ui.zarnCalcManpower->setText(
        QString::number(m_harvest.personnelRequirements + m_crushing.labourRequirements));
    ui.zarnCalcManpowerCost->setText(
        processing::currencyAmountText(s.gCurrencyType, costTotals.labour));
    ui.zarnCalcEnergy->setText(processing::currencyAmountText(s.gCurrencyType, costTotals.energy));
    CalculateRevenue();
}

// Putting a text into the land field runs the recalculation (errors go to
// the caller, which is the load and its error trap).
void zarnCalculationForm::setLandText(const QString &text) {
    {
        const QSignalBlocker block(ui.zarnCalcLandUsed);
        ui.zarnCalcLandUsed->setText(text);
    }
    RecalculateProducts();
}

void zarnCalculationForm::on_zarnCalcLandUsed_textChanged(const QString &) {
    guarded([this] { RecalculateProducts(); });
}

void zarnCalculationForm::RecalculateProducts() {
    SharedState &s = shared();
    if (s.gMoistBagasseEnergy == 0)
        s.gMoistBagasseEnergy = processing::kDefaultMoistBagasseEnergy;

    // Only a text that does not begin like a number becomes "0"; "0." and a
    // lone sign stay as typed so that "0.5" can be entered.
    if (processing::landTextNeedsZero(ui.zarnCalcLandUsed->text())) {
        const QSignalBlocker block(ui.zarnCalcLandUsed);
        ui.zarnCalcLandUsed->setText(QStringLiteral("0"));
    }
    publishLand();

    processing::ProductInputs in;
    const processing::CalculationValues &values = processing::calculationValues();
    in.yieldPerHectare = values.yield().perHectare;
    in.landArea = LeadingNumber(ui.zarnCalcLandUsed->text());
    in.sugarPercent = values.mill().sugarPercent;
    in.fibrePercent = values.mill().fibrePercent;
    in.moisturePercent = values.mill().moisturePercent;
    in.steamBagasseRatio = values.mill().steamBagasseRatio;
    in.moistBagasseEnergy = s.gMoistBagasseEnergy;
    const processing::Products p = processing::products(in);

    ui.zarnCalcLandYield->setText(PlainDecimal(p.landYield));
    ui.zarnCalcTotBag->setText(PlainDecimal(p.bagasse));
    ui.zarnCalcEtOH->setText(PlainDecimal(p.ethanolLitres));
    ui.zarnCalcOutElecSteam->setText(PlainDecimal(p.electricitySteam));
    ui.zarnCalcOutElecBagasse->setText(PlainDecimal(p.electricityBagasse));
    ui.zarnCalcElectricity->setText(PlainDecimal(p.electricityGJ));
    ui.zarnCalcMWatt->setText(PlainDecimal(p.electricityMWh));
    ui.zarnCalcEtOHSteam->setText(PlainDecimal(p.ethanolSteam));
    ui.zarnCalcOutEtOHBagasse->setText(PlainDecimal(p.ethanolBagasse));
    const std::pair<const char *, double> computed[] = {
        {"zarnCalcLandUsed", in.landArea},
        {"zarnCalcLandYield", p.landYield},
        {"zarnCalcTotBag", p.bagasse},
        {"zarnCalcEtOH", p.ethanolLitres},
        {"zarnCalcOutElecSteam", p.electricitySteam},
        {"zarnCalcOutElecBagasse", p.electricityBagasse},
        {"zarnCalcElectricity", p.electricityGJ},
        {"zarnCalcMWatt", p.electricityMWh},
        {"zarnCalcEtOHSteam", p.ethanolSteam},
        {"zarnCalcOutEtOHBagasse", p.ethanolBagasse},
    };
    for (const auto &[control, value] : computed)
        m_shownNumbers[QLatin1String(control)] = value;
    CalculateRevenue();
}

void zarnCalculationForm::CalculateRevenue() {
    SharedState &s = shared();
    m_revenue = processing::Revenue{};
    {
        std::optional<db::Database> own;
        if (!m_loadDatabase)
            own.emplace(db::Database::open(databasePath()));
        const db::Database &db = m_loadDatabase ? *m_loadDatabase : *own;
        if (const auto price = processing::findEnergyCost(db, processing::kEthanolDescription))
            m_ethanolPrice = *price;
        if (const auto price = processing::findEnergyCost(db, processing::kElectricityDescription))
            m_electricityPrice = *price;
    }
    processing::RevenueInputs in;
    in.ethanolPrice = m_ethanolPrice;
    in.electricityPrice = m_electricityPrice;
    in.ethanolLitres = LeadingNumber(ui.zarnCalcEtOH->text());
    in.electricityMWh = LeadingNumber(ui.zarnCalcMWatt->text());
    in.labourCostTotal = processing::calculationValues().costTotals().labour;
    in.energyCostTotal = processing::calculationValues().costTotals().energy;
    m_revenue = processing::revenue(in);
    ui.zarnCalcEtOHVal->setText(processing::moneyText(s.gCurrencyType, m_revenue.ethanol));
    ui.zarnCalcElecVal->setText(processing::moneyText(s.gCurrencyType, m_revenue.electricity));
    ui.zarnCalcGrossRevLbl->setText(processing::moneyText(s.gCurrencyType, m_revenue.gross));
    ui.zarnCalcBalanceLbl->setText(processing::moneyText(s.gCurrencyType, m_revenue.balance));
    const std::pair<const char *, double> computed[] = {
        {"zarnCalcEtOHVal", m_revenue.ethanol},
        {"zarnCalcElecVal", m_revenue.electricity},
        {"zarnCalcGrossRevLbl", m_revenue.gross},
        {"zarnCalcBalanceLbl", m_revenue.balance},
    };
    for (const auto &[control, value] : computed)
        m_shownNumbers[QLatin1String(control)] = wholeMoney(value);
}

bool zarnCalculationForm::eventFilter(QObject *watched, QEvent *event) {
    if (watched == ui.zarnCalcLandUsed &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Switching windows or opening a menu is not leaving or entering the field.
        const bool withinWindow =
            reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        if (event->type() == QEvent::FocusIn && withinWindow) {
            showEthanolPerHectare();
        } else if (event->type() == QEvent::FocusOut && withinWindow) {
            // Leaving for "Cancel" or "Economics" is never held up by the check.
            QWidget *next = QApplication::focusWidget();
            if (next != ui.zarnCalcExit && next != ui.zarnCalcValueButton) {
                QPointer<zarnCalculationForm> self(this);
                QTimer::singleShot(0, this, [self] {
                    if (self)
                        self->checkLandArea();
                });
            }
        }
    }
    return ZarnWindow::eventFilter(watched, event);
}

void zarnCalculationForm::checkLandArea() {
    if (!isVisible())
        return;
    if (LeadingNumber(ui.zarnCalcLandUsed->text()) > 0)
        return;
    showMessage(QStringLiteral("Land Use must be greater than zero"),
                QStringLiteral("Land Used ERROR"), MsgIcon::Critical, MsgButtons::Ok);
    ui.zarnCalcLandUsed->setFocus(Qt::OtherFocusReason);
}

void zarnCalculationForm::showEthanolPerHectare() {
    ui.zarnCalcEtOH->setText(PlainDecimal(
        processing::ethanolPerHectare(processing::calculationValues().mill().sugarPercent,
                                      LeadingNumber(ui.zarnCalcYieldTonnes->text()))));
}

// Shown when the crop model's results cannot be read: the main working window
// with its crop models, so that the user runs the model first.
void zarnCalculationForm::leadToCropModel() {
    showMessage(processing::kNoYieldDataText, QStringLiteral("Error"), MsgIcon::None,
                MsgButtons::Ok);
    if (WindowRegistry::show(QStringLiteral("ZARNMainProcessingMenuForm")))
        emit notifier().cropModelRunNeeded();
}

void zarnCalculationForm::on_zarnCalcValueButton_clicked() {
    close();
    WindowRegistry::show(QStringLiteral("zarnCalcValues"));
}

void zarnCalculationForm::on_ZarnCalcProcessVariablesButton_clicked() {
    WindowRegistry::show(QStringLiteral("ZARNCalcProcessVariablesForm"));
}

QList<QStringList> zarnCalculationForm::exportRows() const {
    const QString currency = shared().gCurrencyType;
    QList<QStringList> rows;
    for (const ExportedValue &v : kExported) {
        const QString control = QLatin1String(v.control);
        QString value;
        if (v.kind == Shown::Text)
            value = m_shownTexts.value(control).trimmed();
        else if (const auto found = m_shownNumbers.constFind(control);
                 found != m_shownNumbers.cend())
            value = csvNumber(*found);
        const QString unit =
            QLatin1String(v.unit) == QLatin1String("$") ? currency : QString::fromUtf8(v.unit);
        rows << QStringList{QString::fromUtf8(v.frame), QString::fromUtf8(v.caption), value, unit};
    }
    return rows;
}

void zarnCalculationForm::on_zarnCalcExportCSVButton_clicked() {
    exportCsvAs(this,
                {QStringLiteral("Frame"), QStringLiteral("Caption"), QStringLiteral("Value"),
                 QStringLiteral("Unit")},
                exportRows(), shared().gSystemPath + QStringLiteral("calculation.csv"));
}

void zarnCalculationForm::on_zarnCalcExit_clicked() {
    close();
}

ZARN_REGISTER_WINDOW(zarnCalculationForm)

} // namespace zarn
