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
#include <limits>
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

// Prices the reference data do not hold: the program's own defaults, shown
// and editable in the season economics.
inline constexpr double kDefaultWaterPrice = 0.30;       // per mm.ha (10 m3 at 0.03 a m3)
inline constexpr double kDefaultPumpingKWh = 4;          // kWh per mm.ha (0.4 kWh a m3)
inline constexpr double kDefaultNitrogenPrice = 1.10;    // per kg N (urea at 500 a tonne)
inline constexpr double kDefaultHaulKm = 25;             // field to mill, km
inline constexpr double kDefaultMillHoursPerYear = 5000; // hours the mill crushes in its year

// The capital recovery factor i(1+i)^n / ((1+i)^n - 1) for an interest of
// `ratePercent` % a year over `years` years: the share of a capital cost paid
// each year to repay it with interest. 1/n without interest; a lifetime under
// one year counts as one year.
double capitalRecoveryFactor(double ratePercent, double years);

// Net present value at `ratePercent` % of a cash flow whose first value falls
// now (undiscounted) and each next one a year later.
double netPresentValue(double ratePercent, std::span<const double> flows);

// The internal rate of return: every rate (%) above -100 % at which the NPV is
// 0, however high. None when the cash flow never changes sign or its NPV never reaches 0;
// several when it changes sign more than once and the NPV crosses 0 more than
// once (then no single IRR describes the investment).
struct InternalRate {
    std::vector<double> ratesPercent; // ascending
    int signChanges = 0;
};
InternalRate internalRateOfReturn(std::span<const double> flows);

// Years until the cumulative cash flow (discounted at `ratePercent`; 0 gives
// the simple payback) turns non-negative for good: the last time it crosses
// 0, so that a reinvestment which turns it negative again moves the payback
// on. The last year counts in part (linear within the year). 0 when it is
// never negative; none when it ends the horizon negative.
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
    Operating, // a step of the calculation: its labour and energy per unit of its driver
    Land,      // a per-hectare step
    Water,     // irrigation water and its pumping
    Nitrogen,
    Capital,
    Maintenance,
    EthanolRevenue,
    ElectricityRevenue
};

// What a cost line is charged by: the quantity of the season it follows.
enum class Driver {
    Hectare,        // ha planted
    TonneHarvested, // t of fresh stalks harvested
    TonneKm,        // t of fresh stalks x the haul distance
    TonneCrushed,   // t of fresh stalks through the mill
    LitreEthanol,   // L of ethanol
    TonneSteam,     // t of steam raised for both products
    MWh,            // MWh of electricity
    IrrigationMmHa, // mm of irrigation x ha
    NitrogenKg,     // kg of nitrogen applied
    CrushHour,      // hours the mill crushes sorghum (shared capital)
    Season,         // fixed per season
    Investment,     // currency invested (annualised capital)
};
// The unit of a driver's quantity ("ha", "t harvested", "t.km", ...).
QString driverUnit(Driver driver);

// Which product a cost serves: both (joint, split by the allocation) or one.
enum class ProductUse { Joint, Ethanol, Electricity };

// How the capital of the machinery and of the conversion units is charged to
// the sorghum season.
enum class CapitalCharge {
    Incremental, // only what the sorghum season adds: its field machinery; the
                 // cane mill's conversion units exist already
    SharedByUse, // the machinery, and the conversion units' annual charge in
                 // proportion to the hours the mill crushes sorghum in its year
    StandAlone,  // a plant of its own: every unit bought new and charged whole
};
QString capitalChargeText(CapitalCharge charge);

// How later seasons' cash is discounted.
enum class Discounting {
    Nominal, // cash grows with inflation, discounted at a nominal rate
    Real,    // cash at today's prices, discounted at a real rate
};

// The prices a season is costed at; "Reference prices" are those of the
// reference data (products, pumping electricity) and the program's defaults
// (water, nitrogen, haul distance).
struct PriceScenario {
    QString name;
    double ethanolPrice = 0;      // per L
    double electricityPrice = 0;  // per kWh sold
    double waterPrice = 0;        // per mm.ha
    double pumpingKWhPerMmHa = 0; // kWh per mm.ha
    double pumpingPrice = 0;      // per kWh bought
    double nitrogenPrice = 0;     // per kg N
    double haulKm = 0;            // km from field to mill
    bool operator==(const PriceScenario &) const = default;
};

inline const QString kReferencePrices = QStringLiteral("Reference prices");

// Refuses a scenario with a price or distance that is not a finite number of
// 0 or more: UserError naming the field.
void CheckPriceScenario(const PriceScenario &prices);

// The amount a user typed into a field: the whole text must be one finite
// number (blanks around it allowed), 0 or more unless `mayBeNegative`, and at
// most `largest` (the physical bound of what the field holds); else a
// UserError naming `field`.
double ReadAmount(const QString &text, const QString &field, bool mayBeNegative = false,
                  double largest = std::numeric_limits<double>::infinity());

// One row of the itemised season: quantity of its driver x rate = amount
// (costs positive, revenues positive; the kind tells which).
struct SeasonItem {
    QString item;
    ItemKind kind = ItemKind::Operating;
    double quantity = 0;
    QString unit;
    double rate = 0;
    QString rateUnit;
    double amount = 0;
    double investment = 0; // capital laid out at the start (0: charged yearly)
    double lifetime = 0;   // capital rows: years until it is laid out again
    Driver driver = Driver::Season;
    ProductUse use = ProductUse::Joint;
    double labourPart = 0;          // share of the rate that is labour (steps)
    double energyPart = 0;          // share of the rate that is energy (steps, pumping)
    QString derivation = QString(); // how the rate was worked out, in words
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
    bool millUnit() const { return source != QLatin1String("Equipment"); }
};

// Where a season's data come from: the stored calculation and the defaults.
struct SeasonSetting {
    int calculation = 0;           // gCalculationsStored
    QString currency;              // gCurrencyType
    QString variety;               // gSorghumVariety
    QString crushingMethod;        // gCrushingMethod (the mill's hours)
    double steamBagasseRatio = 0;  // 0: from the combustion slots, as the calculation window does
    double moistBagasseEnergy = 0; // 0: the default 7 GJ/t
    // The season the calculation's records were made for: the rates of the
    // steps that hold only a season total are that total over its quantities.
    double referenceYield = 0; // dry t/ha
    double referenceArea = 0;  // ha
};

// A rate of the model: one step of the calculation charged per unit of its driver.
struct CostRate {
    QString item;
    ItemKind kind = ItemKind::Operating;
    Driver driver = Driver::Season;
    ProductUse use = ProductUse::Joint;
    double rate = 0;       // per unit of the driver
    double labourPart = 0; // share of the rate that is labour
    double energyPart = 0; // share of the rate that is energy
    QString derivation;
};

// The quantities of one season: its yield, area, irrigation and nitrogen.
struct SeasonQuantities {
    double yieldPerHectare = 0; // dry t/ha
    double landArea = 0;        // ha
    double irrigationMm = 0;    // mm applied
    double nitrogenKgPerHa = 0; // kg N/ha applied
    bool operator==(const SeasonQuantities &) const = default;
};
// Refuses a quantity that is not a finite number of 0 or more: UserError naming it.
void CheckSeasonQuantities(const SeasonQuantities &quantities);

// The quantity of a driver in a season of these products and quantities
// (the hours of crushing sorghum at most the mill's hours a year).
double driverQuantity(Driver driver, const Products &products, const SeasonQuantities &quantities,
                      double haulKm, double crushRate, double millHoursPerYear);

// Everything a season is priced from, read once.
struct SeasonData {
    int calculation = 0;
    QString currency;
    std::vector<ProcessRecord> records; // the calculation's records, table order
    VarietyValues variety;              // percentages as the calculation window rounds them
    double steamBagasseRatio = 0;
    double moistBagasseEnergy = kDefaultMoistBagasseEnergy;
    double ethanolMJPerLitre = kDefaultEthanolMJPerLitre;
    double crushRate = 0; // t/h of the crushing method
    PriceScenario reference;
    SeasonQuantities referenceSeason;
    std::vector<CostRate> rates; // one per step of the calculation
    std::vector<CapitalUnit> capital;
    // The calculation's process totals (labour; energy of all three carriers).
    double processLabour = 0;
    double processEnergy = 0;
};

// Reads the calculation's records, the variety, the prices of ethanol and
// electricity, every Equipment record and the conversion units in use in the
// saved combustion and gasifier configurations (priced from the catalogue),
// and works out each step's rate per unit of its driver. A missing table or
// field is a UserError naming the file, table and field.
SeasonData ReadSeasonData(const db::Database &db, const SeasonSetting &setting);

// How a season is costed.
struct CostOptions {
    PriceScenario prices; // an empty name: the reference prices of the data
    CapitalCharge charge = CapitalCharge::Incremental;
    double millHoursPerYear = kDefaultMillHoursPerYear;
    bool operator==(const CostOptions &) const = default;
};
// The options of the data's reference prices, incremental capital.
CostOptions referenceOptions(const SeasonData &data);

// One priced season.
struct Season {
    ProductInputs inputs; // what the products were worked out from
    Products products;
    SeasonQuantities quantities;
    CostOptions options;
    std::vector<SeasonItem> items; // costs in a fixed order, then the two revenues
    double landArea = 0;
    double yieldPerHectare = 0;
    double ethanolMJPerLitre = kDefaultEthanolMJPerLitre;
    double crushRate = 0;
    double ethanolGJ = 0;
    double electricityGJ = 0;
    // The calculation window's balance: gross revenue at the reference
    // prices less the process labour and energy totals of the calculation.
    double processLabour = 0;
    double processEnergy = 0;
    double gross = 0;
    double calculationBalance = 0;
    // Every included-by-default cost, the revenue at the scenario's prices and
    // the full-cost margin (revenue - cost).
    double fullCost = 0;
    double revenue = 0;
    double fullCostMargin = 0;
};

// Costs one season: its products as the calculation window works them out,
// one row per step of the calculation (its rate times the season's quantity
// of its driver; the per-hectare steps by their recorded cost per hectare, so
// that nothing is counted twice), irrigation water and pumping, nitrogen,
// each capital unit as `options.charge` says and its maintenance, and the two
// revenues. The rows and their order depend only on the data, never on the
// quantities. This is the one place a season's full cost and margin are
// worked out.
Season CostSeason(const SeasonData &data, const SeasonQuantities &quantities,
                  const CostOptions &options);
// The same at the data's reference prices, incremental capital, no
// irrigation and no nitrogen.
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
    Discounting discounting = Discounting::Nominal;
    // Equipment not worn out at the end of the horizon is worth the unused
    // share of its cost (straight line), received in the last season.
    bool residualValue = true;
    bool operator==(const EconomicsOptions &) const = default;
};

// The indicators of a season with only the rows whose `included` flag is set
// (a flag per row of season.items; missing flags count as set).
struct Indicators {
    double revenue = 0;
    double cost = 0;      // every included cost of the season, capital annualised
    double operating = 0; // the included costs paid each season (no invested capital)
    double balance = 0;   // full-cost margin: revenue - cost
    double investment = 0;
    double residualValue = 0; // at the end of the horizon, at that season's prices
    Shares shares;
    std::optional<double> costPerTonneCrushed;
    std::optional<double> costPerLitre; // ethanol's own costs and its share of the joint ones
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
// kind multiplied (the yield works through the products and so every row its
// driver follows; prices through the revenues; labour and energy through the
// steps; capital through its rows and the investment).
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
// How the NPV discounts, in words ("nominal: cash grows 2 % ...").
QString discountingText(const EconomicsOptions &options);
// The words every window and export put on the two kinds of balance.
inline const QString kFullCostMarginLabel = QStringLiteral("Full-cost margin");
inline const QString kProcessBalanceLabel =
    QStringLiteral("Process balance (labour and energy of the calculation only)");

// The rows of the export: the itemised table (header: Section, Item, Included,
// Quantity, Unit, Rate, Rate unit, Amount (currency), Driver, How the rate was
// worked out) then the indicators, each with its unit.
QStringList ItemsCsvHeader(const QString &currency);
QList<QStringList> ItemsCsvRows(const Season &season, const std::vector<bool> &included,
                                const Indicators &indicators, const EconomicsOptions &options,
                                const QString &currency);

// ---- what the season economics keeps between runs ----------------------------------

inline const QString kScenarioTable = QStringLiteral("EconomicsScenario");

// A named price scenario with the season and horizon it was last used for.
struct EconomicsSettings {
    PriceScenario prices;
    SeasonQuantities season; // the yield and area typed, irrigation and nitrogen
    double modelYield = 0;   // the crop model's yield when the yield was typed
    CostOptions cost;        // its prices are `prices`
    EconomicsOptions economics;
    bool operator==(const EconomicsSettings &) const = default;
};

// Stores the settings under their scenario's name and makes it the current
// one, creating table EconomicsScenario when an older database lacks it. A
// price, quantity or option that is not a finite number of 0 or more is a
// UserError naming it, and nothing is stored.
void SaveEconomicsSettings(const db::Database &db, const EconomicsSettings &settings);
// The settings of the scenario `name`, or the current ones when `name` is
// empty; none when the table or the scenario does not exist.
std::optional<EconomicsSettings> LoadEconomicsSettings(const db::Database &db,
                                                       const QString &name = {});
// The names of the stored scenarios, in the order they were first stored.
QStringList EconomicsScenarioNames(const db::Database &db);

} // namespace zarn::processing
