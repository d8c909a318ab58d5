#pragma once
// Running a mill supply plan: every field's season of every weather year
// through the season engine on local threads, then each year scheduled and
// costed (supplyplan.h).

#include "processing/seasonengine.h"
#include "processing/supplyplan.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace zarn::processing {

// The fields as the engine's treatments: one each, with its sowing day and
// variety (the experiment's site, soil and the rest of its management).
QList<Treatment> SupplyTreatments(const QList<SupplyField> &fields);

// How the weather of the fields' sites is made, as the seasonal analysis
// makes it: the site's stored years, or `years` years generated with `seed`
// from them (the same seed at every site, so a year is the same year
// everywhere).
struct SupplyWeather {
    QString institute; // short code the weather is stored under ("HC")
    QString site;      // the site whose weather `base.weather` is ("HF")
    bool storedYears = false;
    int years = 30;
    std::uint64_t seed = 1;
};

// `base` (the experiment, the weather of `weather.site` and the model of a
// seasonal analysis) with the plan's fields as its treatments, the chain of
// each field's variety (LoadSeasonChain) and the place of each field: the
// weather of its own site (its latitude and longitude in the weather file's
// first line) and its own soil (the profile and initial conditions of the
// soil from Soils.mdb of the program directory). A field of the weather's
// site and the experiment's soil runs on the experiment's files as they are.
// A site with no weather of the plan's years, a soil not in Soils.mdb or a
// variety missing from table Variety is a UserError naming the field.
SeasonWork SupplyWork(SeasonWork base, const QList<SupplyField> &fields,
                      const SupplyWeather &weather, const QString &databasePath,
                      const SharedState &state, const CalculationFigures &figures);

// The short codes of table Sites and the soil numbers of Soils.mdb of
// `programDir` (none when there is no Soils.mdb): what a field may name
// besides the experiment's soil (CheckSupplyFields).
QStringList SupplySites(const QString &databasePath);
QStringList SupplySoils(const QString &programDir);

// The seasons of one plan: per year (the engine's years, in order) the
// season of each field.
struct SupplySeasons {
    QList<int> years;
    QList<QList<FieldSeason>> seasons; // [year][field]
    double modelSeconds = 0;           // wall time of the model runs
};

// Seasons of `work` with room for every year and field, none run yet.
SupplySeasons EmptySupplySeasons(const SeasonWork &work);
// Keeps the season of a record of `work` (its treatment is the field) in
// its year and field.
void KeepSupplySeason(SupplySeasons &seasons, const SeasonRecord &record);

// Runs every season of `work`, whose treatments are SupplyTreatments of the
// plan's fields and whose chains are those of the fields' varieties, on
// `threads` threads (0: every core). `stop`, when set, ends the run early:
// the seasons not run are refused as "stopped". `progress` (may be empty) is
// called from the calling thread with the seasons done.
SupplySeasons RunSupplySeasons(const SeasonWork &work, int threads,
                               const std::atomic<bool> *stop = nullptr,
                               const std::function<void(int done, int total)> &progress = {});

// Each year of `seasons` scheduled and costed with the calculation's chain
// of the first field (`work.chains`: one per field).
QList<SupplyYear> ScheduleSupplyPlan(const SupplyMill &mill, const QList<SupplyField> &fields,
                                     const QList<SeasonChain> &chains,
                                     const SupplySeasons &seasons);

} // namespace zarn::processing

namespace zarn::processing {

// A search over the sown area and the spacing of sowing days of a block of
// fields: every spacing's seasons run once on the engine (the area does not
// change a field's season per hectare), every area scheduled and costed on
// them.
struct SupplySearch {
    SupplyField
        first;     // the block's first field: its name, site, soil, distance, variety, sowing day
    int count = 1; // fields in the block
    QList<double> areas;           // ha per field, each > 0
    QList<int> spacings;           // days between sowings, each >= 0
    int idleLimit = 0;             // N of "more than N idle days"
    double maxIdleProbability = 1; // the most that probability may be (0-1)
};

struct SupplyCandidate {
    double area = 0;
    int spacing = 0;
    SupplySummary summary;
    bool withinLimit = false; // the probability of more than N idle days is held
};

// The candidates, those within the limit first, each group by mean margin,
// best first. A search without areas or spacings, an area not above 0 or a
// spacing below 0 is a UserError; so is a block sown past day 366.
QList<SupplyCandidate> SearchSupplyPlans(const SupplyMill &mill, const SupplySearch &search,
                                         const SeasonWork &base, const SupplyWeather &weather,
                                         const QString &databasePath, const SharedState &state,
                                         const CalculationFigures &figures, int threads,
                                         const std::atomic<bool> *stop = nullptr);

// The rows of a search's candidates, best first as SearchSupplyPlans gives
// them (what the window's table of candidates shows, with the spread of the
// margin and the tonnes crushed).
QStringList SupplySearchCsvHeader(int idleLimit);
QList<QStringList> SupplySearchCsvRows(const QList<SupplyCandidate> &candidates);

} // namespace zarn::processing
