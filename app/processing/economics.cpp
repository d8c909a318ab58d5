#include "processing/economics.h"

#include "base/csvfile.h"
#include "base/numbers.h"
#include "data/lookup.h"
#include "processing/conversionunits.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace zarn::processing {

namespace {

const QString kSteamProductionStep = QStringLiteral("Steam Production");
const QString kLandPreparationStep = QStringLiteral("Land Preparation");

bool isBlank(const QString &text) {
    return text.trimmed().isEmpty();
}

// An unused slot of a saved configuration.
bool unusedSlot(const QString &description) {
    return isBlank(description) || description.trimmed() == QLatin1String("Unused");
}

double durationOf(const std::vector<ProcessRecord> &records, const QString &step) {
    for (const ProcessRecord &r : records)
        if (r.processName == step)
            return r.duration;
    return 0;
}

double landCostPerHectare(const std::vector<ProcessRecord> &records, const QString &step) {
    for (const ProcessRecord &r : records)
        if (r.processName == step)
            return r.subTotCost; // the first land record of the calculation
    return 0;
}

// GJ per tonne of an energy carrier (table Energy keeps it as text).
double energyContent(const db::Database &db, const QString &description) {
    if (const auto e =
            db::lastMatch(db, QStringLiteral("Energy"), QStringLiteral("Description"), description))
        return LeadingNumber(e->text(QStringLiteral("EnergyUnit")));
    return 0;
}

// Capital and maintenance of a conversion unit, from the catalogue record of its
// description, else from the saved record itself where it keeps them.
void priceUnit(const db::Database &db, const db::Record &saved, CapitalUnit &unit,
               double &maintenanceRate, QString &maintenanceUnit) {
    const auto catalogue = db::lastMatch(db, QStringLiteral("EnergyConversion"),
                                         QStringLiteral("Description"), unit.name);
    const db::Record &from = catalogue ? *catalogue : saved;
    const auto number = [&](const char *field) {
        return from.hasField(QLatin1String(field)) ? from.number(QLatin1String(field)) : 0.0;
    };
    const auto text = [&](const char *field) {
        return from.hasField(QLatin1String(field)) ? from.text(QLatin1String(field)) : QString();
    };
    unit.capitalCost = number("CapitalCost"); // per kW installed
    maintenanceRate = number("MaintenanceCost");
    maintenanceUnit = text("MaintenanceCostUnits");
}

QString money(const QString &currency) {
    return currency.isEmpty() ? QStringLiteral("money") : currency;
}

void addCost(std::vector<SeasonItem> &items, QString item, ItemKind kind, double quantity,
             QString unit, double rate, QString rateUnit) {
    SeasonItem row;
    row.item = std::move(item);
    row.kind = kind;
    row.quantity = quantity;
    row.unit = std::move(unit);
    row.rate = rate;
    row.rateUnit = std::move(rateUnit);
    row.amount = quantity * rate;
    items.push_back(std::move(row));
}

bool isIncluded(const std::vector<bool> &included, std::size_t i) {
    return i >= included.size() || included[i];
}

std::optional<double> perUnit(double amount, double units) {
    if (!(units > 0) || !std::isfinite(amount / units))
        return std::nullopt;
    return amount / units;
}

} // namespace

double capitalRecoveryFactor(double ratePercent, double years) {
    const double n = std::max(1.0, years);
    const double i = ratePercent / 100;
    if (std::abs(i) < 1e-12)
        return 1 / n;
    const double growth = std::pow(1 + i, n);
    return i * growth / (growth - 1);
}

double netPresentValue(double ratePercent, std::span<const double> flows) {
    const double factor = 1 + ratePercent / 100;
    double npv = 0;
    double discount = 1;
    for (const double flow : flows) {
        npv += flow / discount;
        discount *= factor;
    }
    return npv;
}

InternalRate internalRateOfReturn(std::span<const double> flows) {
    InternalRate result;
    int lastSign = 0;
    for (const double flow : flows) {
        const int sign = flow > 0 ? 1 : flow < 0 ? -1 : 0;
        if (sign == 0)
            continue;
        if (lastSign != 0 && sign != lastSign)
            ++result.signChanges;
        lastSign = sign;
    }
    if (result.signChanges == 0)
        return result;
    // The NPV is scanned on a grid of rates from -99 % to 10,000 %, finer near
    // 0, and every crossing is narrowed down by bisection.
    std::vector<double> grid;
    for (double r = -99; r < 100; r += 0.5)
        grid.push_back(r);
    for (double r = 100; r <= 10000; r *= 1.05)
        grid.push_back(r);
    const auto npvAt = [&](double r) { return netPresentValue(r, flows); };
    double previousRate = grid.front();
    double previousNpv = npvAt(previousRate);
    for (std::size_t k = 1; k < grid.size(); ++k) {
        const double rate = grid[k];
        const double npv = npvAt(rate);
        if (previousNpv == 0) {
            result.ratesPercent.push_back(previousRate);
        } else if ((previousNpv < 0) != (npv < 0) && npv != 0) {
            double lo = previousRate, hi = rate, npvLo = previousNpv;
            for (int step = 0; step < 200 && hi - lo > 1e-10; ++step) {
                const double mid = (lo + hi) / 2;
                const double npvMid = npvAt(mid);
                if ((npvMid < 0) == (npvLo < 0)) {
                    lo = mid;
                    npvLo = npvMid;
                } else {
                    hi = mid;
                }
            }
            result.ratesPercent.push_back((lo + hi) / 2);
        }
        previousRate = rate;
        previousNpv = npv;
    }
    return result;
}

std::optional<double> paybackYears(std::span<const double> flows, double ratePercent) {
    const double factor = 1 + ratePercent / 100;
    double cumulative = 0;
    double discount = 1;
    for (std::size_t t = 0; t < flows.size(); ++t) {
        const double flow = flows[t] / discount;
        discount *= factor;
        const double before = cumulative;
        cumulative += flow;
        if (t == 0) {
            if (cumulative >= 0)
                return 0.0;
            continue;
        }
        if (cumulative >= 0 && flow > 0)
            return static_cast<double>(t - 1) + (-before / flow);
    }
    return std::nullopt;
}

Shares allocationShares(Allocation allocation, double ethanolGJ, double electricityGJ,
                        double ethanolRevenue, double electricityRevenue) {
    const bool byEnergy = allocation == Allocation::EnergyContent;
    const double ethanol = std::max(0.0, byEnergy ? ethanolGJ : ethanolRevenue);
    const double electricity = std::max(0.0, byEnergy ? electricityGJ : electricityRevenue);
    const double total = ethanol + electricity;
    if (!(total > 0))
        return {};
    return {ethanol / total, electricity / total};
}

SeasonData ReadSeasonData(const db::Database &db, const SeasonSetting &setting) {
    SeasonData data;
    data.calculation = setting.calculation;
    data.currency = setting.currency;
    if (setting.calculation != 0) {
        for (const db::Record &r : db::allMatches(db, QStringLiteral("Calculation"),
                                                  QStringLiteral("Number"), setting.calculation)) {
            ProcessRecord p;
            p.name = r.text(QStringLiteral("Name"));
            p.number = static_cast<int>(r.integer(QStringLiteral("Number")));
            p.date = r.text(QStringLiteral("Date"));
            p.processName = r.text(QStringLiteral("ProcessName"));
            p.processRate = r.number(QStringLiteral("ProcessRate"));
            p.duration = r.number(QStringLiteral("Duration"));
            p.labourReqd = r.number(QStringLiteral("LabourReqd"));
            p.labourCost = r.number(QStringLiteral("LabourCost"));
            p.energy1 = r.text(QStringLiteral("Energy1"));
            p.energy2 = r.text(QStringLiteral("Energy2"));
            p.energy3 = r.text(QStringLiteral("Energy3"));
            p.energy1Cost = r.number(QStringLiteral("Energy1Cost"));
            p.energy2Cost = r.number(QStringLiteral("Energy2Cost"));
            p.energy3Cost = r.number(QStringLiteral("Energy3Cost"));
            // A stored sub-total may be a shown money text ("$ 180").
            p.subTotCost =
                amountOfMoneyText(r.text(QStringLiteral("SubTotCost")), setting.currency);
            data.records.push_back(std::move(p));
        }
    }
    if (const auto v = findVariety(db, setting.variety)) {
        // Whole percentages, as the calculation window keeps them.
        data.variety.sugarPercent = std::round(v->sugarPercent);
        data.variety.fibrePercent = std::round(v->fibrePercent);
        data.variety.moisturePercent = std::round(v->moisturePercent);
    }
    data.steamBagasseRatio =
        setting.steamBagasseRatio != 0 ? setting.steamBagasseRatio : steamBagasseRatioFromSlots(db);
    data.moistBagasseEnergy =
        setting.moistBagasseEnergy != 0 ? setting.moistBagasseEnergy : kDefaultMoistBagasseEnergy;
    data.ethanolPrice = findEnergyCost(db, kEthanolDescription).value_or(0);
    data.electricityPrice = findEnergyCost(db, kElectricityDescription).value_or(0);
    if (const auto e = db::lastMatch(db, QStringLiteral("Energy"), QStringLiteral("Description"),
                                     kEthanolDescription)) {
        const double mjPerLitre = LeadingNumber(e->text(QStringLiteral("EnergyUnit"))) *
                                  e->number(QStringLiteral("Density"));
        if (mjPerLitre > 0)
            data.ethanolMJPerLitre = mjPerLitre;
    }

    // The machinery: every Equipment record, annualised with its own interest and lifetime.
    {
        // One query for the four fields: the table may hold thousands of machines.
        QSqlQuery q(db.connection());
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT \"Type\", \"Capital Cost\", \"AnnualInterest\", "
                                   "\"Lifetime\" FROM \"Equipment\" ORDER BY rowid")))
            db::fail(QStringLiteral("The table Equipment of %1 cannot be read for its capital "
                                    "costs (Type, Capital Cost, AnnualInterest, Lifetime): %2")
                         .arg(db.path(), q.lastError().text()));
        while (q.next()) {
            CapitalUnit unit;
            unit.name = q.value(0).toString();
            unit.source = QStringLiteral("Equipment");
            unit.capitalCost = q.value(1).toDouble();
            unit.interestPercent = q.value(2).toDouble();
            unit.lifetime = q.value(3).toDouble();
            data.capital.push_back(std::move(unit));
        }
    }

    // The conversion units of the saved configurations: capital per kW
    // installed, maintenance per tonne of steam or per MWh over the hours of
    // the steam-production and electricity-production steps.
    const double steamHours = durationOf(data.records, kSteamProductionStep) * kHoursPerDay;
    const double electricityHours =
        durationOf(data.records, kElectricityProductionStep) * kHoursPerDay;
    for (const UnitKind kind : {UnitKind::Combustion, UnitKind::Gasifier}) {
        const QString table = savedConfigurationTable(kind);
        if (!db.hasTable(table))
            continue;
        std::vector<db::Record> saved = db::firstRecords(db, table, kSlotsPerKind);
        for (const db::Record &slot : saved) {
            CapitalUnit unit;
            unit.name = slot.text(QStringLiteral("Description")).trimmed();
            if (unusedSlot(unit.name))
                continue;
            double maintenanceRate = 0;
            QString maintenanceUnit;
            priceUnit(db, slot, unit, maintenanceRate, maintenanceUnit);
            double kilowatts = 0;
            if (kind == UnitKind::Combustion) {
                unit.source = QStringLiteral("Combustion unit");
                const double input = slot.number(QStringLiteral("EnergyInput1Rate"));
                kilowatts = input * energyContent(db, slot.text(QStringLiteral("EnergyInput1"))) /
                            kGJPerMWh * 1000;
                unit.maintenanceQuantity =
                    slot.number(QStringLiteral("EnergyOutput1Rate")) * steamHours;
                unit.maintenanceQuantityUnit = QStringLiteral("t steam");
            } else {
                unit.source = QStringLiteral("Gasifier");
                const double megawatts = slot.number(QStringLiteral("EnergyOutput1Rate")) +
                                         slot.number(QStringLiteral("EnergyOutput2Rate"));
                kilowatts = megawatts * 1000;
                unit.maintenanceQuantity = megawatts * electricityHours;
                unit.maintenanceQuantityUnit = QStringLiteral("MWh");
            }
            unit.capitalCost *= kilowatts;
            unit.interestPercent = kConversionUnitInterest;
            unit.lifetime = kConversionUnitLifetime;
            unit.maintenanceRate = maintenanceRate;
            unit.maintenanceUnit = maintenanceUnit;
            unit.maintenance = maintenanceRate * unit.maintenanceQuantity;
            data.capital.push_back(std::move(unit));
        }
    }
    return data;
}

Season CostSeason(const SeasonData &data, double yieldPerHectare, double landArea) {
    Season s;
    s.landArea = landArea;
    s.yieldPerHectare = yieldPerHectare;
    ProductInputs in;
    in.yieldPerHectare = yieldPerHectare;
    in.landArea = landArea;
    in.sugarPercent = data.variety.sugarPercent;
    in.fibrePercent = data.variety.fibrePercent;
    in.moisturePercent = data.variety.moisturePercent;
    in.steamBagasseRatio = data.steamBagasseRatio;
    in.moistBagasseEnergy = data.moistBagasseEnergy;
    s.inputs = in;
    s.products = products(in);
    s.ethanolMJPerLitre = data.ethanolMJPerLitre;

    const QString cur = money(data.currency);
    std::vector<SeasonItem> &items = s.items;
    for (const ProcessRecord &r : data.records) {
        const QString step =
            r.processName.trimmed().isEmpty() ? QStringLiteral("(unnamed step)") : r.processName;
        addCost(items, step + QStringLiteral(": labour"), ItemKind::Labour,
                r.duration * r.labourReqd, QStringLiteral("person-days"), r.labourCost,
                cur + QStringLiteral("/person-day"));
        const std::pair<const QString &, double> energies[] = {
            {r.energy1, r.energy1Cost}, {r.energy2, r.energy2Cost}, {r.energy3, r.energy3Cost}};
        int n = 0;
        for (const auto &[name, cost] : energies) {
            ++n;
            if (isBlank(name) && cost == 0)
                continue;
            const QString label =
                isBlank(name) ? QString() : QStringLiteral(" (%1)").arg(name.trimmed());
            addCost(items, step + QStringLiteral(": energy %1").arg(n) + label, ItemKind::Energy,
                    r.duration, QStringLiteral("days"), cost, cur + QStringLiteral("/day"));
        }
    }
    const std::pair<QString, QString> landItems[] = {
        {kLandRentStep, QStringLiteral("Land rent")},
        {kLandPreparationStep, QStringLiteral("Land preparation")},
        {kCropManagementStep, QStringLiteral("Crop management")},
    };
    for (const auto &[step, label] : landItems)
        addCost(items, label, ItemKind::Land, landArea, QStringLiteral("ha"),
                landCostPerHectare(data.records, step), cur + QStringLiteral("/ha"));
    // Machines mostly share their interest and lifetime: each pair's factor
    // and caption are worked out once.
    const QString invested = cur + QStringLiteral(" invested");
    std::map<std::pair<double, double>, std::pair<double, QString>> recovery;
    items.reserve(items.size() + 2 * data.capital.size() + 2);
    for (const CapitalUnit &unit : data.capital) {
        auto found = recovery.find({unit.interestPercent, unit.lifetime});
        if (found == recovery.end())
            found =
                recovery
                    .emplace(std::pair{unit.interestPercent, unit.lifetime},
                             std::pair{capitalRecoveryFactor(unit.interestPercent, unit.lifetime),
                                       QStringLiteral("CRF %1 %, %2 years")
                                           .arg(PlainDecimal(unit.interestPercent),
                                                PlainDecimal(std::max(1.0, unit.lifetime)))})
                    .first;
        const auto &[crf, rateUnit] = found->second;
        SeasonItem row;
        row.item =
            QStringLiteral("Capital: ") + unit.name + QStringLiteral(" (") + unit.source + u')';
        row.kind = ItemKind::Capital;
        row.quantity = unit.capitalCost;
        row.unit = invested;
        row.rate = crf;
        row.rateUnit = rateUnit;
        row.amount = unit.capitalCost * crf;
        row.investment = unit.capitalCost;
        row.lifetime = std::max(1.0, unit.lifetime);
        items.push_back(std::move(row));
        if (unit.source != QLatin1String("Equipment"))
            addCost(items, QStringLiteral("Maintenance: %1").arg(unit.name), ItemKind::Maintenance,
                    unit.maintenanceQuantity, unit.maintenanceQuantityUnit, unit.maintenanceRate,
                    unit.maintenanceUnit.isEmpty() ? cur : unit.maintenanceUnit);
    }

    RevenueInputs rin;
    rin.ethanolPrice = data.ethanolPrice;
    rin.electricityPrice = data.electricityPrice;
    rin.ethanolLitres = s.products.ethanolLitres;
    rin.electricityMWh = s.products.electricityMWh;
    addCost(items, QStringLiteral("Revenue: ethanol"), ItemKind::EthanolRevenue,
            s.products.ethanolLitres, QStringLiteral("L"), data.ethanolPrice,
            cur + QStringLiteral("/L"));
    addCost(items, QStringLiteral("Revenue: electricity"), ItemKind::ElectricityRevenue,
            s.products.electricityMWh * 1000, QStringLiteral("kWh"), data.electricityPrice,
            cur + QStringLiteral("/kWh"));

    for (const SeasonItem &item : items) {
        if (item.kind == ItemKind::Labour)
            s.processLabour += item.amount;
        else if (item.kind == ItemKind::Energy)
            s.processEnergy += item.amount;
    }
    rin.labourCostTotal = s.processLabour;
    rin.energyCostTotal = s.processEnergy;
    const Revenue rev = revenue(rin);
    s.gross = rev.gross;
    s.calculationBalance = rev.balance;
    s.ethanolGJ = s.products.ethanolLitres * data.ethanolMJPerLitre / 1000;
    s.electricityGJ = s.products.electricityMWh * kGJPerMWh;
    return s;
}

Indicators SeasonIndicators(const Season &season, const std::vector<bool> &included,
                            const EconomicsOptions &options) {
    return ScaledIndicators(season, included, options, Scaling{});
}

Indicators ScaledIndicators(const Season &season, const std::vector<bool> &included,
                            const EconomicsOptions &options, const Scaling &scaling) {
    Products products = season.products;
    if (scaling.yield != 1) {
        ProductInputs in = season.inputs;
        in.yieldPerHectare *= scaling.yield;
        products = processing::products(in);
    }
    Indicators ind;
    double ethanolRevenue = 0, electricityRevenue = 0;
    const int seasons = std::max(1, options.seasons);
    ind.cashFlows.assign(static_cast<std::size_t>(seasons) + 1, 0.0);
    // Prices of season t relative to the first: (1 + inflation)^t.
    std::vector<double> prices(static_cast<std::size_t>(seasons) + 1, 1.0);
    for (std::size_t t = 1; t < prices.size(); ++t)
        prices[t] = prices[t - 1] * (1 + options.inflationPercent / 100);
    for (std::size_t i = 0; i < season.items.size(); ++i) {
        const SeasonItem &item = season.items[i];
        if (!isIncluded(included, i))
            continue;
        switch (item.kind) {
        case ItemKind::EthanolRevenue:
            ethanolRevenue += products.ethanolLitres * item.rate * scaling.ethanolPrice;
            break;
        case ItemKind::ElectricityRevenue:
            electricityRevenue +=
                products.electricityMWh * 1000 * item.rate * scaling.electricityPrice;
            break;
        case ItemKind::Capital: {
            const double investment = item.investment * scaling.capital;
            ind.cost += item.amount * scaling.capital;
            ind.investment += investment;
            // Laid out at the start and again whenever the unit's life ends
            // within the horizon, at the prices of that season.
            const int life = std::max(1, static_cast<int>(std::lround(item.lifetime)));
            for (int t = 0; t < seasons; t += life)
                ind.cashFlows[static_cast<std::size_t>(t)] -=
                    investment * prices[static_cast<std::size_t>(t)];
            break;
        }
        default: {
            const double factor = item.kind == ItemKind::Labour   ? scaling.labour
                                  : item.kind == ItemKind::Energy ? scaling.energy
                                                                  : 1.0;
            ind.cost += item.amount * factor;
            ind.operating += item.amount * factor;
            break;
        }
        }
    }
    ind.revenue = ethanolRevenue + electricityRevenue;
    ind.balance = ind.revenue - ind.cost;
    for (int t = 1; t <= seasons; ++t)
        ind.cashFlows[static_cast<std::size_t>(t)] +=
            (ind.revenue - ind.operating) * prices[static_cast<std::size_t>(t) - 1];

    const double ethanolGJ = products.ethanolLitres * season.ethanolMJPerLitre / 1000;
    const double electricityGJ = products.electricityMWh * kGJPerMWh;
    ind.shares = allocationShares(options.allocation, ethanolGJ, electricityGJ, ethanolRevenue,
                                  electricityRevenue);
    ind.costPerTonneCrushed = perUnit(ind.cost, products.freshWeight);
    ind.costPerLitre = perUnit(ind.cost * ind.shares.ethanol, products.ethanolLitres);
    ind.costPerMWh = perUnit(ind.cost * ind.shares.electricity, products.electricityMWh);
    ind.marginPerHectare = perUnit(ind.balance, season.landArea);
    if (!(ind.shares.ethanol > 0))
        ind.costPerLitre.reset();
    if (!(ind.shares.electricity > 0))
        ind.costPerMWh.reset();
    ind.npv = netPresentValue(options.discountPercent, ind.cashFlows);
    ind.irr = internalRateOfReturn(ind.cashFlows);
    ind.simplePayback = paybackYears(ind.cashFlows, 0);
    ind.discountedPayback = paybackYears(ind.cashFlows, options.discountPercent);
    return ind;
}

std::vector<TornadoBar> Tornado(const Season &season, const std::vector<bool> &included,
                                const EconomicsOptions &options, double percent) {
    const double lo = 1 - percent / 100;
    const double hi = 1 + percent / 100;
    using Field = double Scaling::*;
    const std::pair<QString, Field> factors[] = {
        {QStringLiteral("Yield"), &Scaling::yield},
        {QStringLiteral("Ethanol price"), &Scaling::ethanolPrice},
        {QStringLiteral("Electricity price"), &Scaling::electricityPrice},
        {QStringLiteral("Labour cost"), &Scaling::labour},
        {QStringLiteral("Energy cost"), &Scaling::energy},
        {QStringLiteral("Capital cost"), &Scaling::capital},
    };
    std::vector<TornadoBar> bars;
    for (const auto &[name, field] : factors) {
        TornadoBar bar;
        bar.factor = name;
        Scaling s;
        s.*field = lo;
        bar.low = ScaledIndicators(season, included, options, s).npv;
        s.*field = hi;
        bar.high = ScaledIndicators(season, included, options, s).npv;
        bars.push_back(bar);
    }
    std::stable_sort(bars.begin(), bars.end(), [](const TornadoBar &a, const TornadoBar &b) {
        return a.swing() > b.swing();
    });
    return bars;
}

QString perUnitText(const std::optional<double> &value, int decimals) {
    if (!value || !std::isfinite(*value))
        return QStringLiteral("\u2014");
    return QString::number(*value, 'f', decimals);
}

QString internalRateText(const InternalRate &irr) {
    if (irr.ratesPercent.empty())
        return irr.signChanges == 0 ? QStringLiteral("no IRR (the cash flow never changes sign)")
                                    : QStringLiteral("no IRR (the NPV is never 0)");
    if (irr.ratesPercent.size() == 1)
        return QString::number(irr.ratesPercent.front(), 'f', 1) + QStringLiteral(" %");
    QStringList rates;
    for (const double r : irr.ratesPercent)
        rates << QString::number(r, 'f', 1) + QStringLiteral(" %");
    return QStringLiteral("several: ") + rates.join(QStringLiteral(", "));
}

QString paybackText(const std::optional<double> &years, int seasons) {
    if (!years)
        return QStringLiteral("not within %1 seasons").arg(seasons);
    return QString::number(*years, 'f', 1) + QStringLiteral(" seasons");
}

QString allocationText(Allocation allocation) {
    return allocation == Allocation::EnergyContent
               ? QStringLiteral("joint costs allocated by energy content")
               : QStringLiteral("joint costs allocated by revenue share");
}

QStringList ItemsCsvHeader(const QString &currency) {
    const QString cur = money(currency);
    return {QStringLiteral("Section"),   QStringLiteral("Item"),
            QStringLiteral("Included"),  QStringLiteral("Quantity"),
            QStringLiteral("Unit"),      QStringLiteral("Rate"),
            QStringLiteral("Rate unit"), QStringLiteral("Amount (%1)").arg(cur)};
}

QList<QStringList> ItemsCsvRows(const Season &season, const std::vector<bool> &included,
                                const Indicators &ind, const EconomicsOptions &options,
                                const QString &currency) {
    const QString cur = money(currency);
    QList<QStringList> rows;
    for (std::size_t i = 0; i < season.items.size(); ++i) {
        const SeasonItem &item = season.items[i];
        rows << QStringList{item.isRevenue() ? QStringLiteral("Revenue") : QStringLiteral("Cost"),
                            item.item,
                            isIncluded(included, i) ? QStringLiteral("yes") : QStringLiteral("no"),
                            csvNumber(item.quantity),
                            item.unit,
                            csvNumber(item.rate),
                            item.rateUnit,
                            csvNumber(item.amount)};
    }
    const auto indicator = [&](const QString &name, const std::optional<double> &value,
                               const QString &unit) {
        rows << QStringList{QStringLiteral("Indicator"),
                            name,
                            QString(),
                            value ? csvNumber(*value) : QString(),
                            unit,
                            QString(),
                            QString(),
                            QString()};
    };
    indicator(QStringLiteral("Revenue"), ind.revenue, cur);
    indicator(QStringLiteral("Full cost"), ind.cost, cur);
    indicator(QStringLiteral("Full-cost balance"), ind.balance, cur);
    indicator(QStringLiteral("Calculation window balance (revenue less process labour and energy)"),
              season.calculationBalance, cur);
    indicator(QStringLiteral("Cost per tonne of fresh stalk crushed"), ind.costPerTonneCrushed,
              cur + QStringLiteral("/t"));
    indicator(
        QStringLiteral("Cost per litre of ethanol (%1)").arg(allocationText(options.allocation)),
        ind.costPerLitre, cur + QStringLiteral("/L"));
    indicator(
        QStringLiteral("Cost per MWh of electricity (%1)").arg(allocationText(options.allocation)),
        ind.costPerMWh, cur + QStringLiteral("/MWh"));
    indicator(QStringLiteral("Ethanol share of joint costs"), ind.shares.ethanol * 100,
              QStringLiteral("%"));
    indicator(QStringLiteral("Margin per hectare"), ind.marginPerHectare,
              cur + QStringLiteral("/ha"));
    indicator(QStringLiteral("Investment"), ind.investment, cur);
    indicator(
        QStringLiteral("NPV over %1 seasons at %2 % (inflation %3 %)")
            .arg(options.seasons)
            .arg(PlainDecimal(options.discountPercent), PlainDecimal(options.inflationPercent)),
        ind.npv, cur);
    if (ind.irr.ratesPercent.size() == 1)
        indicator(QStringLiteral("IRR"), ind.irr.ratesPercent.front(), QStringLiteral("%"));
    else
        indicator(QStringLiteral("IRR: ") + internalRateText(ind.irr), std::nullopt,
                  QStringLiteral("%"));
    indicator(QStringLiteral("Simple payback"), ind.simplePayback, QStringLiteral("seasons"));
    indicator(QStringLiteral("Discounted payback"), ind.discountedPayback,
              QStringLiteral("seasons"));
    return rows;
}

} // namespace zarn::processing
