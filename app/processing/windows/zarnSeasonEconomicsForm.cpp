#include "processing/windows/zarnSeasonEconomicsForm.h"

#include "base/charttext.h"
#include "base/csvfile.h"
#include "base/messages.h"
#include "base/numbers.h"
#include "base/paths.h"
#include "base/sharedstate.h"
#include "base/windows/chartaxes.h"
#include "base/windows/chartexport.h"
#include "base/windows/reportexport.h"
#include "base/windows/savefile.h"
#include "base/windows/windowregistry.h"
#include "base/windows/windowsettings.h"
#include "cropmodel/modeloutput.h"
#include "processing/calculationvalues.h"
#include "processing/exportreports.h"

#include <QAbstractTableModel>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHorizontalStackedBarSeries>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace zarn {

namespace {

QString amountText(double amount) {
    return QString::number(amount + 0.0, 'f', 2);
}

QString moneyValue(const QString &currency, double amount) {
    return currency + u' ' + amountText(amount);
}

} // namespace

// The itemised season as a table: a tick, the item, quantity and unit, rate
// and unit, amount. Only the ticks are edited.
class SeasonItemsModel : public QAbstractTableModel {
public:
    enum Column { Include, Item, Quantity, Unit, Rate, RateUnit, Amount, Columns };

    SeasonItemsModel(QObject *parent, std::function<void(int, bool)> toggled)
        : QAbstractTableModel(parent), m_toggled(std::move(toggled)) {}

    void reset(const processing::Season *season, const std::vector<bool> *included,
               const QString &currency) {
        beginResetModel();
        m_season = season;
        m_included = included;
        m_currency = currency;
        endResetModel();
    }
    // The amounts changed (a new yield or area), the rows did not.
    void refresh() {
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, Columns - 1));
    }

    int rowCount(const QModelIndex &parent = {}) const override {
        return parent.isValid() || !m_season ? 0 : static_cast<int>(m_season->items.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override {
        return parent.isValid() ? 0 : Columns;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        switch (section) {
        case Include:
            return QStringLiteral("Include");
        case Item:
            return QStringLiteral("Item");
        case Quantity:
            return QStringLiteral("Quantity");
        case Unit:
            return QStringLiteral("Unit");
        case Rate:
            return QStringLiteral("Rate");
        case RateUnit:
            return QStringLiteral("Rate unit");
        case Amount:
            return QStringLiteral("Amount (%1)").arg(m_currency);
        }
        return {};
    }
    QVariant data(const QModelIndex &index, int role) const override {
        if (!index.isValid() || !m_season)
            return {};
        const auto row = static_cast<std::size_t>(index.row());
        const processing::SeasonItem &item = m_season->items[row];
        if (index.column() == Include) {
            if (role == Qt::CheckStateRole)
                return row < m_included->size() && (*m_included)[row] ? Qt::Checked : Qt::Unchecked;
            return {};
        }
        if (role == Qt::ToolTipRole)
            return item.derivation.isEmpty()
                       ? QVariant()
                       : QVariant(QStringLiteral("Charged per %1: %2")
                                      .arg(processing::driverUnit(item.driver), item.derivation));
        if (role == Qt::TextAlignmentRole &&
            (index.column() == Quantity || index.column() == Rate || index.column() == Amount))
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case Item:
            return item.item;
        case Quantity:
            return PlainDecimal(item.quantity);
        case Unit:
            return item.unit;
        case Rate:
            return PlainDecimal(item.rate);
        case RateUnit:
            return item.rateUnit;
        case Amount:
            return amountText(item.amount);
        }
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        if (index.column() == Include)
            f |= Qt::ItemIsUserCheckable;
        return f;
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override {
        if (!index.isValid() || index.column() != Include || role != Qt::CheckStateRole)
            return false;
        m_toggled(index.row(), value.toInt() == Qt::Checked);
        emit dataChanged(index, index, {Qt::CheckStateRole});
        return true;
    }

private:
    std::function<void(int, bool)> m_toggled;
    const processing::Season *m_season = nullptr;
    const std::vector<bool> *m_included = nullptr;
    QString m_currency;
};

zarnSeasonEconomicsForm::zarnSeasonEconomicsForm() {
    ui.setupUi(this);
    addReportButtons(ui.zarnSeasonEconomicsExportButton, QStringLiteral("zarnSeasonEconomics"),
                     {.build =
                          [this] {
                              const SharedState &s = shared();
                              return processing::SeasonEconomicsReport(
                                  m_season, m_included, m_indicators, options(), s.gCurrencyType,
                                  {qMakePair(QStringLiteral("Calculation"),
                                             ui.zarnSeasonEconomicsCalculation->text()),
                                   qMakePair(QStringLiteral("Variety"), s.gSorghumVariety),
                                   qMakePair(QStringLiteral("Site"), s.gSite)});
                          },
                      .charts = {ui.zarnSeasonEconomicsTornado},
                      .fileName = QStringLiteral("season")},
                     ReportButtons::ExcelAndPdf,
                     {QRect(540, 700, 105, 30), QRect(425, 700, 105, 30)});
    m_model = new SeasonItemsModel(this, [this](int row, bool on) { setIncluded(row, on); });
    ui.zarnSeasonEconomicsItems->setModel(m_model);
    ui.zarnSeasonEconomicsItems->verticalHeader()->setVisible(false);
    ui.zarnSeasonEconomicsItems->verticalHeader()->setDefaultSectionSize(22);
    ui.zarnSeasonEconomicsItems->horizontalHeader()->setSectionResizeMode(SeasonItemsModel::Item,
                                                                          QHeaderView::Stretch);
    const std::pair<int, int> widths[] = {
        {SeasonItemsModel::Include, 60},   {SeasonItemsModel::Quantity, 100},
        {SeasonItemsModel::Unit, 100},     {SeasonItemsModel::Rate, 90},
        {SeasonItemsModel::RateUnit, 130}, {SeasonItemsModel::Amount, 110}};
    for (const auto &[column, width] : widths)
        ui.zarnSeasonEconomicsItems->setColumnWidth(column, width);
    ui.zarnSeasonEconomicsIndicators->setColumnCount(2);
    ui.zarnSeasonEconomicsIndicators->setHorizontalHeaderLabels(
        {QStringLiteral("Indicator"), QStringLiteral("Value")});
    ui.zarnSeasonEconomicsIndicators->verticalHeader()->setVisible(false);
    ui.zarnSeasonEconomicsIndicators->horizontalHeader()->setSectionResizeMode(
        0, QHeaderView::Stretch);
    ui.zarnSeasonEconomicsIndicators->setColumnWidth(1, 150);
    ui.zarnSeasonEconomicsIndicators->setEditTriggers(QAbstractItemView::NoEditTriggers);
    setupTornado();
    layOut();
    rememberPlace(this);
    addStandardKeys(this,
                    {.exportCsv = ui.zarnSeasonEconomicsExportButton,
                     .saveChart = ui.zarnSeasonEconomicsSaveChartButton,
                     .pdfReport = pdfReportButtonOf(this, QStringLiteral("zarnSeasonEconomics")),
                     .close = ui.zarnSeasonEconomicsCloseButton});

    for (QLineEdit *field :
         {ui.zarnSeasonEconomicsYield, ui.zarnSeasonEconomicsArea, ui.zarnSeasonEconomicsIrrigation,
          ui.zarnSeasonEconomicsNitrogen, ui.zarnSeasonEconomicsMillHours,
          ui.zarnSeasonEconomicsEthanolPrice, ui.zarnSeasonEconomicsElectricityPrice,
          ui.zarnSeasonEconomicsWaterPrice, ui.zarnSeasonEconomicsHaul,
          ui.zarnSeasonEconomicsPumping, ui.zarnSeasonEconomicsPumpingPrice,
          ui.zarnSeasonEconomicsNitrogenPrice})
        connect(field, &QLineEdit::textEdited, this, [this] { priceSeason(); });
    connect(ui.zarnSeasonEconomicsCapital, &QComboBox::currentIndexChanged, this,
            [this] { priceSeason(); });
    connect(ui.zarnSeasonEconomicsScenario, &QComboBox::textActivated, this,
            [this](const QString &name) { chooseScenario(name); });
    connect(ui.zarnSeasonEconomicsSeasons, &QSpinBox::valueChanged, this, [this] { recompute(); });
    for (QDoubleSpinBox *box : {ui.zarnSeasonEconomicsDiscount, ui.zarnSeasonEconomicsInflation})
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] { recompute(); });
    connect(ui.zarnSeasonEconomicsSensitivity, &QDoubleSpinBox::valueChanged, this,
            [this] { RecomputeTornado(); });
    for (QComboBox *box : {ui.zarnSeasonEconomicsAllocation, ui.zarnSeasonEconomicsDiscounting})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { recompute(); });
    connect(ui.zarnSeasonEconomicsResidual, &QCheckBox::toggled, this, [this] { recompute(); });
    m_storeTimer = new QTimer(this);
    m_storeTimer->setSingleShot(true);
    m_storeTimer->setInterval(400);
    connect(m_storeTimer, &QTimer::timeout, this, [this] { storeSettings(); });
}

zarnSeasonEconomicsForm::~zarnSeasonEconomicsForm() = default;

void zarnSeasonEconomicsForm::closeEvent(QCloseEvent *event) {
    if (m_storeTimer->isActive()) {
        m_storeTimer->stop();
        storeSettings();
    }
    ZarnWindow::closeEvent(event);
}

// The window in layouts: at 1366 x 768 everything down to the payback shows
// without a scroll; on a larger screen the cost items, the indicators and the
// tornado take the room.
void zarnSeasonEconomicsForm::layOut() {
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(8, 6, 8, 6);
    top->setSpacing(4);
    const auto row = [&](std::initializer_list<QWidget *> widgets, QWidget *stretching) {
        auto *line = new QHBoxLayout;
        for (QWidget *w : widgets)
            line->addWidget(w, w == stretching ? 1 : 0);
        if (!stretching)
            line->addStretch(1);
        top->addLayout(line);
    };
    row({ui.zarnSeasonEconomicsCalculationLabel, ui.zarnSeasonEconomicsCalculation,
         ui.zarnSeasonEconomicsYieldLabel, ui.zarnSeasonEconomicsYield,
         ui.zarnSeasonEconomicsAreaLabel, ui.zarnSeasonEconomicsArea},
        ui.zarnSeasonEconomicsCalculation);
    row({ui.zarnSeasonEconomicsIrrigationLabel, ui.zarnSeasonEconomicsIrrigation,
         ui.zarnSeasonEconomicsNitrogenLabel, ui.zarnSeasonEconomicsNitrogen,
         ui.zarnSeasonEconomicsCapitalLabel, ui.zarnSeasonEconomicsCapital,
         ui.zarnSeasonEconomicsMillHoursLabel, ui.zarnSeasonEconomicsMillHours},
        ui.zarnSeasonEconomicsCapital);
    ui.zarnSeasonEconomicsItems->setMinimumHeight(110);
    top->addWidget(ui.zarnSeasonEconomicsItems, 2);
    // The prices keep their own arrangement inside their frame.
    QGroupBox *prices = ui.zarnSeasonEconomicsPricesFrame;
    prices->setMinimumSize(prices->childrenRect().right() + 10, prices->height());
    prices->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    top->addWidget(prices);
    auto *balances = new QGridLayout;
    balances->setVerticalSpacing(2);
    balances->addWidget(ui.zarnSeasonEconomicsCalcBalanceLabel, 0, 0);
    balances->addWidget(ui.zarnSeasonEconomicsCalcBalance, 0, 1);
    balances->addWidget(ui.zarnSeasonEconomicsFullBalanceLabel, 1, 0);
    balances->addWidget(ui.zarnSeasonEconomicsFullBalance, 1, 1);
    for (QWidget *panel : {ui.zarnSeasonEconomicsCalcBalance, ui.zarnSeasonEconomicsFullBalance})
        panel->setMinimumWidth(180);
    balances->setColumnStretch(2, 1);
    top->addLayout(balances);
    QGroupBox *options = ui.zarnSeasonEconomicsOptionsFrame;
    options->setMinimumSize(options->size());
    options->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Every indicator row shows: the table is as tall as its rows.
    QTableWidget *indicators = ui.zarnSeasonEconomicsIndicators;
    indicators->verticalHeader()->setDefaultSectionSize(indicators->fontMetrics().height() + 4);
    indicators->setMinimumHeight(14 * (indicators->fontMetrics().height() + 4) +
                                 indicators->horizontalHeader()->sizeHint().height() +
                                 2 * indicators->frameWidth() + 2);
    indicators->setWordWrap(false);
    ui.zarnSeasonEconomicsTornado->setMinimumSize(300, 240);
    auto *results = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(options);
    left->addStretch(1);
    results->addLayout(left);
    results->addWidget(indicators, 1);
    results->addWidget(ui.zarnSeasonEconomicsTornado, 1);
    top->addLayout(results, 3);
    auto *buttons = new QHBoxLayout;
    ui.zarnSeasonEconomicsStatus->setMinimumHeight(0);
    ui.zarnSeasonEconomicsStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    buttons->addWidget(ui.zarnSeasonEconomicsStatus, 1);
    const QString stem = QStringLiteral("zarnSeasonEconomics");
    for (QPushButton *b : {findChild<QPushButton *>(stem + QStringLiteral("PdfReportButton")),
                           findChild<QPushButton *>(stem + QStringLiteral("ExportExcelButton")),
                           ui.zarnSeasonEconomicsSaveChartButton,
                           ui.zarnSeasonEconomicsExportButton, ui.zarnSeasonEconomicsCloseButton})
        if (b)
            buttons->addWidget(b);
    top->addLayout(buttons);
}

void zarnSeasonEconomicsForm::setupTornado() {
    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("NPV change"));
    chart->legend()->setAlignment(Qt::AlignBottom);
    m_lowSet = new QBarSet(QStringLiteral("-20 %"));
    m_highSet = new QBarSet(QStringLiteral("+20 %"));
    auto *series = new QHorizontalStackedBarSeries;
    series->append(m_lowSet);
    series->append(m_highSet);
    chart->addSeries(series);
    m_factorAxis = new QBarCategoryAxis;
    m_npvAxis = numberAxis(QString());
    chart->addAxis(m_factorAxis, Qt::AlignLeft);
    chart->addAxis(m_npvAxis, Qt::AlignBottom);
    series->attachAxis(m_factorAxis);
    series->attachAxis(m_npvAxis);
    ui.zarnSeasonEconomicsTornado->setChart(chart);
    ui.zarnSeasonEconomicsTornado->setRenderHint(QPainter::Antialiasing);
    // A factor's name and its two swings in full, whatever the axis shows.
    connect(series, &QHorizontalStackedBarSeries::hovered, this,
            [this](bool on, int index, QBarSet *) {
                if (!on || index < 0 || index >= m_factorAxis->count()) {
                    QToolTip::hideText();
                    return;
                }
                const QString cur = shared().gCurrencyType;
                QToolTip::showText(
                    QCursor::pos(),
                    QStringLiteral("%1\n%2: %3\n%4: %5")
                        .arg(categoryName(m_factorAxis->at(index)), m_lowSet->label(),
                             TickLabel(m_lowSet->at(index), 0, cur, true), m_highSet->label(),
                             TickLabel(m_highSet->at(index), 0, cur, true)),
                    ui.zarnSeasonEconomicsTornado);
            });
}

void zarnSeasonEconomicsForm::load() {
    const SharedState &s = shared();
    QStringList notes;
    m_loading = true;
    // The yield of the crop model's last run; without one the season is
    // priced at the yield last worked out (0 before any), and the user told.
    double yield = processing::calculationValues().yield().perHectare;
    try {
        yield = cropmodel::ReadCalculationYield(s.gCeresPath) / processing::kYieldScaling;
    } catch (const UserError &) {
        notes << QStringLiteral("No crop-model yield could be read: run the crop model, or "
                                "type a yield.");
    }
    m_modelYield = yield;
    ui.zarnSeasonEconomicsYield->setText(PlainDecimal(yield));
    ui.zarnSeasonEconomicsCalculation->setText(
        s.gCalculationsStored == 0 ? QStringLiteral("No calculation selected")
                                   : QStringLiteral("Number %1").arg(s.gCalculationsStored));

    guarded([&] {
        const db::Database db = db::Database::open(referenceDatabase(s.gSystemPath));
        // The land area: the one typed in the calculation window while it
        // is open, else the default land's.
        double area = 0;
        if (const auto typed = processing::calculationValues().calculationLand()) {
            area = *typed;
        } else if (const auto land = processing::findLand(db, s.gLandName)) {
            area = land->area;
        }
        ui.zarnSeasonEconomicsArea->setText(PlainDecimal(area));
        processing::SeasonSetting setting;
        setting.calculation = s.gCalculationsStored;
        setting.currency = s.gCurrencyType;
        setting.variety = s.gSorghumVariety;
        setting.crushingMethod = s.gCrushingMethod;
        setting.steamBagasseRatio = processing::calculationValues().mill().steamBagasseRatio;
        setting.moistBagasseEnergy = s.gMoistBagasseEnergy;
        // The calculation's records were made for the crop model's season on
        // this area: the steps' rates per tonne are worked out from it.
        setting.referenceYield = yield;
        setting.referenceArea = area;
        m_data = processing::ReadSeasonData(db, setting);
        if (!m_data.records.empty())
            ui.zarnSeasonEconomicsCalculation->setText(
                QStringLiteral("%1 (number %2)")
                    .arg(m_data.records.front().name.trimmed())
                    .arg(m_data.calculation));
        else if (s.gCalculationsStored != 0)
            notes << QStringLiteral("Calculation %1 has no records.").arg(s.gCalculationsStored);

        const QSignalBlocker block(ui.zarnSeasonEconomicsScenario);
        ui.zarnSeasonEconomicsScenario->clear();
        ui.zarnSeasonEconomicsScenario->addItems(processing::EconomicsScenarioNames(db));
        m_stored.reset();
        if (const auto kept = processing::LoadEconomicsSettings(db)) {
            showSettings(*kept);
            // A yield typed for the same crop-model run is kept; a new run's
            // yield replaces it.
            if (kept->modelYield == yield)
                ui.zarnSeasonEconomicsYield->setText(PlainDecimal(kept->season.yieldPerHectare));
            else
                notes << QStringLiteral("The crop model's yield changed since the last "
                                        "session: priced at the new yield.");
        } else {
            processing::EconomicsSettings fresh;
            fresh.prices = m_data.reference;
            showSettings(fresh);
        }
    });
    m_notes = notes.join(u'\n');
    ui.zarnSeasonEconomicsStatus->setText(m_notes);
    m_season = processing::Season{};
    m_included.clear();
    m_loading = false;
    priceSeason();
}

void zarnSeasonEconomicsForm::showPrices(const processing::PriceScenario &p) {
    const std::pair<QLineEdit *, double> fields[] = {
        {ui.zarnSeasonEconomicsEthanolPrice, p.ethanolPrice},
        {ui.zarnSeasonEconomicsElectricityPrice, p.electricityPrice},
        {ui.zarnSeasonEconomicsWaterPrice, p.waterPrice},
        {ui.zarnSeasonEconomicsHaul, p.haulKm},
        {ui.zarnSeasonEconomicsPumping, p.pumpingKWhPerMmHa},
        {ui.zarnSeasonEconomicsPumpingPrice, p.pumpingPrice},
        {ui.zarnSeasonEconomicsNitrogenPrice, p.nitrogenPrice},
    };
    for (const auto &[field, value] : fields)
        field->setText(PlainDecimal(value));
    const QSignalBlocker block(ui.zarnSeasonEconomicsScenario);
    ui.zarnSeasonEconomicsScenario->setCurrentText(p.name);
}

void zarnSeasonEconomicsForm::showSettings(const processing::EconomicsSettings &e) {
    const bool wasLoading = m_loading;
    m_loading = true; // the controls change one by one: priced once, at the end
    showPrices(e.prices);
    ui.zarnSeasonEconomicsIrrigation->setText(PlainDecimal(e.season.irrigationMm));
    ui.zarnSeasonEconomicsNitrogen->setText(PlainDecimal(e.season.nitrogenKgPerHa));
    ui.zarnSeasonEconomicsMillHours->setText(PlainDecimal(e.cost.millHoursPerYear));
    ui.zarnSeasonEconomicsCapital->setCurrentIndex(static_cast<int>(e.cost.charge));
    ui.zarnSeasonEconomicsSeasons->setValue(e.economics.seasons);
    ui.zarnSeasonEconomicsDiscount->setValue(e.economics.discountPercent);
    ui.zarnSeasonEconomicsInflation->setValue(e.economics.inflationPercent);
    ui.zarnSeasonEconomicsDiscounting->setCurrentIndex(static_cast<int>(e.economics.discounting));
    ui.zarnSeasonEconomicsResidual->setChecked(e.economics.residualValue);
    ui.zarnSeasonEconomicsAllocation->setCurrentIndex(
        e.economics.allocation == processing::Allocation::RevenueShare ? 1 : 0);
    m_loading = wasLoading;
}

// Choosing a stored scenario shows its prices; a new name keeps the prices
// shown and stores them under that name.
void zarnSeasonEconomicsForm::chooseScenario(const QString &name) {
    guarded([&] {
        const db::Database db = db::Database::open(referenceDatabase(shared().gSystemPath));
        if (const auto kept = processing::LoadEconomicsSettings(db, name))
            showPrices(kept->prices);
    });
    priceSeason();
}

// The reference data's prices and the program's defaults, under their name.
void zarnSeasonEconomicsForm::on_zarnSeasonEconomicsReferencePricesButton_clicked() {
    showPrices(m_data.reference);
    priceSeason();
}

processing::EconomicsSettings zarnSeasonEconomicsForm::settingsOfFields() const {
    using processing::ReadAmount;
    processing::EconomicsSettings e;
    processing::PriceScenario &p = e.prices;
    p.name = ui.zarnSeasonEconomicsScenario->currentText().trimmed();
    if (p.name.isEmpty())
        p.name = processing::kReferencePrices;
    // Each field with the largest value it can physically hold (a price has no
    // bound of its own); a larger one is refused, never priced.
    constexpr double kAny = std::numeric_limits<double>::infinity();
    const struct {
        double *value;
        const QLineEdit *edit;
        const char *name;
        double largest;
    } fields[] = {
        {&p.ethanolPrice, ui.zarnSeasonEconomicsEthanolPrice, "Ethanol price", kAny},
        {&p.electricityPrice, ui.zarnSeasonEconomicsElectricityPrice, "Electricity price", kAny},
        {&p.waterPrice, ui.zarnSeasonEconomicsWaterPrice, "Water price", kAny},
        {&p.haulKm, ui.zarnSeasonEconomicsHaul, "Haul distance", 20000},
        {&p.pumpingKWhPerMmHa, ui.zarnSeasonEconomicsPumping, "Pumping energy", kAny},
        {&p.pumpingPrice, ui.zarnSeasonEconomicsPumpingPrice, "Pumping price", kAny},
        {&p.nitrogenPrice, ui.zarnSeasonEconomicsNitrogenPrice, "Nitrogen price", kAny},
        {&e.season.yieldPerHectare, ui.zarnSeasonEconomicsYield, "Yield", 150},
        {&e.season.landArea, ui.zarnSeasonEconomicsArea, "Land area", 1e7},
        {&e.season.irrigationMm, ui.zarnSeasonEconomicsIrrigation, "Irrigation", 10000},
        {&e.season.nitrogenKgPerHa, ui.zarnSeasonEconomicsNitrogen, "Nitrogen", 5000},
        {&e.cost.millHoursPerYear, ui.zarnSeasonEconomicsMillHours, "Mill h/year", 8784},
    };
    for (const auto &f : fields)
        *f.value = ReadAmount(f.edit->text(), QString::fromUtf8(f.name), false, f.largest);
    e.modelYield = m_modelYield;
    e.cost.prices = p;
    e.cost.charge =
        static_cast<processing::CapitalCharge>(ui.zarnSeasonEconomicsCapital->currentIndex());
    e.economics = options();
    return e;
}

void zarnSeasonEconomicsForm::setStatus(const QString &error) {
    ui.zarnSeasonEconomicsStatus->setStyleSheet(error.isEmpty() ? QString()
                                                                : QStringLiteral("color: #b00000"));
    ui.zarnSeasonEconomicsStatus->setText(
        error.isEmpty() ? m_notes : error + (m_notes.isEmpty() ? QString() : u'\n' + m_notes));
}

void zarnSeasonEconomicsForm::priceSeason() {
    if (m_loading)
        return;
    processing::EconomicsSettings e;
    try {
        e = settingsOfFields();
    } catch (const UserError &error) {
        // Typing goes on: the field is named here, the season stays as it was
        // and nothing is stored.
        setStatus(error.text());
        return;
    }
    setStatus(QString());
    // Reference prices that were changed are the user's own scenario.
    processing::PriceScenario unnamed = e.prices;
    unnamed.name = m_data.reference.name;
    if (e.prices.name == processing::kReferencePrices && !(unnamed == m_data.reference)) {
        const QSignalBlocker block(ui.zarnSeasonEconomicsScenario);
        ui.zarnSeasonEconomicsScenario->setCurrentText(QStringLiteral("My prices"));
        e.prices.name = e.cost.prices.name = QStringLiteral("My prices");
    }
    const std::size_t rowsBefore = m_season.items.size();
    m_season = processing::CostSeason(m_data, e.season, e.cost);
    if (m_season.items.size() != rowsBefore || m_included.size() != m_season.items.size()) {
        m_included.assign(m_season.items.size(), true);
        m_model->reset(&m_season, &m_included, shared().gCurrencyType);
    } else {
        m_model->refresh(); // the same rows: the ticks stay
    }
    recompute();
}

void zarnSeasonEconomicsForm::storeSettings() {
    try {
        const processing::EconomicsSettings e = settingsOfFields();
        if (m_stored && *m_stored == e)
            return; // a tick or the tornado's percentage: nothing to keep
        const db::Database db = db::Database::open(referenceDatabase(shared().gSystemPath));
        processing::SaveEconomicsSettings(db, e);
        m_stored = e;
        if (ui.zarnSeasonEconomicsScenario->findText(e.prices.name) < 0) {
            const QSignalBlocker block(ui.zarnSeasonEconomicsScenario);
            ui.zarnSeasonEconomicsScenario->addItem(e.prices.name);
            ui.zarnSeasonEconomicsScenario->setCurrentText(e.prices.name);
        }
    } catch (const UserError &error) {
        setStatus(error.text());
    }
}

processing::EconomicsOptions zarnSeasonEconomicsForm::options() const {
    processing::EconomicsOptions o;
    o.seasons = ui.zarnSeasonEconomicsSeasons->value();
    o.discountPercent = ui.zarnSeasonEconomicsDiscount->value();
    o.inflationPercent = ui.zarnSeasonEconomicsInflation->value();
    o.allocation = ui.zarnSeasonEconomicsAllocation->currentIndex() == 1
                       ? processing::Allocation::RevenueShare
                       : processing::Allocation::EnergyContent;
    o.discounting = ui.zarnSeasonEconomicsDiscounting->currentIndex() == 1
                        ? processing::Discounting::Real
                        : processing::Discounting::Nominal;
    o.residualValue = ui.zarnSeasonEconomicsResidual->isChecked();
    return o;
}

void zarnSeasonEconomicsForm::setIncluded(int row, bool included) {
    if (row < 0 || static_cast<std::size_t>(row) >= m_included.size())
        return;
    m_included[static_cast<std::size_t>(row)] = included;
    recompute();
}

void zarnSeasonEconomicsForm::recompute() {
    if (m_loading)
        return;
    m_storeTimer->start();
    m_indicators = processing::SeasonIndicators(m_season, m_included, options());
    showIndicators();
    RecomputeTornado();
}

void zarnSeasonEconomicsForm::showIndicators() {
    const QString cur = shared().gCurrencyType;
    const processing::Indicators &ind = m_indicators;
    const processing::EconomicsOptions o = options();
    ui.zarnSeasonEconomicsCalcBalance->setText(moneyValue(cur, m_season.calculationBalance));
    ui.zarnSeasonEconomicsFullBalance->setText(moneyValue(cur, ind.balance));
    QString allocation = processing::allocationText(o.allocation);
    allocation[0] = allocation[0].toUpper();
    const QString share = QStringLiteral("ethanol %1 %, electricity %2 %")
                              .arg(QString::number(ind.shares.ethanol * 100, 'f', 1),
                                   QString::number(ind.shares.electricity * 100, 'f', 1));
    const std::pair<QString, QString> rows[] = {
        {QStringLiteral("Capital"), processing::capitalChargeText(m_season.options.charge)},
        {QStringLiteral("Revenue (%1)").arg(cur), amountText(ind.revenue)},
        {QStringLiteral("Full cost (every ticked cost, capital annualised) (%1)").arg(cur),
         amountText(ind.cost)},
        {QStringLiteral("Cost per tonne of fresh stalk crushed (%1/t)").arg(cur),
         processing::perUnitText(ind.costPerTonneCrushed, 2)},
        {QStringLiteral("Cost per litre of ethanol: its own costs and its share of the joint "
                        "ones (%1/L)")
             .arg(cur),
         processing::perUnitText(ind.costPerLitre, 3)},
        {QStringLiteral("Cost per MWh of electricity: its own costs and its share of the joint "
                        "ones (%1/MWh)")
             .arg(cur),
         processing::perUnitText(ind.costPerMWh, 2)},
        {allocation, share},
        {QStringLiteral("Full-cost margin per hectare (%1/ha)").arg(cur),
         processing::perUnitText(ind.marginPerHectare, 2)},
        {QStringLiteral("Investment (%1)").arg(cur), amountText(ind.investment)},
        {QStringLiteral("Residual value at the end (%1)").arg(cur), amountText(ind.residualValue)},
        {QStringLiteral("NPV over %1 seasons (%2) (%3)")
             .arg(o.seasons)
             .arg(processing::discountingText(o), cur),
         amountText(ind.npv)},
        {QStringLiteral("IRR (any rate above -100 %)"), processing::internalRateText(ind.irr)},
        {QStringLiteral("Simple payback (cumulative cash non-negative for good)"),
         processing::paybackText(ind.simplePayback, o.seasons)},
        {QStringLiteral("Discounted payback (cumulative cash non-negative for good)"),
         processing::paybackText(ind.discountedPayback, o.seasons)},
    };
    QTableWidget *table = ui.zarnSeasonEconomicsIndicators;
    table->setRowCount(static_cast<int>(std::size(rows)));
    int r = 0;
    for (const auto &[name, value] : rows) {
        auto *nameItem = new QTableWidgetItem(name);
        nameItem->setToolTip(name);
        auto *valueItem = new QTableWidgetItem(value);
        valueItem->setToolTip(value);
        valueItem->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table->setItem(r, 0, nameItem);
        table->setItem(r, 1, valueItem);
        ++r;
    }
}

void zarnSeasonEconomicsForm::RecomputeTornado() {
    const double percent = ui.zarnSeasonEconomicsSensitivity->value();
    const processing::EconomicsOptions o = options();
    m_tornado = processing::Tornado(m_season, m_included, o, percent);
    const double base = m_indicators.npv;
    m_lowSet->setLabel(QStringLiteral("-%1 %").arg(PlainDecimal(percent)));
    m_highSet->setLabel(QStringLiteral("+%1 %").arg(PlainDecimal(percent)));
    m_lowSet->remove(0, m_lowSet->count());
    m_highSet->remove(0, m_highSet->count());
    QStringList factors;
    double widest = 1;
    // Bars are drawn from the bottom up: the widest swing last, at the top.
    for (auto bar = m_tornado.rbegin(); bar != m_tornado.rend(); ++bar) {
        factors << bar->factor;
        const double low = std::isfinite(bar->low - base) ? bar->low - base : 0;
        const double high = std::isfinite(bar->high - base) ? bar->high - base : 0;
        m_lowSet->append(low);
        m_highSet->append(high);
        widest = std::max({widest, std::abs(low), std::abs(high)});
    }
    // One line each: a bar is too thin for a second line; the whole name is
    // in the bar's tooltip.
    setCategoryLabels(m_factorAxis, factors, 40);
    const QString cur = shared().gCurrencyType;
    m_npvAxis->setTitleText(cur.isEmpty() ? QStringLiteral("Change of NPV")
                                          : QStringLiteral("Change of NPV (%1)").arg(cur));
    setNumberRange(m_npvAxis, -widest, widest, {.unit = cur, .unitBefore = true, .maxTicks = 3});
    QChart *chart = ui.zarnSeasonEconomicsTornado->chart();
    setZeroLine(chart, m_npvAxis, -widest, widest);
}

void zarnSeasonEconomicsForm::on_zarnSeasonEconomicsExportButton_clicked() {
    const QString cur = shared().gCurrencyType;
    exportCsvAs(this, processing::ItemsCsvHeader(cur),
                processing::ItemsCsvRows(m_season, m_included, m_indicators, options(), cur),
                shared().gSystemPath + QStringLiteral("season.csv"));
}

void zarnSeasonEconomicsForm::on_zarnSeasonEconomicsCloseButton_clicked() {
    close();
}

void zarnSeasonEconomicsForm::on_zarnSeasonEconomicsSaveChartButton_clicked() {
    saveChartAs(ui.zarnSeasonEconomicsTornado, this);
}

ZARN_REGISTER_WINDOW(zarnSeasonEconomicsForm)

} // namespace zarn
