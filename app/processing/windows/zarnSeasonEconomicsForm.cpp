#include "processing/windows/zarnSeasonEconomicsForm.h"

#include "base/csvfile.h"
#include "base/messages.h"
#include "base/notifier.h"
#include "base/numbers.h"
#include "base/paths.h"
#include "base/sharedstate.h"
#include "base/windows/chartexport.h"
#include "base/windows/savefile.h"
#include "base/windows/windowregistry.h"
#include "cropmodel/modeloutput.h"

#include <QAbstractTableModel>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QHeaderView>
#include <QHorizontalStackedBarSeries>
#include <QLineEdit>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <functional>

namespace zarn {

namespace {
// The largest land area a season is priced for, ha.
constexpr double kMaxLandArea = 1e6;
} // namespace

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

    for (QLineEdit *field : {ui.zarnSeasonEconomicsYield, ui.zarnSeasonEconomicsArea})
        connect(field, &QLineEdit::textEdited, this,
                [this] { guarded([this] { priceSeason(); }); });
    connect(ui.zarnSeasonEconomicsSeasons, &QSpinBox::valueChanged, this, [this] { recompute(); });
    for (QDoubleSpinBox *box : {ui.zarnSeasonEconomicsDiscount, ui.zarnSeasonEconomicsInflation})
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] { recompute(); });
    connect(ui.zarnSeasonEconomicsSensitivity, &QDoubleSpinBox::valueChanged, this,
            [this] { RecomputeTornado(); });
    connect(ui.zarnSeasonEconomicsAllocation, &QComboBox::currentIndexChanged, this,
            [this] { recompute(); });
}

zarnSeasonEconomicsForm::~zarnSeasonEconomicsForm() = default;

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
    m_npvAxis = new QValueAxis;
    m_npvAxis->setLabelFormat(QStringLiteral("%.0f"));
    m_npvAxis->setTickCount(3);
    chart->addAxis(m_factorAxis, Qt::AlignLeft);
    chart->addAxis(m_npvAxis, Qt::AlignBottom);
    series->attachAxis(m_factorAxis);
    series->attachAxis(m_npvAxis);
    ui.zarnSeasonEconomicsTornado->setChart(chart);
    ui.zarnSeasonEconomicsTornado->setRenderHint(QPainter::Antialiasing);
}

void zarnSeasonEconomicsForm::load() {
    const SharedState &s = shared();
    QStringList notes;
    // The yield of the crop model's last run; without one the season is
    // priced at the yield last worked out (0 before any), and the user told.
    double yield = s.gYieldPerHectare;
    try {
        yield = cropmodel::ReadCalculationYield(s.gCeresPath) / processing::kYieldScaling;
    } catch (const UserError &) {
        notes << QStringLiteral("No crop-model yield could be read: run the crop model, or "
                                "type a yield.");
    }
    ui.zarnSeasonEconomicsYield->setText(PlainDecimal(yield));
    ui.zarnSeasonEconomicsCalculation->setText(
        s.gCalculationsStored == 0 ? QStringLiteral("No calculation selected")
                                   : QStringLiteral("Number %1").arg(s.gCalculationsStored));

    guarded([&] {
        const db::Database db = db::Database::open(referenceDatabase(s.gSystemPath));
        processing::SeasonSetting setting;
        setting.calculation = s.gCalculationsStored;
        setting.currency = s.gCurrencyType;
        setting.variety = s.gSorghumVariety;
        setting.steamBagasseRatio = s.gSteamBagasseRatio;
        setting.moistBagasseEnergy = s.gMoistBagasseEnergy;
        m_data = processing::ReadSeasonData(db, setting);
        // The land area: the one typed in the calculation window when it is
        // open, else the default land's.
        double area = 0;
        if (WindowRegistry::find(QStringLiteral("zarnCalculationForm"))) {
            area = notifier().calculationLand();
        } else if (const auto land = processing::findLand(db, s.gLandName)) {
            area = land->area;
        }
        ui.zarnSeasonEconomicsArea->setText(PlainDecimal(area));
        if (!m_data.records.empty())
            ui.zarnSeasonEconomicsCalculation->setText(
                QStringLiteral("%1 (number %2)")
                    .arg(m_data.records.front().name.trimmed())
                    .arg(m_data.calculation));
        else if (s.gCalculationsStored != 0)
            notes << QStringLiteral("Calculation %1 has no records.").arg(s.gCalculationsStored);
    });
    m_notes = notes;
    ui.zarnSeasonEconomicsStatus->setText(notes.join(u'\n'));
    m_season = processing::Season{};
    m_included.clear();
    guarded([this] { priceSeason(); });
}

void zarnSeasonEconomicsForm::priceSeason() {
    // The yield and the area must each be wholly a number in range: a text
    // that is not prices no season, and the status line names the field.
    // (Said there, not in a box, since the fields are read as they are typed.)
    const QString title = windowTitle();
    double yield = 0, area = 0;
    QString refused;
    try {
        yield = ReadFieldNumber(ui.zarnSeasonEconomicsYield->text(),
                                ui.zarnSeasonEconomicsYieldLabel->text(), 0,
                                cropmodel::kMaxSeasonBiomass, title, true);
        area =
            ReadFieldNumber(ui.zarnSeasonEconomicsArea->text(),
                            ui.zarnSeasonEconomicsAreaLabel->text(), 0, kMaxLandArea, title, true);
    } catch (const UserError &e) {
        refused = e.text() + QStringLiteral(" No season is priced.");
        yield = area = 0;
    }
    QStringList status = m_notes;
    if (!refused.isEmpty())
        status << refused;
    ui.zarnSeasonEconomicsStatus->setText(status.join(u'\n'));
    const std::size_t rowsBefore = m_season.items.size();
    m_season =
        refused.isEmpty() ? processing::CostSeason(m_data, yield, area) : processing::Season{};
    if (m_season.items.size() != rowsBefore || m_included.size() != m_season.items.size()) {
        m_included.assign(m_season.items.size(), true);
        m_model->reset(&m_season, &m_included, shared().gCurrencyType);
    } else {
        m_model->refresh(); // the same rows: the ticks stay
    }
    recompute();
}

processing::EconomicsOptions zarnSeasonEconomicsForm::options() const {
    processing::EconomicsOptions o;
    o.seasons = ui.zarnSeasonEconomicsSeasons->value();
    o.discountPercent = ui.zarnSeasonEconomicsDiscount->value();
    o.inflationPercent = ui.zarnSeasonEconomicsInflation->value();
    o.allocation = ui.zarnSeasonEconomicsAllocation->currentIndex() == 1
                       ? processing::Allocation::RevenueShare
                       : processing::Allocation::EnergyContent;
    return o;
}

void zarnSeasonEconomicsForm::setIncluded(int row, bool included) {
    if (row < 0 || static_cast<std::size_t>(row) >= m_included.size())
        return;
    m_included[static_cast<std::size_t>(row)] = included;
    recompute();
}

void zarnSeasonEconomicsForm::recompute() {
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
        {QStringLiteral("Revenue (%1)").arg(cur), amountText(ind.revenue)},
        {QStringLiteral("Full cost (%1)").arg(cur), amountText(ind.cost)},
        {QStringLiteral("Cost per tonne of fresh stalk crushed (%1/t)").arg(cur),
         processing::perUnitText(ind.costPerTonneCrushed, 2)},
        {QStringLiteral("Cost per litre of ethanol (%1/L)").arg(cur),
         processing::perUnitText(ind.costPerLitre, 3)},
        {QStringLiteral("Cost per MWh of electricity (%1/MWh)").arg(cur),
         processing::perUnitText(ind.costPerMWh, 2)},
        {allocation, share},
        {QStringLiteral("Margin per hectare (%1/ha)").arg(cur),
         processing::perUnitText(ind.marginPerHectare, 2)},
        {QStringLiteral("Investment (%1)").arg(cur), amountText(ind.investment)},
        {QStringLiteral("NPV over %1 seasons (%2)").arg(o.seasons).arg(cur), amountText(ind.npv)},
        {QStringLiteral("IRR"), processing::internalRateText(ind.irr)},
        {QStringLiteral("Simple payback"), processing::paybackText(ind.simplePayback, o.seasons)},
        {QStringLiteral("Discounted payback"),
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
    m_factorAxis->setCategories(factors);
    m_npvAxis->setRange(-widest * 1.05, widest * 1.05);
}

void zarnSeasonEconomicsForm::on_zarnSeasonEconomicsExportButton_clicked() {
    const QString path = chooseSaveFile(this, QStringLiteral("Export CSV"),
                                        shared().gSystemPath + QStringLiteral("season.csv"),
                                        QStringLiteral("CSV files (*.csv)"));
    if (path.isEmpty())
        return;
    guarded([&] {
        const QString cur = shared().gCurrencyType;
        writeCsv(path, processing::ItemsCsvHeader(cur),
                 processing::ItemsCsvRows(m_season, m_included, m_indicators, options(), cur));
    });
}

void zarnSeasonEconomicsForm::on_zarnSeasonEconomicsCloseButton_clicked() {
    close();
}

void zarnSeasonEconomicsForm::on_zarnSeasonEconomicsSaveChartButton_clicked() {
    saveChartAs(ui.zarnSeasonEconomicsTornado, this);
}

ZARN_REGISTER_WINDOW(zarnSeasonEconomicsForm)

} // namespace zarn
