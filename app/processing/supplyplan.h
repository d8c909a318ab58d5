#pragma once
// Mill supply plan: whether the sweet sorghum of many fields keeps the mill
// crushing through the cane off-season, and at what margin.
//
// Every field's season of a weather year gives its maturity day and its dry
// yield. ScheduleSupplyYear() then plays the year day by day over the mill's
// window: on each working day the fields that have matured are cut in order
// of maturity within the harvest capacity, the cut stalks join the queue at
// the mill, and the mill crushes from the head of the queue within its daily
// capacity. Stalks lose fermentable sugar for every day they stand in the
// field past maturity and for every day they wait cut; what the window does
// not crush is not supplied. CostSupplyYear() carries the year's crush
// through the calculation's products and the season cost model as one
// season of the whole plan (its area, the tonnes crushed, the sugar left in
// them, the tonne-km hauled) and charges every idle working day of the mill.
// SummariseSupply() gives the spread over the years.
//
// Nothing here reads the database or runs the model: the caller hands in the
// seasons and the season data.

#include "processing/calculation.h"
#include "processing/economics.h"
#include "processing/seasonal.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace zarn::processing {

inline const QString kSupplyPlanTitle = QStringLiteral("Mill Supply Plan");

// Loss of fermentable sugar, % of what the stalks held, per day.
// Cut stalks waiting for the mill: whole stalks and billets kept at ambient
// temperature lose sucrose within days while chopped stalk loses its sugars
// within one or two (Lingle, Tew, Rukavina & Boykin 2012, Post-harvest
// changes in sweet sorghum I: Brix and sugars, BioEnergy Research 5:158-167;
// Wright 2019, Impact of storage on sugar loss in sorghum stalks, African
// Journal of Agricultural Research 14:1629-1634). 2 % a day is the default
// for billets; chopped stalk loses far more.
inline constexpr double kDefaultCutSugarLoss = 2.0;
// Stalks standing past maturity: a harvest delayed by about a month cut the
// sugar and alcohol yield by 14.5 % in Maryland trials (Brenner et al.,
// reported in Biomass Magazine 2010), and fermentables fell 30 % from the end
// of September to mid-November in Virginia harvest-date trials: about 0.5 %
// a day.
inline constexpr double kDefaultStandingSugarLoss = 0.5;

// The largest day number of a window: the end of the year after sowing.
inline constexpr int kLastPlanDay = 731;

// The mill in the off-season and the harvest that feeds it.
struct SupplyMill {
    // The crushing window, as days counted from 1 January of the sowing year
    // (1 is 1 January; 366 or more runs into the next year).
    int firstDay = 1;
    int lastDay = 90;
    double crushRate = 0;       // t of fresh stalks an hour (the crushing method's)
    double hoursPerDay = 0;     // hours the mill crushes a working day
    int daysPerWeek = 7;        // working days of the mill and the harvest, Monday first
    double harvestCapacity = 0; // t of fresh stalks cut a working day
    double cutLossPercent = kDefaultCutSugarLoss;           // a day waiting cut
    double standingLossPercent = kDefaultStandingSugarLoss; // a day standing past maturity
    double idleDayCost = 0; // currency, each working day of the window with nothing to crush
    double dailyCapacity() const { return crushRate * hoursPerDay; }
    bool operator==(const SupplyMill &) const = default;
};

// Refuses a window whose last day precedes its first or leaves the two
// years, no crushing or harvest capacity, hours beyond a day, working days
// outside 1-7, a loss rate below 0 or above 100 % or an idle-day cost below
// 0: UserError naming the value.
void CheckSupplyMill(const SupplyMill &mill);

// One field of the plan.
struct SupplyField {
    QString name;
    QString site; // short code, as the weather is stored ("HF")
    QString soil;
    double area = 0;       // ha
    double distanceKm = 0; // to the mill
    QString variety;
    int sowingDay = 0; // day of the year
    bool operator==(const SupplyField &) const = default;
};

// A block of `count` fields like `first`, named "<name> 1" ... "<name> N",
// the first sown on its sowing day and each next `everyDays` later. A count
// below 1, a spacing below 0 or a sowing day past 366 is a UserError.
QList<SupplyField> SupplyFieldBlock(const SupplyField &first, int count, int everyDays);

// Refuses a field without a name or with the name of another, with no area,
// a distance below 0, a sowing day outside 1-366 or a site, soil or variety
// not in the lists (any case): UserError naming the field.
void CheckSupplyFields(const QList<SupplyField> &fields, const QStringList &sites,
                       const QStringList &soils, const QStringList &varieties);

// What the model gave for one field in one year.
struct FieldSeason {
    bool simulated = false;
    QString message;     // why not, when the model refused the season
    int maturityDay = 0; // counted as the window is
    double dryYield = 0; // t/ha at maturity
    double irrigationMm = 0;
    double nitrogenKgPerHa = 0;
};

// The season of a model outcome for a field sown in `sowingYear`.
FieldSeason FieldSeasonOf(const SeasonOutcome &outcome, int sowingYear);

// The field's stalks as the schedule needs them.
struct FieldStalks {
    bool supplied = false; // false: the model refused the season; no stalks
    int maturityDay = 0;
    double freshTonnes = 0;
    double sugarPercent = 0; // of the fresh stalk
};

// The fresh stalks of a field's season (dry yield x area over the variety's
// dry share; none when the variety holds no dry matter).
FieldStalks StalksOf(const FieldSeason &season, double area, const VarietyValues &variety);

struct SupplyDay {
    int day = 0; // counted as the window is
    QDate date;
    bool working = false;
    double harvested = 0;    // t cut
    double crushed = 0;      // t through the mill
    double capacity = 0;     // t the mill could crush (0 on a day off)
    double queue = 0;        // t cut and waiting at the end of the day
    double sugarCrushed = 0; // t of sugar left in what was crushed
    double sugarLost = 0;    // t of sugar lost by what was crushed (standing and waiting)
    bool idle() const { return working && crushed <= 0; }
};

struct FieldSupply {
    bool supplied = false;
    double fresh = 0;
    double harvested = 0;
    double crushed = 0;
    double leftInField = 0;        // never cut within the window
    double leftInQueue = 0;        // cut but not crushed when the window closed
    int firstCut = 0, lastCut = 0; // days (0: never cut)
    double meanStandingDays = 0;   // over the tonnes crushed
    double meanWaitingDays = 0;
    double sugarCrushed = 0;      // t left in the stalks crushed
    double sugarLostStanding = 0; // t lost by the stalks crushed while standing
    double sugarLostWaiting = 0;  // t lost by the stalks crushed while waiting cut
};

struct SupplySchedule {
    QList<SupplyDay> days; // every day of the window
    QList<FieldSupply> fields;
    int workingDays = 0;
    int daysCrushed = 0;
    int idleDays = 0;
    double harvested = 0, crushed = 0, leftInField = 0, leftInQueue = 0;
    double maxQueue = 0;
    double meanWaitingDays = 0; // over the tonnes crushed
    double sugarCrushed = 0, sugarLostStanding = 0, sugarLostWaiting = 0;
};

// Plays one year of the window (the mill checked): see the head of this
// file. Cutting and crushing happen on the working days of the mill; the
// day's cut can be crushed the same day (no waiting). Fields mature into the
// harvest in order of maturity day, then in their order in the plan; the
// queue is first cut, first crushed. Stalks lose sugar as compound daily
// rates: the share left after s days standing and w days waiting is
// (1 - standing%)^s x (1 - cut%)^w.
SupplySchedule ScheduleSupplyYear(const SupplyMill &mill, int sowingYear,
                                  const QList<FieldStalks> &fields);

// One year of a plan: its schedule and what it earned.
struct SupplyYear {
    int year = 0; // sowing year
    SupplySchedule schedule;
    QStringList refused; // "<field>: <reason>" for each season the model refused
    double ethanolLitres = 0;
    double electricityMWh = 0;
    double revenue = 0;  // at the scenario's prices
    double fullCost = 0; // the season cost model's, idle days not included
    double idleCost = 0; // the idle working days at the mill's rate
    double margin = 0;   // revenue - full cost - idle cost
};

// Costs one year (schedule made): the whole plan as one season of the cost
// model, on `data` (the calculation's chain) with its variety's values
// replaced by those of the tonnes crushed: land area the sum of the fields'
// areas (a field the model refused still costs its hectares), the dry yield
// that of the tonnes crushed, the sugar the share those tonnes still hold,
// the fibre and moisture their weighted means, the haul distance the mean
// over the tonnes crushed (so that tonne-km are those of each field),
// irrigation and nitrogen those the fields applied. The options' prices (the
// data's reference prices when unnamed) give the revenue.
SupplyYear CostSupplyYear(const SupplyMill &mill, const QList<SupplyField> &fields,
                          const QList<VarietyValues> &varieties, const QList<FieldSeason> &seasons,
                          const SupplySchedule &schedule, const SeasonData &data,
                          const CostOptions &options, int sowingYear);

// Schedules and costs one year from the fields' seasons (the fields' variety
// values in the same order).
SupplyYear RunSupplyYear(const SupplyMill &mill, const QList<SupplyField> &fields,
                         const QList<VarietyValues> &varieties, const QList<FieldSeason> &seasons,
                         const SeasonData &data, const CostOptions &options, int sowingYear);

// The idle-day cost of the mill data: a day's wages of the crushing step at
// the mill's daily capacity (the labour share of the step's rate per tonne
// crushed), paid whether or not there is cane to crush.
double IdleDayCostOf(const SeasonData &data, double dailyCapacity);

enum SupplyMeasure {
    SupplyDaysCrushed,
    SupplyIdleDays,
    SupplyTonnes,
    SupplySugarLost,
    SupplyEthanol,
    SupplyElectricity,
    SupplyMargin,
    SupplyMeasureCount
};
// With its unit: "Days crushed", "Idle days", "Tonnes crushed (t)", ...
QString SupplyMeasureName(SupplyMeasure measure);
double SupplyMeasureOf(const SupplyYear &year, SupplyMeasure measure);

struct SupplySummary {
    int years = 0;
    std::array<Spread, SupplyMeasureCount> spread;
    int idleLimit = 0;
    double idleProbability = 0; // share of years with more than idleLimit idle days
    int refusedSeasons = 0;
};
SupplySummary SummariseSupply(const QList<SupplyYear> &years, int idleLimit);

} // namespace zarn::processing

namespace zarn::processing {

// ---- stored plans ----------------------------------------------------------------------

inline const QString kSupplyPlanTable = QStringLiteral("SupplyPlan");
inline const QString kSupplyYearTable = QStringLiteral("SupplyYear");
inline const QString kSupplyDayTable = QStringLiteral("SupplyDay");

// A plan with its results. Years loaded from the database carry their
// totals and days, not the detail of each field.
struct SupplyPlan {
    int id = 0;
    QString name;
    QString created; // ISO date and time
    QString weather; // as SeasonWeather describes it
    std::uint64_t seed = 0;
    SupplyMill mill;
    QList<SupplyField> fields;
    QList<SupplyYear> years;
};

// Stores the plan, its years and their days in one transaction, creating
// the three tables when the database lacks them. Returns the plan's number.
int SaveSupplyPlan(const QString &databasePath, const SupplyPlan &plan);

struct SavedSupplyPlan {
    int id = 0;
    QString name;
    QString created;
};
// Every stored plan, newest first (none when the tables do not exist).
QList<SavedSupplyPlan> ListSupplyPlans(const QString &databasePath);
// One stored plan with its years and days; an unknown number is a UserError.
SupplyPlan LoadSupplyPlan(const QString &databasePath, int id);

// The rows of "Export CSV...": one per year with a header row, then the
// spread of each measure.
QStringList SupplyCsvHeader();
QList<QStringList> SupplyCsvRows(const SupplyPlan &plan, int idleLimit);

} // namespace zarn::processing
