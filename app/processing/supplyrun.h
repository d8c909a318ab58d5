#pragma once
// Running a mill supply plan: every field's season of every weather year
// through the season engine on local threads, then each year scheduled and
// costed (supplyplan.h).

#include "processing/seasonengine.h"
#include "processing/supplyplan.h"

#include <atomic>
#include <functional>

namespace zarn::processing {

// The fields as the engine's treatments: one each, with its sowing day and
// variety (the experiment's site, soil and the rest of its management).
QList<Treatment> SupplyTreatments(const QList<SupplyField> &fields);

// `base` (the experiment, weather and model of a seasonal analysis) with the
// plan's fields as its treatments and the chain of each field's variety
// (LoadSeasonChain; a variety missing from table Variety is a UserError).
// Every field runs on the weather of `site` (the site of base's weather) and
// the experiment's soil: a field of another site is a UserError naming it.
SeasonWork SupplyWork(SeasonWork base, const QList<SupplyField> &fields, const QString &site,
                      const QString &databasePath, const SharedState &state);

// The seasons of one plan: per year (the engine's years, in order) the
// season of each field.
struct SupplySeasons {
    QList<int> years;
    QList<QList<FieldSeason>> seasons; // [year][field]
    double modelSeconds = 0;           // wall time of the model runs
};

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
