#pragma once
// The reports of the processing windows as they are exported to Excel and
// printed (base/report.h): the tables with their units, the inputs that
// produced them and what each balance, cost and margin includes.

#include "base/report.h"
#include "processing/economics.h"
#include "processing/seasonal.h"

#include <vector>

namespace zarn::processing {

// A seasonal analysis: its inputs (name, made, experiment, weather, seed,
// treatments) and the table of every season, money in `currency`.
Report SeasonalReport(const SeasonalAnalysis &analysis, const QString &currency);

// The season economics: every item and indicator as "Export CSV..." writes
// them, the options they were worked out with and what each figure includes.
Report SeasonEconomicsReport(const Season &season, const std::vector<bool> &included,
                             const Indicators &indicators, const EconomicsOptions &options,
                             const QString &currency, const QList<QPair<QString, QString>> &inputs);

// The calculation window's values (frame, caption, value, unit rows as
// "Export CSV..." writes them) with the choices they were calculated from.
Report CalculationReport(const QList<QStringList> &rows,
                         const QList<QPair<QString, QString>> &inputs, const QString &currency);

} // namespace zarn::processing
