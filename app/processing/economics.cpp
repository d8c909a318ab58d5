#include "processing/economics.h"

#include "base/csvfile.h"
#include "base/messages.h"
#include "base/numbers.h"
#include "data/lookup.h"
#include "processing/conversionunits.h"

#include "base/usererror.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace zarn::processing {

namespace {

const QString kSteamProductionStep = QStringLiteral("Steam Production");

QString money(const QString &currency) {
    return currency.isEmpty() ? QStringLiteral("money") : currency;
}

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

// The driver of a step of the calculation, by its name (any case): what the
// step's work grows with.
struct StepDriver {
    ItemKind kind;
    Driver driver;
    ProductUse use;
};
StepDriver driverOfStep(const QString &name) {
    const QString n = name.simplified().toLower();
    const auto is = [&](const char *word) { return n.contains(QLatin1String(word)); };
    if (is("land rent") || is("crop management") || is("land preparation") || is("seed") ||
        is("sowing") || is("planting"))
        return {ItemKind::Land, Driver::Hectare, ProductUse::Joint};
    if (is("unloading") || is("loading") || is("harvest") || is("storage"))
        return {ItemKind::Operating, Driver::TonneHarvested, ProductUse::Joint};
    if (is("transport"))
        return {ItemKind::Operating, Driver::TonneKm, ProductUse::Joint};
    if (is("mill") || is("diffusion") || is("juice") || is("fibre") || is("crush"))
        return {ItemKind::Operating, Driver::TonneCrushed, ProductUse::Joint};
    if (is("ferment") || is("distil"))
        return {ItemKind::Operating, Driver::LitreEthanol, ProductUse::Ethanol};
    if (is("steam"))
        return {ItemKind::Operating, Driver::TonneSteam, ProductUse::Joint};
    if (is("electricity"))
        return {ItemKind::Operating, Driver::MWh, ProductUse::Electricity};
    return {ItemKind::Operating, Driver::Season, ProductUse::Joint};
}

ProductInputs productInputs(const SeasonData &data, const SeasonQuantities &q) {
    ProductInputs in;
    in.yieldPerHectare = q.yieldPerHectare;
    in.landArea = q.landArea;
    in.sugarPercent = data.variety.sugarPercent;
    in.fibrePercent = data.variety.fibrePercent;
    in.moisturePercent = data.variety.moisturePercent;
    in.steamBagasseRatio = data.steamBagasseRatio;
    in.moistBagasseEnergy = data.moistBagasseEnergy;
    return in;
}

QString quantityText(double value) {
    return QLocale::c().toString(value, 'f', value == std::round(value) ? 0 : 1);
}

// Each step's rate per unit of its driver. A per-hectare step keeps the cost
// per hectare recorded as its sub-total (its labour and energy rows are that
// cost, so they are not counted again); else, or for any other step, the
// step's season total (labour and all three energies) is divided by the
// quantity of its driver in the calculation's own season. A step whose driver
// that season does not have is charged its total per season.
void deriveRates(SeasonData &data) {
    const Products reference = products(productInputs(data, data.referenceSeason));
    const QString cur = money(data.currency);
    const QString season = QStringLiteral("%1 t/ha on %2 ha")
                               .arg(quantityText(data.referenceSeason.yieldPerHectare),
                                    quantityText(data.referenceSeason.landArea));
    for (const ProcessRecord &r : data.records) {
        const double labour = r.duration * r.labourReqd * r.labourCost;
        const double energy = r.duration * (r.energy1Cost + r.energy2Cost + r.energy3Cost);
        data.processLabour += labour;
        data.processEnergy += energy;
        const double total = labour + energy;
        const StepDriver step = driverOfStep(r.processName);
        CostRate rate;
        rate.item =
            r.processName.trimmed().isEmpty() ? QStringLiteral("(unnamed step)") : r.processName;
        rate.kind = step.kind;
        rate.driver = step.driver;
        rate.use = step.use;
        if (total > 0) {
            rate.labourPart = labour / total;
            rate.energyPart = energy / total;
        }
        const double quantity =
            driverQuantity(step.driver, reference, data.referenceSeason, data.reference.haulKm,
                           data.crushRate, kDefaultMillHoursPerYear);
        if (step.driver == Driver::Hectare && r.subTotCost > 0) {
            rate.rate = r.subTotCost;
            rate.derivation =
                total > 0 ? QStringLiteral("recorded cost per ha (its labour and energy, %1 %2 "
                                           "a season, are this cost and not counted again)")
                                .arg(quantityText(total), cur)
                          : QStringLiteral("recorded cost per ha");
        } else if (total == 0) {
            rate.derivation = QStringLiteral("nothing recorded");
        } else if (step.driver == Driver::Season) {
            rate.rate = total;
            rate.derivation = QStringLiteral("season total as recorded (labour and energy)");
        } else if (quantity > 0) {
            rate.rate = total / quantity;
            rate.derivation = QStringLiteral("season total %1 %2 (labour and energy) over %3 %4 of "
                                             "the calculation's season (%5)")
                                  .arg(quantityText(total), cur, quantityText(quantity),
                                       driverUnit(step.driver), season);
        } else {
            rate.driver = Driver::Season;
            rate.rate = total;
            rate.derivation = QStringLiteral("season total as recorded: the calculation's season "
                                             "(%1) has no %2 to divide it by")
                                  .arg(season, driverUnit(step.driver));
        }
        data.rates.push_back(std::move(rate));
    }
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

bool isIncluded(const std::vector<bool> &included, std::size_t i) {
    return i >= included.size() || included[i];
}

std::optional<double> perUnit(double amount, double units) {
    if (!(units > 0) || !std::isfinite(amount / units))
        return std::nullopt;
    return amount / units;
}

} // namespace

QString driverUnit(Driver driver) {
    switch (driver) {
    case Driver::Hectare:
        return QStringLiteral("ha");
    case Driver::TonneHarvested:
        return QStringLiteral("t harvested");
    case Driver::TonneKm:
        return QStringLiteral("t.km hauled");
    case Driver::TonneCrushed:
        return QStringLiteral("t crushed");
    case Driver::LitreEthanol:
        return QStringLiteral("L ethanol");
    case Driver::TonneSteam:
        return QStringLiteral("t steam");
    case Driver::MWh:
        return QStringLiteral("MWh");
    case Driver::IrrigationMmHa:
        return QStringLiteral("mm.ha irrigated");
    case Driver::NitrogenKg:
        return QStringLiteral("kg N");
    case Driver::CrushHour:
        return QStringLiteral("h crushing sorghum");
    case Driver::Season:
        return QStringLiteral("season");
    case Driver::Investment:
        return QStringLiteral("invested");
    }
    return QString();
}

double driverQuantity(Driver driver, const Products &p, const SeasonQuantities &q, double haulKm,
                      double crushRate, double millHoursPerYear) {
    switch (driver) {
    case Driver::Hectare:
        return q.landArea;
    case Driver::TonneHarvested:
    case Driver::TonneCrushed:
        return p.freshWeight;
    case Driver::TonneKm:
        return p.freshWeight * haulKm;
    case Driver::LitreEthanol:
        return p.ethanolLitres;
    case Driver::TonneSteam:
        return p.ethanolSteam + p.electricitySteam;
    case Driver::MWh:
        return p.electricityMWh;
    case Driver::IrrigationMmHa:
        return q.irrigationMm * q.landArea;
    case Driver::NitrogenKg:
        return q.nitrogenKgPerHa * q.landArea;
    case Driver::CrushHour:
        return crushRate > 0 ? std::min(p.freshWeight / crushRate, std::max(0.0, millHoursPerYear))
                             : 0.0;
    case Driver::Season:
        return 1;
    case Driver::Investment:
        return 0;
    }
    return 0;
}

QString capitalChargeText(CapitalCharge charge) {
    switch (charge) {
    case CapitalCharge::Incremental:
        return QStringLiteral("capital incremental (the sorghum season's machinery; the cane "
                              "mill's units exist already)");
    case CapitalCharge::SharedByUse:
        return QStringLiteral("capital shared by use (the mill's units by the hours they crush "
                              "sorghum in their year)");
    case CapitalCharge::StandAlone:
        return QStringLiteral("capital of a stand-alone plant (every unit bought new)");
    }
    return QString();
}

double ReadAmount(const QString &text, const QString &field, bool mayBeNegative, double largest) {
    const QString t = text.trimmed();
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator); // "1,500" is no number here
    bool ok = false;
    const double value = c.toDouble(t, &ok);
    if (t.isEmpty())
        throw UserError(QStringLiteral("Season Economics"),
                        QStringLiteral("%1 is blank: type a number.").arg(field));
    if (!ok || !std::isfinite(value))
        throw UserError(QStringLiteral("Season Economics"),
                        QStringLiteral("%1 is not a number: \"%2\".").arg(field, printable(t)));
    if (value < 0 && !mayBeNegative)
        throw UserError(QStringLiteral("Season Economics"),
                        QStringLiteral("%1 cannot be negative: %2.").arg(field, t));
    if (value > largest)
        throw UserError(QStringLiteral("Season Economics"),
                        QStringLiteral("%1 is out of range: %2 (at most %3).")
                            .arg(field, printable(t), PlainDecimal(largest)));
    return value;
}

namespace {
void checkAmount(double value, const QString &field) {
    if (!std::isfinite(value))
        throw UserError(QStringLiteral("Season Economics"),
                        QStringLiteral("%1 is not a finite number.").arg(field));
    if (value < 0)
        throw UserError(
            QStringLiteral("Season Economics"),
            QStringLiteral("%1 cannot be negative: %2.").arg(field, PlainDecimal(value)));
}
} // namespace

void CheckPriceScenario(const PriceScenario &p) {
    checkAmount(p.ethanolPrice, QStringLiteral("The ethanol price"));
    checkAmount(p.electricityPrice, QStringLiteral("The electricity price"));
    checkAmount(p.waterPrice, QStringLiteral("The water price"));
    checkAmount(p.pumpingKWhPerMmHa, QStringLiteral("The pumping energy"));
    checkAmount(p.pumpingPrice, QStringLiteral("The pumping electricity price"));
    checkAmount(p.nitrogenPrice, QStringLiteral("The nitrogen price"));
    checkAmount(p.haulKm, QStringLiteral("The haul distance"));
}

void CheckSeasonQuantities(const SeasonQuantities &q) {
    checkAmount(q.yieldPerHectare, QStringLiteral("The yield"));
    checkAmount(q.landArea, QStringLiteral("The land area"));
    checkAmount(q.irrigationMm, QStringLiteral("The irrigation"));
    checkAmount(q.nitrogenKgPerHa, QStringLiteral("The nitrogen"));
}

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
    // The NPV is scanned on a grid of rates from just above -100 % upwards,
    // finer near 0, then doubling without end until the NPV has taken the sign
    // it keeps for ever higher rates (that of the first cash that is not 0),
    // and every crossing is narrowed down by bisection.
    std::vector<double> grid;
    for (double gap = 1e-9; gap < 1; gap *= 10)
        grid.push_back(-100 + gap);
    for (double r = -99; r < 100; r += 0.5)
        grid.push_back(r);
    for (double r = 100; r <= 10000; r *= 1.05)
        grid.push_back(r);
    double limitSign = 0;
    for (const double flow : flows)
        if (flow != 0) {
            limitSign = flow > 0 ? 1 : -1;
            break;
        }
    {
        double r = grid.back();
        const auto npvAtR = [&](double rate) { return netPresentValue(rate, flows); };
        while (std::isfinite(r) && r < 1e300) {
            const double npv = npvAtR(r);
            if (npv != 0 && (npv > 0) == (limitSign > 0))
                break;
            r *= 2;
            grid.push_back(r);
        }
    }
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
            for (int step = 0; step < 400 && hi - lo > 1e-10 * std::max(1.0, std::abs(lo));
                 ++step) {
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
    // The last season that ends with the cumulative cash negative, and that
    // cumulative: the payback falls within the season after it.
    std::optional<std::size_t> lastNegative;
    double negativeCumulative = 0;
    std::vector<double> discounted(flows.size());
    for (std::size_t t = 0; t < flows.size(); ++t) {
        discounted[t] = flows[t] / discount;
        discount *= factor;
        cumulative += discounted[t];
        if (cumulative < 0) {
            lastNegative = t;
            negativeCumulative = cumulative;
        }
    }
    if (!lastNegative)
        return 0.0;
    const std::size_t t = *lastNegative;
    if (t + 1 >= flows.size())
        return std::nullopt;
    return static_cast<double>(t) + (-negativeCumulative / discounted[t + 1]);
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
    if (!setting.crushingMethod.isEmpty())
        if (const auto c = findCrushing(db, setting.crushingMethod))
            data.crushRate = c->processRate;
    PriceScenario &ref = data.reference;
    ref.name = kReferencePrices;
    ref.ethanolPrice = findEnergyCost(db, kEthanolDescription).value_or(0);
    ref.electricityPrice = findEnergyCost(db, kElectricityDescription).value_or(0);
    ref.waterPrice = kDefaultWaterPrice;
    ref.pumpingKWhPerMmHa = kDefaultPumpingKWh;
    ref.pumpingPrice = ref.electricityPrice;
    ref.nitrogenPrice = kDefaultNitrogenPrice;
    ref.haulKm = kDefaultHaulKm;
    if (const auto e = db::lastMatch(db, QStringLiteral("Energy"), QStringLiteral("Description"),
                                     kEthanolDescription)) {
        const double mjPerLitre = LeadingNumber(e->text(QStringLiteral("EnergyUnit"))) *
                                  e->number(QStringLiteral("Density"));
        if (mjPerLitre > 0)
            data.ethanolMJPerLitre = mjPerLitre;
    }
    data.referenceSeason.yieldPerHectare = std::max(0.0, setting.referenceYield);
    data.referenceSeason.landArea = std::max(0.0, setting.referenceArea);
    deriveRates(data);

    // The machinery: every Equipment record, annualised with its own interest and lifetime.
    {
        // One statement for the four fields, read straight from SQLite: the
        // table may hold thousands of machines.
        const QString source = QStringLiteral("Equipment");
        db::ForEachRow(
            db,
            QStringLiteral("SELECT \"Type\", \"Capital Cost\", \"AnnualInterest\", "
                           "\"Lifetime\" FROM \"Equipment\" ORDER BY rowid"),
            [&](const db::RowView &row) {
                CapitalUnit unit;
                unit.name = row.text(0);
                unit.source = source;
                unit.capitalCost = row.number(1);
                unit.interestPercent = row.number(2);
                unit.lifetime = row.number(3);
                data.capital.push_back(std::move(unit));
            },
            QStringLiteral("The table Equipment of %1 cannot be read for its capital costs "
                           "(Type, Capital Cost, AnnualInterest, Lifetime)")
                .arg(db.path()));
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

CostOptions referenceOptions(const SeasonData &data) {
    CostOptions o;
    o.prices = data.reference;
    return o;
}

Season CostSeason(const SeasonData &data, double yieldPerHectare, double landArea) {
    SeasonQuantities q;
    q.yieldPerHectare = yieldPerHectare;
    q.landArea = landArea;
    return CostSeason(data, q, referenceOptions(data));
}

Season CostSeason(const SeasonData &data, const SeasonQuantities &quantities,
                  const CostOptions &options) {
    Season s;
    s.quantities = quantities;
    s.options = options;
    if (s.options.prices.name.isEmpty())
        s.options.prices = data.reference;
    const PriceScenario &prices = s.options.prices;
    s.landArea = quantities.landArea;
    s.yieldPerHectare = quantities.yieldPerHectare;
    s.inputs = productInputs(data, quantities);
    s.products = products(s.inputs);
    s.ethanolMJPerLitre = data.ethanolMJPerLitre;
    s.crushRate = data.crushRate;

    const QString cur = money(data.currency);
    std::vector<SeasonItem> &items = s.items;
    items.reserve(data.rates.size() + 2 * data.capital.size() + 6);
    const auto quantityOf = [&](Driver driver) {
        return driverQuantity(driver, s.products, quantities, prices.haulKm, s.crushRate,
                              s.options.millHoursPerYear);
    };
    for (const CostRate &r : data.rates) {
        SeasonItem row;
        row.item = r.item;
        row.kind = r.kind;
        row.driver = r.driver;
        row.use = r.use;
        row.quantity = quantityOf(r.driver);
        row.unit = driverUnit(r.driver);
        row.rate = r.rate;
        row.rateUnit = cur + u'/' + driverUnit(r.driver);
        row.amount = row.quantity * row.rate;
        row.labourPart = r.labourPart;
        row.energyPart = r.energyPart;
        row.derivation = r.derivation;
        items.push_back(std::move(row));
    }

    // What the season's own water and nitrogen cost.
    const auto perUnitRow = [&](QString item, ItemKind kind, Driver driver, double rate,
                                QString derivation, double energyPart) {
        SeasonItem row;
        row.item = std::move(item);
        row.kind = kind;
        row.driver = driver;
        row.quantity = quantityOf(driver);
        row.unit = driverUnit(driver);
        row.rate = rate;
        row.rateUnit = cur + u'/' + driverUnit(driver);
        row.amount = row.quantity * rate;
        row.energyPart = energyPart;
        row.derivation = std::move(derivation);
        items.push_back(std::move(row));
    };
    perUnitRow(QStringLiteral("Irrigation water"), ItemKind::Water, Driver::IrrigationMmHa,
               prices.waterPrice,
               QStringLiteral("water price of the price scenario (1 mm on 1 ha is 10 m3)"), 0);
    perUnitRow(
        QStringLiteral("Irrigation pumping"), ItemKind::Water, Driver::IrrigationMmHa,
        prices.pumpingKWhPerMmHa * prices.pumpingPrice,
        QStringLiteral("%1 kWh per mm.ha at %2 %3/kWh")
            .arg(PlainDecimal(prices.pumpingKWhPerMmHa), PlainDecimal(prices.pumpingPrice), cur),
        1);
    perUnitRow(QStringLiteral("Nitrogen"), ItemKind::Nitrogen, Driver::NitrogenKg,
               prices.nitrogenPrice,
               QStringLiteral("nitrogen price of the price scenario, per kg N applied"), 0);

    // Capital: machines mostly share their interest and lifetime, so each
    // pair's factor and caption are worked out once.
    std::map<std::pair<double, double>, std::pair<double, QString>> recovery;
    const QString invested = cur + QStringLiteral(" invested");
    const double millHours = s.options.millHoursPerYear;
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
        const auto &[crf, crfText] = found->second;
        SeasonItem row;
        row.item =
            QStringLiteral("Capital: ") + unit.name + QStringLiteral(" (") + unit.source + u')';
        row.kind = ItemKind::Capital;
        row.lifetime = std::max(1.0, unit.lifetime);
        const CapitalCharge charge = unit.millUnit() ? s.options.charge : CapitalCharge::StandAlone;
        switch (charge) {
        case CapitalCharge::StandAlone:
            row.driver = Driver::Investment;
            row.quantity = unit.capitalCost;
            row.unit = invested;
            row.rate = crf;
            row.rateUnit = crfText;
            row.amount = unit.capitalCost * crf;
            row.investment = unit.capitalCost;
            row.derivation =
                unit.millUnit()
                    ? QStringLiteral("stand-alone plant: bought new and charged whole, "
                                     "annualised with the capital recovery factor")
                    : QStringLiteral("field machinery of the sorghum crop: charged whole, "
                                     "annualised with the capital recovery factor");
            break;
        case CapitalCharge::Incremental:
            row.driver = Driver::Investment;
            row.quantity = unit.capitalCost;
            row.unit = invested;
            row.rate = 0;
            row.rateUnit = QStringLiteral("not charged");
            row.amount = 0;
            row.derivation = QStringLiteral("part of the existing cane mill: the sorghum season "
                                            "adds no capital (incremental)");
            break;
        case CapitalCharge::SharedByUse: {
            const double annual = unit.capitalCost * crf;
            row.driver = Driver::CrushHour;
            row.quantity = quantityOf(Driver::CrushHour);
            row.unit = driverUnit(Driver::CrushHour);
            row.rate = millHours > 0 ? annual / millHours : 0;
            row.rateUnit = cur + QStringLiteral("/h");
            row.amount = row.quantity * row.rate;
            row.derivation =
                QStringLiteral("shared by use: annual charge %1 (%2 x %3) over the mill's %4 h "
                               "a year, for the hours it crushes sorghum")
                    .arg(PlainDecimal(std::round(annual * 100) / 100),
                         PlainDecimal(unit.capitalCost), crfText, PlainDecimal(millHours));
            break;
        }
        }
        items.push_back(std::move(row));
        if (unit.millUnit()) {
            SeasonItem m;
            m.item = QStringLiteral("Maintenance: %1").arg(unit.name);
            m.kind = ItemKind::Maintenance;
            m.driver = Driver::Season;
            m.quantity = unit.maintenanceQuantity;
            m.unit = unit.maintenanceQuantityUnit;
            m.rate = unit.maintenanceRate;
            m.rateUnit = unit.maintenanceUnit.isEmpty() ? cur : unit.maintenanceUnit;
            m.amount = m.quantity * m.rate;
            m.derivation = QStringLiteral("fixed per season: the unit's output over the hours of "
                                          "its step in the calculation");
            items.push_back(std::move(m));
        }
    }

    const auto revenueRow = [&](QString item, ItemKind kind, Driver driver, double quantity,
                                QString unit, double price, QString rateUnit) {
        SeasonItem row;
        row.item = std::move(item);
        row.kind = kind;
        row.driver = driver;
        row.quantity = quantity;
        row.unit = std::move(unit);
        row.rate = price;
        row.rateUnit = std::move(rateUnit);
        row.amount = quantity * price;
        row.derivation = QStringLiteral("price of the price scenario \"%1\"").arg(prices.name);
        items.push_back(std::move(row));
    };
    revenueRow(QStringLiteral("Revenue: ethanol"), ItemKind::EthanolRevenue, Driver::LitreEthanol,
               s.products.ethanolLitres, QStringLiteral("L"), prices.ethanolPrice,
               cur + QStringLiteral("/L"));
    revenueRow(QStringLiteral("Revenue: electricity"), ItemKind::ElectricityRevenue, Driver::MWh,
               s.products.electricityMWh * 1000, QStringLiteral("kWh"), prices.electricityPrice,
               cur + QStringLiteral("/kWh"));

    for (const SeasonItem &item : items) {
        if (item.isRevenue())
            s.revenue += item.amount;
        else
            s.fullCost += item.amount;
    }
    s.fullCostMargin = s.revenue - s.fullCost;

    // The calculation window's balance, at the reference prices.
    s.processLabour = data.processLabour;
    s.processEnergy = data.processEnergy;
    RevenueInputs rin;
    rin.ethanolPrice = data.reference.ethanolPrice;
    rin.electricityPrice = data.reference.electricityPrice;
    rin.ethanolLitres = s.products.ethanolLitres;
    rin.electricityMWh = s.products.electricityMWh;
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
    const auto amountOf = [&](const SeasonItem &item) {
        if (scaling.yield == 1)
            return item.amount;
        switch (item.driver) {
        case Driver::Season:
        case Driver::Investment:
            return item.amount;
        case Driver::MWh:
            if (item.isRevenue())
                return products.electricityMWh * 1000 * item.rate;
            break;
        default:
            break;
        }
        return item.rate * driverQuantity(item.driver, products, season.quantities,
                                          season.options.prices.haulKm, season.crushRate,
                                          season.options.millHoursPerYear);
    };
    Indicators ind;
    double ethanolRevenue = 0, electricityRevenue = 0;
    double ethanolCost = 0, electricityCost = 0, jointCost = 0;
    const int seasons = std::max(1, options.seasons);
    ind.cashFlows.assign(static_cast<std::size_t>(seasons) + 1, 0.0);
    // Prices of season t relative to the first: (1 + inflation)^t in nominal
    // terms, the same throughout in real terms.
    const double growth =
        options.discounting == Discounting::Nominal ? 1 + options.inflationPercent / 100 : 1.0;
    std::vector<double> prices(static_cast<std::size_t>(seasons) + 1, 1.0);
    for (std::size_t t = 1; t < prices.size(); ++t)
        prices[t] = prices[t - 1] * growth;
    for (std::size_t i = 0; i < season.items.size(); ++i) {
        const SeasonItem &item = season.items[i];
        if (!isIncluded(included, i))
            continue;
        double cost = 0;
        switch (item.kind) {
        case ItemKind::EthanolRevenue:
            ethanolRevenue += amountOf(item) * scaling.ethanolPrice;
            continue;
        case ItemKind::ElectricityRevenue:
            electricityRevenue += amountOf(item) * scaling.electricityPrice;
            continue;
        case ItemKind::Capital: {
            cost = amountOf(item) * scaling.capital;
            if (item.investment > 0) {
                const double investment = item.investment * scaling.capital;
                ind.investment += investment;
                // Laid out at the start and again whenever the unit's life
                // ends within the horizon, at the prices of that season.
                const int life = std::max(1, static_cast<int>(std::lround(item.lifetime)));
                int last = 0;
                for (int t = 0; t < seasons; t += life) {
                    ind.cashFlows[static_cast<std::size_t>(t)] -=
                        investment * prices[static_cast<std::size_t>(t)];
                    last = t;
                }
                if (options.residualValue) {
                    const int used = seasons - last;
                    const double residual = investment * std::max(0, life - used) / life *
                                            prices[static_cast<std::size_t>(seasons) - 1];
                    ind.residualValue += residual;
                    ind.cashFlows[static_cast<std::size_t>(seasons)] += residual;
                }
            } else {
                ind.operating += cost; // a yearly charge
            }
            break;
        }
        default: {
            const double factor =
                1 + item.labourPart * (scaling.labour - 1) + item.energyPart * (scaling.energy - 1);
            cost = amountOf(item) * factor;
            ind.operating += cost;
            break;
        }
        }
        ind.cost += cost;
        (item.use == ProductUse::Ethanol       ? ethanolCost
         : item.use == ProductUse::Electricity ? electricityCost
                                               : jointCost) += cost;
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
    ind.costPerLitre =
        perUnit(ethanolCost + jointCost * ind.shares.ethanol, products.ethanolLitres);
    ind.costPerMWh =
        perUnit(electricityCost + jointCost * ind.shares.electricity, products.electricityMWh);
    ind.marginPerHectare = perUnit(ind.balance, season.landArea);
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

QString discountingText(const EconomicsOptions &o) {
    return o.discounting == Discounting::Nominal
               ? QStringLiteral("nominal: cash grows %1 % a year with inflation, discounted at "
                                "%2 % nominal")
                     .arg(PlainDecimal(o.inflationPercent), PlainDecimal(o.discountPercent))
               : QStringLiteral("real: cash at today's prices, discounted at %1 % real")
                     .arg(PlainDecimal(o.discountPercent));
}

QStringList ItemsCsvHeader(const QString &currency) {
    const QString cur = money(currency);
    return {QStringLiteral("Section"),   QStringLiteral("Item"),
            QStringLiteral("Included"),  QStringLiteral("Quantity"),
            QStringLiteral("Unit"),      QStringLiteral("Rate"),
            QStringLiteral("Rate unit"), QStringLiteral("Amount (%1)").arg(cur),
            QStringLiteral("Driver"),    QStringLiteral("How the rate was worked out")};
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
                            csvNumber(item.amount),
                            driverUnit(item.driver),
                            item.derivation};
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
                            QString(),
                            QString(),
                            QString()};
    };
    indicator(QStringLiteral("Price scenario: ") + season.options.prices.name, std::nullopt,
              QString());
    indicator(QStringLiteral("Capital: ") + capitalChargeText(season.options.charge), std::nullopt,
              QString());
    indicator(QStringLiteral("Revenue"), ind.revenue, cur);
    indicator(QStringLiteral("Full cost (every ticked cost, capital annualised)"), ind.cost, cur);
    indicator(kFullCostMarginLabel + QStringLiteral(" (revenue less the full cost)"), ind.balance,
              cur);
    indicator(kProcessBalanceLabel, season.calculationBalance, cur);
    indicator(QStringLiteral("Cost per tonne of fresh stalk crushed"), ind.costPerTonneCrushed,
              cur + QStringLiteral("/t"));
    indicator(QStringLiteral("Cost per litre of ethanol (its own costs and its share of the "
                             "joint ones, %1)")
                  .arg(allocationText(options.allocation)),
              ind.costPerLitre, cur + QStringLiteral("/L"));
    indicator(QStringLiteral("Cost per MWh of electricity (its own costs and its share of the "
                             "joint ones, %1)")
                  .arg(allocationText(options.allocation)),
              ind.costPerMWh, cur + QStringLiteral("/MWh"));
    indicator(QStringLiteral("Ethanol share of joint costs"), ind.shares.ethanol * 100,
              QStringLiteral("%"));
    indicator(QStringLiteral("Full-cost margin per hectare"), ind.marginPerHectare,
              cur + QStringLiteral("/ha"));
    indicator(QStringLiteral("Investment"), ind.investment, cur);
    indicator(QStringLiteral("Residual value at the end of the horizon"), ind.residualValue, cur);
    indicator(QStringLiteral("NPV over %1 seasons (%2)")
                  .arg(options.seasons)
                  .arg(discountingText(options)),
              ind.npv, cur);
    if (ind.irr.ratesPercent.size() == 1)
        indicator(QStringLiteral("IRR"), ind.irr.ratesPercent.front(), QStringLiteral("%"));
    else
        indicator(QStringLiteral("IRR: ") + internalRateText(ind.irr), std::nullopt,
                  QStringLiteral("%"));
    indicator(QStringLiteral("Simple payback (cumulative cash non-negative for good)"),
              ind.simplePayback, QStringLiteral("seasons"));
    indicator(QStringLiteral("Discounted payback (cumulative cash non-negative for good)"),
              ind.discountedPayback, QStringLiteral("seasons"));
    return rows;
}

namespace {

// Columns of table EconomicsScenario after Name and Current, in order.
const char *const kScenarioColumns[] = {
    "EthanolPrice",  "ElectricityPrice", "WaterPrice",    "PumpingKWh", "PumpingPrice",
    "NitrogenPrice", "HaulKm",           "Yield",         "ModelYield", "Area",
    "Irrigation",    "Nitrogen",         "CapitalCharge", "MillHours",  "Seasons",
    "Discount",      "Inflation",        "Discounting",   "Residual",   "Allocation"};

std::vector<double> scenarioValues(const EconomicsSettings &e) {
    const PriceScenario &p = e.prices;
    return {p.ethanolPrice,
            p.electricityPrice,
            p.waterPrice,
            p.pumpingKWhPerMmHa,
            p.pumpingPrice,
            p.nitrogenPrice,
            p.haulKm,
            e.season.yieldPerHectare,
            e.modelYield,
            e.season.landArea,
            e.season.irrigationMm,
            e.season.nitrogenKgPerHa,
            static_cast<double>(e.cost.charge),
            e.cost.millHoursPerYear,
            static_cast<double>(e.economics.seasons),
            e.economics.discountPercent,
            e.economics.inflationPercent,
            static_cast<double>(e.economics.discounting),
            e.economics.residualValue ? 1.0 : 0.0,
            static_cast<double>(e.economics.allocation)};
}

QSqlQuery scenarioQuery(const db::Database &db, const QString &sql,
                        const QVariantList &values = {}) {
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        db::fail(QStringLiteral("The table %1 of %2 cannot be used: %3")
                     .arg(kScenarioTable, db.path(), q.lastError().text()));
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        db::fail(QStringLiteral("The table %1 of %2 cannot be written or read: %3")
                     .arg(kScenarioTable, db.path(), q.lastError().text()));
    return q;
}

} // namespace

void SaveEconomicsSettings(const db::Database &db, const EconomicsSettings &settings) {
    if (settings.prices.name.trimmed().isEmpty())
        throw UserError(QStringLiteral("Season Economics"),
                        QStringLiteral("The price scenario has no name: type one."));
    CheckPriceScenario(settings.prices);
    CheckSeasonQuantities(settings.season);
    checkAmount(settings.cost.millHoursPerYear, QStringLiteral("The mill's hours a year"));
    checkAmount(settings.economics.discountPercent, QStringLiteral("The discount rate"));
    if (!std::isfinite(settings.economics.inflationPercent))
        throw UserError(QStringLiteral("Season Economics"),
                        QStringLiteral("The inflation is not a finite number."));
    if (settings.economics.seasons < 1)
        throw UserError(QStringLiteral("Season Economics"),
                        QStringLiteral("The horizon must be at least one season."));
    db::Transaction t(db);
    QString columns;
    for (const char *c : kScenarioColumns)
        columns += QStringLiteral(", \"%1\" REAL").arg(QLatin1String(c));
    scenarioQuery(db, QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (\"Name\" TEXT PRIMARY "
                                     "KEY, \"Current\" INTEGER%2)")
                          .arg(kScenarioTable, columns));
    scenarioQuery(db, QStringLiteral("UPDATE \"%1\" SET \"Current\" = 0").arg(kScenarioTable));
    QString names = QStringLiteral("\"Name\", \"Current\"");
    QString marks = QStringLiteral("?, 1");
    for (const char *c : kScenarioColumns) {
        names += QStringLiteral(", \"%1\"").arg(QLatin1String(c));
        marks += QStringLiteral(", ?");
    }
    QVariantList values{settings.prices.name.trimmed()};
    for (const double v : scenarioValues(settings))
        values << v;
    // An upsert keeps the scenario's place in the order of first storing.
    QString updates = QStringLiteral("\"Current\" = 1");
    for (const char *c : kScenarioColumns)
        updates += QStringLiteral(", \"%1\" = excluded.\"%1\"").arg(QLatin1String(c));
    scenarioQuery(db,
                  QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3) ON CONFLICT(\"Name\") DO "
                                 "UPDATE SET %4")
                      .arg(kScenarioTable, names, marks, updates),
                  values);
    t.commit();
}

std::optional<EconomicsSettings> LoadEconomicsSettings(const db::Database &db,
                                                       const QString &name) {
    if (!db.hasTable(kScenarioTable))
        return std::nullopt;
    QString columns = QStringLiteral("\"Name\"");
    for (const char *c : kScenarioColumns)
        columns += QStringLiteral(", \"%1\"").arg(QLatin1String(c));
    QSqlQuery q =
        name.isEmpty()
            ? scenarioQuery(db, QStringLiteral("SELECT %1 FROM \"%2\" WHERE \"Current\" = 1")
                                    .arg(columns, kScenarioTable))
            : scenarioQuery(db,
                            QStringLiteral("SELECT %1 FROM \"%2\" WHERE \"Name\" = ?")
                                .arg(columns, kScenarioTable),
                            {name.trimmed()});
    if (!q.next())
        return std::nullopt;
    EconomicsSettings e;
    const auto v = [&](int column) { return q.value(column + 1).toDouble(); };
    e.prices.name = q.value(0).toString();
    e.prices.ethanolPrice = v(0);
    e.prices.electricityPrice = v(1);
    e.prices.waterPrice = v(2);
    e.prices.pumpingKWhPerMmHa = v(3);
    e.prices.pumpingPrice = v(4);
    e.prices.nitrogenPrice = v(5);
    e.prices.haulKm = v(6);
    e.season.yieldPerHectare = v(7);
    e.modelYield = v(8);
    e.season.landArea = v(9);
    e.season.irrigationMm = v(10);
    e.season.nitrogenKgPerHa = v(11);
    e.cost.charge = static_cast<CapitalCharge>(std::clamp(static_cast<int>(v(12)), 0, 2));
    e.cost.millHoursPerYear = v(13);
    e.economics.seasons = std::max(1, static_cast<int>(v(14)));
    e.economics.discountPercent = v(15);
    e.economics.inflationPercent = v(16);
    e.economics.discounting = v(17) == 1 ? Discounting::Real : Discounting::Nominal;
    e.economics.residualValue = v(18) != 0;
    e.economics.allocation = v(19) == 1 ? Allocation::RevenueShare : Allocation::EnergyContent;
    e.cost.prices = e.prices;
    return e;
}

QStringList EconomicsScenarioNames(const db::Database &db) {
    QStringList names;
    if (!db.hasTable(kScenarioTable))
        return names;
    QSqlQuery q = scenarioQuery(
        db, QStringLiteral("SELECT \"Name\" FROM \"%1\" ORDER BY rowid").arg(kScenarioTable));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

} // namespace zarn::processing
