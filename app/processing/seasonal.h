#pragma once
// Seasonal analysis: one experiment over many weather years and a few
// treatments, each season carried from the crop model's biomass through the
// yield-to-products calculation and the season's costs to a balance.
//
// The work is split so that every step can be checked without a window:
//  - Treatments(): the combinations of one or two factors' values;
//  - SeasonWeather(): the years to run, stored or generated;
//  - PrepareSeason(): a scratch copy of the crop-model files the last
//    experiment names, with the season's weather, sowing day, density,
//    irrigation and variety written in;
//  - ReadSeasonOutcome(): biomass and maturity from the scratch OUT1.SG;
//  - CarrySeason(): products, revenue, costs and balance of a biomass;
//  - Summarise(): the spread of each treatment's seasons;
//  - SaveSeasonalAnalysis()/LoadSeasonalAnalysis(): tables SeasonalAnalysis
//    and SeasonalRun of Sorghum.mdb;
//  - SeasonalRunner: the seasons in parallel model processes, with progress
//    and Cancel (seasonalrunner.h).
// The user's crop-model directory is only read.

#include "base/sharedstate.h"
#include "cropmodel/editors.h"
#include "cropmodel/experiments.h"
#include "cropmodel/runfiles.h"
#include "cropmodel/weathergen.h"
#include "processing/calculationvalues.h"
#include "processing/economics.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

class QSqlQuery;

namespace zarn::db {
class Database;
}

namespace zarn::processing {

inline const QString kSeasonalTitle = QStringLiteral("Seasonal Analysis");
inline const QString kAnalysisTable = QStringLiteral("SeasonalAnalysis");
inline const QString kSeasonTable = QStringLiteral("SeasonalRun");

// ---- treatments ----------------------------------------------------------------------

enum class SeasonFactor { None, SowingDay, Variety, Irrigation, Density };

// "Sowing day", "Variety", "Irrigation", "Plant density" (None: "(none)").
QString FactorName(SeasonFactor factor);
// The factor of a name as FactorName writes it; anything else is None.
SeasonFactor FactorOfName(const QString &name);

struct FactorLevels {
    SeasonFactor factor = SeasonFactor::None;
    QStringList values; // as typed: "100", "Amberstalk", "none" / "automatic", "12"
};

// One combination of factor values; an unset value keeps the experiment's.
struct Treatment {
    QString label; // "Sowing day 100, Irrigation none"
    std::optional<int> sowingDay;
    std::optional<QString> variety;
    std::optional<bool> irrigated;
    std::optional<double> density; // plants per m2
};

// The treatment's values alone, for chart labels: "100 / none", "130 / auto",
// "Meadow Gold / 12/m2"; a treatment
// with no value set is "as set".
QString ShortLabel(const Treatment &treatment);

// Plant densities a treatment may set, plants per m2.
inline constexpr double kMinDensity = 0.1;
inline constexpr double kMaxDensity = 99;
// The most treatments one analysis runs.
inline constexpr int kMaxTreatments = 1000;

// Every combination of the factors' values, the first factor varying slowest;
// no factor gives one treatment, "Experiment as set". Each value is checked:
// a sowing day 1-366, a density from kMinDensity to kMaxDensity, irrigation
// "none" or "automatic", a variety named in `varieties` (any case). A bad or
// repeated value, a factor without values, the same factor twice or more than
// kMaxTreatments combinations (checked before any is made) is a UserError
// naming the factor and the value.
QList<Treatment> Treatments(const QList<FactorLevels> &factors, const QStringList &varieties);

// ---- weather ---------------------------------------------------------------------------

struct SeasonWeather {
    bool generated = false;
    QList<int> years;                    // calendar years whose seasons run
    QList<cropmodel::DailyWeather> days; // every day of those years and the year after each
    QString description;                 // "30 generated years (seed 1)" / "3 stored years"
};

// The weather of the seasons. With `useStored` the site's complete stored
// years (at least one; a season may run into the year after its own when that
// is stored too); otherwise `years` years generated from the site's stored
// days with `seed` (at least one whole stored year). Errors name the site.
SeasonWeather MakeSeasonWeather(const QList<cropmodel::DailyWeather> &stored,
                                const QString &siteName, bool useStored, int years,
                                std::uint64_t seed);

// ---- the season's files ----------------------------------------------------------------

// What every season of an analysis shares.
struct SeasonSetup {
    QString ceresDir;                             // the user's crop-model directory (read only)
    QString programDir;                           // for the variety table
    cropmodel::ExperimentRecord experiment;       // the last experiment of SGEXP.DIR
    cropmodel::RunFiles runFiles;                 // the files of a run, as "Run Model" takes them
    int experimentYear = 0;                       // full year of the experiment's code (1996)
    QString weatherCode;                          // institute + site code of the weather lines
    QString weatherHeader;                        // line 1 of the experiment's weather file
    QStringList managementLines;                  // the experiment's management file
    QStringList geneticsLines;                    // the experiment's variety file
    std::vector<cropmodel::VarietyRow> varieties; // table Variety
};

// One input file of a season: its name in the crop-model directory and its
// bytes.
struct SeasonFile {
    QString name;
    QByteArray bytes;
};
using SeasonFiles = std::vector<SeasonFile>;

// The experiment directory and every file of the run (SeasonSetup::runFiles)
// that exists in the crop-model directory, as they are.
SeasonFiles ExperimentFiles(const SeasonSetup &setup);

// The files that make up a season's run, in memory: ExperimentFiles() with
// the season's own weather, management and variety written in (as
// PrepareSeason describes). `experimentFiles` and `weatherBytes`, when given,
// are those read or made before for the same setup (and source year) and are
// used as they are.
SeasonFiles SeasonInputFiles(const SeasonSetup &setup, const Treatment &treatment,
                             const SeasonWeather &weather, int sourceYear,
                             const SeasonFiles *experimentFiles = nullptr,
                             const QByteArray *weatherBytes = nullptr);

// The weather file of a season sown in `sourceYear` (see PrepareSeason); the
// same for every treatment.
QByteArray SeasonWeatherFile(const SeasonSetup &setup, const SeasonWeather &weather,
                             int sourceYear);

// Reads the last experiment, the files of its run (cropmodel::RequiredRunFiles:
// a blank name is the file of the usual name, as "Run Model" reads it) and
// the files a season rewrites. A missing experiment directory or a needed
// file that cannot be found is a UserError naming it.
SeasonSetup ReadSeasonSetup(const QString &ceresDir, const QString &programDir);

// Writes into `scratchDir` (an existing, empty directory) the experiment
// directory and every file of the run (SeasonSetup::runFiles) that exists in
// the crop-model directory, then the season's own files: the weather of
// `sourceYear` and the year after written under the experiment's year and the
// year after (a 29 February missing from the source repeats the 28th, one
// missing from the label is left out), the management file with the
// treatment's sowing day (the start day keeps its distance before it, at
// least day 1), density and irrigation (option 1 none, 3 automatic), and the
// variety file with the treatment's variety from table Variety. A season whose
// weather is not stored for the whole source year is a UserError.
void PrepareSeason(const SeasonSetup &setup, const Treatment &treatment,
                   const SeasonWeather &weather, int sourceYear, const QString &scratchDir);

// ---- the season's results ------------------------------------------------------------

struct SeasonOutcome {
    bool simulated = false;
    QString message;    // why not, in the model's words
    double biomass = 0; // t/ha at physiological maturity
    std::optional<QDate> maturity;
    double irrigationMm = 0;    // irrigation applied over the season (OUT5.SG)
    double nitrogenKgPerHa = 0; // fertiliser nitrogen applied (OUT5.SG)
};

// Reads the scratch OUT1.SG of a season sown in `sourceYear` (labelled
// `labelYear` in the files): the yield at physiological maturity as the
// calculation reads it (t/ha) and its date. A model that ended with an error
// (`exitCode` not 0, or `crashed`) makes the season not simulated, with the
// end of the model's error output; so does an OUT1.SG that fails
// cropmodel::CheckSeasonOutput (no maturity, a biomass that is no number or
// not plausible), with its reason. The irrigation and fertiliser nitrogen the
// season applied come from the summary of OUT5.SG (0 without one).
SeasonOutcome ReadSeasonOutcome(const QString &scratchDir, int sourceYear, int labelYear,
                                int exitCode, bool crashed, const QString &errorOutput);
// The same from what the model left: `out1` and `out5` the lines of OUT1.SG
// and OUT5.SG (nullopt when it wrote none).
SeasonOutcome SeasonOutcomeOf(const std::optional<QStringList> &out1,
                              const std::optional<QStringList> &out5, int sourceYear, int exitCode,
                              bool crashed, const QString &errorOutput);

// The processing chain of the current calculation, for one variety: what the
// season economics read once, and the area of the default land.
struct SeasonChain {
    QString variety;
    double landArea = 0; // ha
    SeasonData data;
    // How the seasons are costed: the price scenario, capital charge and mill
    // hours last used in the season economics, else the reference prices.
    CostOptions cost;
};

struct SeasonProducts {
    double dryYield = 0; // t (whole), over the land area
    double ethanolLitres = 0;
    double electricityMWh = 0;
    double revenue = 0; // at the reference prices, as the calculation window has it
    double costs = 0;   // the calculation's process labour and energy
    double balance = 0; // process balance: revenue - costs
    // The season's full cost (every cost line following the season's own
    // quantities, capital as chosen) and its margin at the scenario's
    // prices; NaN for a season stored before they were worked out.
    double fullCost = 0;
    double margin = 0;
};

// The chain of `variety` as the calculation window loads it (the season
// economics' ReadSeasonData for the current calculation) and the area of the
// default land. `state` gives the defaults (land, calculation, currency,
// crushing method, bagasse energy, crop-model directory), `figures` the steam
// raised per tonne of bagasse and the yield last worked out. A variety
// missing from table Variety is a UserError naming it.
SeasonChain LoadSeasonChain(const QString &databasePath, const SharedState &state,
                            const CalculationFigures &figures, const QString &variety);

// The season cost model on one season (CostSeason with the chain's options):
// its products, the process balance the calculation window shows, and the
// full cost and full-cost margin of its own yield, irrigation and nitrogen.
SeasonProducts CarrySeason(const SeasonChain &chain, const SeasonOutcome &outcome);
// The same for a biomass in t/ha with no irrigation and no nitrogen.
SeasonProducts CarrySeason(const SeasonChain &chain, double biomass);

// ---- the analysis ----------------------------------------------------------------------

struct SeasonRecord {
    int treatment = 0; // index into the treatments
    int year = 0;      // source calendar year
    SeasonOutcome outcome;
    SeasonProducts products;
};

struct Spread {
    int n = 0;
    double mean = 0, sd = 0, min = 0, max = 0;
    std::array<double, 5> percentiles{}; // 10, 25, 50, 75, 90 (linear interpolation)
};

// The spread of `values` (n 0 gives zeros).
Spread SpreadOf(QList<double> values);

enum SeasonMeasure { Biomass, Ethanol, Electricity, Balance, Margin, MeasureCount };
// With its unit or what it includes: "Biomass (t/ha)", ..., "Process balance
// (labour and energy of the calculation only)", "Full-cost margin".
QString MeasureName(SeasonMeasure measure);
// The unit of a measure's values ("t/ha", "l", "MWh"); "" for the balance and
// the margin, whose unit is the currency.
QString MeasureUnit(SeasonMeasure measure);
// What a box plot of a measure draws (Spread::percentiles of the simulated
// seasons, linear interpolation), said under the chart's title.
inline const QString kBoxPlotCaption =
    QStringLiteral("box: quartiles (25th–75th percentile), line: median; whiskers: 10th–90th "
                   "percentile of the simulated seasons");
double MeasureOf(const SeasonRecord &record, SeasonMeasure measure);

// The risk of a treatment's full-cost margins: the share of seasons with a
// loss (margin below 0), the 10th percentile of the margin, and the mean
// margin per mm of irrigation (the mean margin over the mean irrigation; none
// when the treatment irrigates nothing). Seasons whose margin is not known
// (NaN) are left out.
struct MarginRisk {
    int seasons = 0;
    double lossProbability = 0;
    double p10 = 0;
    double meanIrrigationMm = 0;
    std::optional<double> marginPerMm;
};
MarginRisk RiskOf(const QList<double> &margins, const QList<double> &irrigationMm);

struct TreatmentSummary {
    int seasons = 0;
    int simulated = 0;
    std::array<Spread, MeasureCount> spread;
    double balanceIn8Of10 = 0; // process balance reached or exceeded in 8 of 10 years
    double marginIn8Of10 = 0;  // full-cost margin reached or exceeded in 8 of 10 years
    MarginRisk risk;
};

QList<TreatmentSummary> Summarise(const QList<SeasonRecord> &records, int treatments);

// The best treatment by mean full-cost margin and by the margin exceeded in
// 8 of 10 years; -1 when no treatment has a simulated season.
struct BestTreatments {
    int byMean = -1;
    int by8Of10 = -1;
};
BestTreatments Best(const QList<TreatmentSummary> &summaries);
// The treatments with a simulated season, best mean full-cost margin first.
QList<int> RankByMargin(const QList<TreatmentSummary> &summaries);

struct SeasonalAnalysis {
    int id = 0;
    QString name;
    QString created; // ISO date and time
    QString experiment;
    QString weather;
    std::uint64_t seed = 0;
    QList<Treatment> treatments;
    QList<SeasonRecord> seasons;
};

// Stores the analysis and its seasons in one transaction, creating the two
// tables when an older database lacks them. Returns the analysis id.
int SaveSeasonalAnalysis(const QString &databasePath, const SeasonalAnalysis &analysis);

// Creates SeasonalAnalysis, SeasonalRun and BatchRun (the analyses zarn-batch
// runs: which plan, whether complete) when the database lacks them.
void CreateSeasonalTables(const db::Database &database);

// Appends the head row of `analysis` under a new number (returned), inside
// the caller's transaction.
int InsertSeasonalAnalysis(const db::Database &database, const SeasonalAnalysis &analysis);

// Appends `records` to table SeasonalRun under analysis `id`, inside the
// caller's transaction.
void InsertSeasons(const db::Database &database, int id, const QList<Treatment> &treatments,
                   const QList<SeasonRecord> &records);

struct SavedAnalysis {
    int id = 0;
    QString name;
    QString created;
};
// Every stored analysis, newest first (none when the tables do not exist); an
// analysis zarn-batch has not finished is left out until it is complete.
QList<SavedAnalysis> ListSeasonalAnalyses(const QString &databasePath);
// One stored analysis with its seasons, treatment by treatment and year by
// year; an unknown id is a UserError.
SeasonalAnalysis LoadSeasonalAnalysis(const QString &databasePath, int id);
// The same in parts, for readers that go through many seasons one at a time:
// the analysis without its seasons (an unknown id is a UserError), the query
// of its seasons in that order, and the season of the query's current row.
SeasonalAnalysis LoadSeasonalAnalysisHead(const db::Database &database, int id);
QSqlQuery QuerySeasons(const db::Database &database, int id);
SeasonRecord SeasonRecordOfRow(const QSqlQuery &rows);

// The rows of "Export CSV...": one per season, with a header row.
QStringList SeasonCsvHeader();
QList<QStringList> SeasonCsvRows(const SeasonalAnalysis &analysis);

} // namespace zarn::processing
