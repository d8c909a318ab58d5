#pragma once
// Season economics: every cost of one season itemised (the steps of a stored
// calculation, the land costs per hectare, the annualised capital of the
// machinery and of the conversion units of the process-energy configuration),
// the revenues of its products, and the indicators built on them (cost per
// tonne crushed, per litre of ethanol and per MWh, margin per hectare, NPV,
// IRR and payback over a horizon of seasons, and the NPV's sensitivity).
//
// Two steps: ReadSeasonData() reads everything a season needs from the
// reference database once; CostSeason() prices one season from those data for
// a yield and a land area without touching the database, so a caller can cost
// many seasons (other yields, other areas) cheaply. Indicators() and
// Tornado() work on the priced season.

#include "data/database.h"
#include "processing/calculation.h"
#include "processing/costaccounts.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <span>
#include <vector>

namespace zarn::processing {

// Interest and lifetime the conversion units are annualised with: their
// records carry a capital cost but no interest or lifetime.
inline constexpr double kConversionUnitInterest = 10; // % a year
inline constexpr double kConversionUnitLifetime = 20; // years
// Working hours of a processing day (the mill's daily amounts are 8 hours).
inline constexpr double kHoursPerDay = kDayFactor;
// Energy of ethanol when table Energy gives none: 26.8 GJ/t x 0.79 t/m3.
inline constexpr double kDefaultEthanolMJPerLitre = 21.172;
inline constexpr double kGJPerMWh = 3.6;

// The capital recovery factor i(1+i)^n / ((1+i)^n - 1) for an interest of
// `ratePercent` % a year over `years` years: the share of a capital cost paid
// each year to repay it with interest. 1/n without interest; a lifetime under
// one year counts as one year.
double capitalRecoveryFactor(double ratePercent, double years);

// Net present value at `ratePercent` % of a cash flow whose first value falls
// now (undiscounted) and each next one a year later.
double netPresentValue(double ratePercent, std::span<const double> flows);

// The internal rate of return: every rate (%) above -100 % at which the NPV is
// 0. None when the cash flow never changes sign or its NPV never reaches 0;
// several when it changes sign more than once and the NPV crosses 0 more than
// once (then no single IRR describes the investment).
struct InternalRate {
    std::vector<double> ratesPercent; // ascending
    int signChanges = 0;
};
InternalRate internalRateOfReturn(std::span<const double> flows);

// Years until the cumulative cash flow (discounted at `ratePercent`; 0 gives
// the simple payback) first reaches 0, the last year counted in part (linear
// within the year). 0 when nothing is invested; none when the horizon ends
// first.
std::optional<double> paybackYears(std::span<const double> flows, double ratePercent);

// How costs shared by both products are split between ethanol and electricity.
enum class Allocation { EnergyContent, RevenueShare };
struct Shares {
    double ethanol = 0;
    double electricity = 0;
};
// The products' shares of the joint costs: by their energy (GJ) or by their
// revenue. Both 0 when neither product has any.
Shares allocationShares(Allocation allocation, double ethanolGJ, double electricityGJ,
                        double ethanolRevenue, double electricityRevenue);

// What a row is, so that totals and sensitivities find their items.
enum class ItemKind {
    Labour,
    Energy,
    Land,
    Capital,
    Maintenance,
    EthanolRevenue,
    ElectricityRevenue
};

// One row of the itemised season: quantity x rate = amount (costs positive,
// revenues positive; the kind tells which).
struct SeasonItem {
    QString item;
    ItemKind kind = ItemKind::Labour;
    double quantity = 0;
    QString unit;
    double rate = 0;
    QString rateUnit;
    double amount = 0;
    double investment = 0; // capital rows: the capital cost laid out at the start
    double lifetime = 0;   // capital rows: years until it is laid out again
    bool isRevenue() const {
        return kind == ItemKind::EthanolRevenue || kind == ItemKind::ElectricityRevenue;
    }
};

// A machine or conversion unit whose capital the season carries.
struct CapitalUnit {
    QString name;
    QString source;         // "Equipment", "Combustion unit", "Gasifier"
    double capitalCost = 0; // currency
    double interestPercent = 0;
    double lifetime = 0;    // years
    double maintenance = 0; // currency a season
    double maintenanceRate = 0;
    QString maintenanceUnit; // as stored ("$/t steam", "$/MWh")
    double maintenanceQuantity = 0;
    QString maintenanceQuantityUnit;
};

// Where a season's data come from: the stored calculation and the defaults.
struct SeasonSetting {
    int calculation = 0;           // gCalculationsStored
    QString currency;              // gCurrencyType
    QString variety;               // gSorghumVariety
    double steamBagasseRatio = 0;  // 0: from the combustion slots, as the calculation window does
    double moistBagasseEnergy = 0; // 0: the default 7 GJ/t
};

// Everything a season is priced from, read once.
struct SeasonData {
    int calculation = 0;
    QString currency;
    std::vector<ProcessRecord> records; // the calculation's records, table order
    VarietyValues variety;              // percentages as the calculation window rounds them
    double steamBagasseRatio = 0;
    double moistBagasseEnergy = kDefaultMoistBagasseEnergy;
    double ethanolPrice = 0;     // per litre
    double electricityPrice = 0; // per kWh
    double ethanolMJPerLitre = kDefaultEthanolMJPerLitre;
    std::vector<CapitalUnit> capital;
};

// Reads the calculation's records, the variety, the prices of ethanol and
// electricity, every Equipment record and the conversion units in use in the
// saved combustion and gasifier configurations (priced from the catalogue).
// A missing table or field is a UserError naming the file, table and field.
SeasonData ReadSeasonData(const db::Database &db, const SeasonSetting &setting);

// One priced season.
struct Season {
    ProductInputs inputs; // what the products were worked out from
    Products products;
    std::vector<SeasonItem> items; // costs in a fixed order, then the two revenues
    double landArea = 0;
    double yieldPerHectare = 0;
    double ethanolMJPerLitre = kDefaultEthanolMJPerLitre;
    double ethanolGJ = 0;
    double electricityGJ = 0;
    // The calculation window's balance: gross revenue less the process
    // labour and energy totals of the calculation.
    double processLabour = 0;
    double processEnergy = 0;
    double gross = 0;
    double calculationBalance = 0;
};

// Prices the season of `landArea` ha yielding `yieldPerHectare` dry t/ha:
// its products as the calculation window works them out, one row per cost
// item (per step: labour, then each named energy; land rent, land preparation
// and crop management as cost per hectare x area; each capital unit's
// annualised capital and its maintenance) and the two revenues. The rows and
// their order depend only on the data, never on the yield or the area.
Season CostSeason(const SeasonData &data, double yieldPerHectare, double landArea);

// Multipliers of the sensitivity analysis (1 = as recorded).
struct Scaling {
    double yield = 1;
    double ethanolPrice = 1;
    double electricityPrice = 1;
    double labour = 1;
    double energy = 1;
    double capital = 1;
};

struct EconomicsOptions {
    int seasons = 15;
    double discountPercent = 10;
    double inflationPercent = 2;
    Allocation allocation = Allocation::EnergyContent;
};

// The indicators of a season with only the rows whose `included` flag is set
// (a flag per row of season.items; missing flags count as set).
struct Indicators {
    double revenue = 0;
    double cost = 0;      // every included cost of the season, capital annualised
    double operating = 0; // the included costs without the annualised capital
    double balance = 0;   // revenue - cost
    double investment = 0;
    Shares shares;
    std::optional<double> costPerTonneCrushed;
    std::optional<double> costPerLitre;
    std::optional<double> costPerMWh;
    std::optional<double> marginPerHectare;
    std::vector<double> cashFlows; // season 0 (the investment) to season N
    double npv = 0;
    InternalRate irr;
    std::optional<double> simplePayback;
    std::optional<double> discountedPayback;
};
Indicators SeasonIndicators(const Season &season, const std::vector<bool> &included,
                            const EconomicsOptions &options);

// The NPV's sensitivity: the season's indicators with every included row of a
// kind multiplied (the yield works through the products and so the revenues;
// prices through the revenues; labour, energy and capital through their rows
// and the investment).
Indicators ScaledIndicators(const Season &season, const std::vector<bool> &included,
                            const EconomicsOptions &options, const Scaling &scaling);

// One bar of the tornado: the NPV with the factor lowered and raised by the
// percentage.
struct TornadoBar {
    QString factor;
    double low = 0;
    double high = 0;
    double swing() const { return low > high ? low - high : high - low; }
};
// The six factors (yield, ethanol price, electricity price, labour cost,
// energy cost, capital cost), widest swing first.
std::vector<TornadoBar> Tornado(const Season &season, const std::vector<bool> &included,
                                const EconomicsOptions &options, double percent);

// A per-unit figure for the screen: "—" when there is none.
QString perUnitText(const std::optional<double> &value, int decimals);
// An IRR for the screen: "12.3 %", "no IRR (...)" or "several: 10.0 %, 20.0 %".
QString internalRateText(const InternalRate &irr);
// A payback for the screen: "2.5 seasons", or "not within N seasons".
QString paybackText(const std::optional<double> &years, int seasons);

// The text of an allocation for labels and the export.
QString allocationText(Allocation allocation);

// The rows of the export: the itemised table (header: Include, Item, Quantity,
// Unit, Rate, Rate unit, Amount (currency)) then the indicators, each with its
// unit in the header of its column.
QStringList ItemsCsvHeader(const QString &currency);
QList<QStringList> ItemsCsvRows(const Season &season, const std::vector<bool> &included,
                                const Indicators &indicators, const EconomicsOptions &options,
                                const QString &currency);

} // namespace zarn::processing
