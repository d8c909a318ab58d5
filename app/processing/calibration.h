#pragma once
// Variety calibration: the genetic coefficients of a variety (those of the
// variety file) estimated from a user's own field observations, with their
// uncertainty, in two stages as generalized likelihood uncertainty
// estimation does it:
//
//  1. phenology: P1, P2O, P2R and P5 against the observed flowering and
//     maturity dates;
//  2. growth: the two correction factors against the observed daily
//     variables (biomass, LAI, ... as the season chart's observed-data files
//     hold them), the phenology set of stage 1 kept.
//
// Each stage draws a number of coefficient sets uniformly from the priors
// (seeded: the same seed gives the same sets and the same result on any
// number of threads), runs every trial with each set in this process (the
// stand-in model as a library, on the batch engine's dispenser), weighs each
// set by a Gaussian likelihood and gives the posterior mean, spread and the
// set of the largest likelihood. A set the model refuses (a season it cannot
// simulate, a flowering that never comes) is impossible: likelihood 0. The
// best set is then refined by a derivative-free optimiser of NLopt (BOBYQA or
// Nelder-Mead) within the priors, reported beside the Monte Carlo result.

#include "cropmodel/editors.h"
#include "cropmodel/inputfiles.h"
#include "cropmodel/season.h"
#include "processing/seasonal.h"

#include <QDate>
#include <QList>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace zarn::processing {

inline const QString kCalibrationTitle = QStringLiteral("Calibrate Variety");

// The coefficients of a variety, in the order of the variety file.
enum Coefficient { P1, P2O, P2R, P5, Correction1, Correction2, CoefficientCount };
using Coefficients = std::array<double, CoefficientCount>;

// "P1", "P2O", ... and "P1 (degree-days emergence to end of juvenile phase)".
QString CoefficientCode(int c);
QString CoefficientName(int c);
// Whether the coefficient is estimated in the phenology stage.
bool IsPhenology(int c);
// The values the variety file can hold (its column patterns); a prior must
// lie within them.
double CoefficientLowest(int c);
double CoefficientHighest(int c);

struct Prior {
    bool estimate = false;
    double low = 0, high = 0;
};
using Priors = std::array<Prior, CoefficientCount>;

// The prior ranges of sorghum varieties (the CERES-Sorghum genotype
// coefficients as published), phenology coefficients chosen for estimation.
Priors DefaultPriors();

Coefficients CoefficientsOf(const cropmodel::VarietyRow &row);
cropmodel::VarietyRow VarietyRowOf(const Coefficients &c, const QString &name, double number);
// The variety file's values of a set of coefficients.
cropmodel::VarietyValues VarietyValuesOf(const Coefficients &c, const QString &name, int number);

// One trial: an experiment's run (one sowing) and what was observed of it.
struct CalibrationTrial {
    QString label;
    SeasonFiles files;    // every input file of the run; its variety file is replaced per set
    QString geneticsName; // the variety file's name among them
    std::optional<QDate> flowering, maturity;
    cropmodel::ObservedData observed; // daily observations; no rows: none
};

// A trial of the last experiment of `setup`, sown on `sowingDay` (none: as
// the experiment is sown), its start day kept at the same distance before.
CalibrationTrial TrialOfExperiment(const SeasonSetup &setup, const QString &label,
                                   std::optional<int> sowingDay = std::nullopt);

enum class Refiner { Bobyqa, NelderMead, None };

// The log-likelihood of coefficient sets in one stage of a calibration: the
// phenology stage (observed dates) or the growth stage (observed daily
// values). The Gaussian log-likelihood without its constant; -infinity for a
// set the model refuses. The trials must outlive it.
class StageLikelihood {
public:
    StageLikelihood(const QList<CalibrationTrial> &trials, double dateSd, double relativeSd,
                    bool phenology);
    bool phenology() const { return phenology_; }
    double operator()(const Coefficients &c) const;

private:
    const QList<CalibrationTrial> *trials_;
    bool phenology_;
    double dateSd_;
    std::map<QString, double> errors_; // per observed variable (upper case)
};

// Fills `ll` (sized as `sets`) with the log-likelihood of each set, telling
// `progress` now and then the sets done; false when `progress` cancels.
using StageSetsRunner =
    std::function<bool(const StageLikelihood &stage, const std::vector<Coefficients> &sets,
                       std::vector<double> &ll, const std::function<bool(int done)> &progress)>;

// The runner of this process: the sets on `threads` threads (0: every core).
bool RunStageSets(const StageLikelihood &stage, const std::vector<Coefficients> &sets,
                  std::vector<double> &ll, int threads,
                  const std::function<bool(int done)> &progress);

struct CalibrationOptions {
    Priors priors = DefaultPriors();
    Coefficients start{}; // the variety started from
    int count = 3000;     // sets drawn per stage
    std::uint64_t seed = 1;
    Refiner refiner = Refiner::Bobyqa;
    int refineEvaluations = 200;
    double dateSd = 2.0;     // days: the error of an observed date
    double relativeSd = 0.1; // of the mean observed value: the error of a daily observation
    int threads = 0;         // 0: every core
    // Runs each stage's Monte Carlo sets; unset: RunStageSets on `threads`
    // (zarn-batch under mpirun spreads them over the ranks). The result does
    // not depend on it.
    StageSetsRunner setsRunner;
};

// A calibration runs the stand-in model built with this program, in this
// process. When the crop-model directory `ceresDir` holds a model program
// that is another program (a user's own sorghum.exe), its coefficients would
// not be those the stand-in fits: a UserError naming it.
void CheckCalibrationModel(const QString &ceresDir);

// Checks the options against the trials: a count of at least 1, every prior
// chosen for estimation a range (low below high) within what the variety file
// holds and holding the starting value, at least one coefficient chosen, and
// for each stage with chosen coefficients observations of its kind (dates
// for phenology, daily values for growth); a flowering date after maturity.
// Each fault is a UserError naming the coefficient or the trial.
void CheckCalibration(const QList<CalibrationTrial> &trials, const CalibrationOptions &options);

struct StageResult {
    bool ran = false;
    QList<int> coefficients; // those estimated in this stage
    int sets = 0;
    int impossible = 0; // sets the model refused
    Coefficients mean{}, sd{}, best{};
    double bestLogLikelihood = 0;
    Coefficients refined{};
    double refinedLogLikelihood = 0;
    int refineEvaluations = 0;
    QString refineNote; // how the refinement ended
};

// Agreement of one observed variable of one trial before and after.
struct VariableFit {
    QString trial;
    QString variable; // "Flowering (days)", "BIOMASS"
    cropmodel::FitStatistics before, after;
};

// One observation with its simulated value before and after (the chart).
struct FitPoint {
    QString trial, variable;
    double observed = 0, before = 0, after = 0;
};

struct CalibrationResult {
    Coefficients start{}, final{};
    StageResult phenology, growth;
    QList<VariableFit> fits;
    QList<FitPoint> points;
    int runs = 0; // model runs made
    double seconds = 0;
    bool cancelled = false;
};

// Told on the calling thread now and then: runs done of the runs planned;
// returning false cancels (the result then says so, the stages done kept).
using CalibrationProgress = std::function<bool(int done, int total)>;

// Runs the calibration (CheckCalibration first). A start variety the model
// cannot simulate, or a stage in which no set can be, is a UserError.
CalibrationResult CalibrateVariety(const QList<CalibrationTrial> &trials,
                                   const CalibrationOptions &options,
                                   const CalibrationProgress &progress = {});

// What one set of coefficients gives for a trial (flowering and maturity in
// days after planting; with `withDaily` the daily outputs, of the files
// holding a column of `only` when given), or nullopt when the model refuses
// it.
struct TrialSimulation {
    QDate planting;
    std::optional<int> floweringDap, maturityDap;
    double biomass = 0; // t/ha at maturity (the model's yield)
    std::vector<cropmodel::SeasonVariable> daily;
};
std::optional<TrialSimulation> SimulateTrial(const CalibrationTrial &trial, const Coefficients &c,
                                             bool withDaily, const QStringList *only = nullptr);

} // namespace zarn::processing

namespace zarn::processing {

// ---- stored calibrations (table Calibration of Sorghum.mdb, made on first use) ----

inline const QString kCalibrationTable = QStringLiteral("Calibration");

struct SavedCalibration {
    int id = 0;
    QString name, created, variety;
};

// The result as JSON text and back (what the table keeps; a text that is not
// a result is a UserError).
QByteArray CalibrationResultJson(const CalibrationResult &result);
CalibrationResult CalibrationResultOfJson(const QByteArray &json);

// Stores `result` under `name` (the variety started from, the trials'
// labels, the seed and count of `options`); returns its number.
int SaveCalibration(const QString &databasePath, const QString &name, const QString &variety,
                    const QList<CalibrationTrial> &trials, const CalibrationOptions &options,
                    const CalibrationResult &result);
// Newest first; none when the table is not there yet.
QList<SavedCalibration> ListCalibrations(const QString &databasePath);
// A UserError when there is no calibration `id`.
CalibrationResult LoadCalibration(const QString &databasePath, int id);

// "Save as new variety...": adds variety `name` to table Variety (a copy of
// `startVariety`'s row with the next free number and `coefficients`) and
// writes it as the variety file of `ceresDir`, whole or not at all (the table
// row is taken back when the file cannot be written). A name that is empty,
// too long for the variety list or already a variety (any case) is refused
// and nothing is written. Returns the new variety's number.
int SaveCalibratedVariety(const QString &programDir, const QString &ceresDir,
                          const QString &startVariety, const QString &name,
                          const Coefficients &coefficients);

// ---- sensitivity screening (Morris elementary effects) ----------------------------

// What the screening measures of each trial's season.
enum ScreenedOutput { ScreenFlowering, ScreenMaturity, ScreenBiomass, ScreenedOutputCount };
// "Flowering (days after planting)", "Maturity (days after planting)", "Biomass at
// maturity (t/ha)".
QString ScreenedOutputName(int output);

struct ScreeningOptions {
    Priors priors = DefaultPriors(); // the chosen coefficients are screened over their ranges
    Coefficients start{};            // the others keep these values
    int trajectories = 20;
    int levels = 4;
    std::uint64_t seed = 1;
    int threads = 0;
};

// Per chosen coefficient and output: mu* (the mean absolute elementary
// effect, in the output's unit per whole prior range) and sigma (their
// spread), over every trajectory and trial whose runs the model accepted.
struct ScreeningResult {
    QList<int> coefficients;
    std::array<QList<double>, ScreenedOutputCount> muStar, sigma; // by coefficient's position
    int runs = 0, impossible = 0;
    bool cancelled = false;
};

// Morris (1991) one-at-a-time trajectories on a grid of `levels` levels with
// the step levels / (2 (levels - 1)), in the order and from the start points
// the seed draws; runs (trajectories x (coefficients + 1) x trials) on the
// batch engine's dispenser. Faults as CheckCalibration for the priors, and a
// count of trajectories or levels below 2.
ScreeningResult ScreenCoefficients(const QList<CalibrationTrial> &trials,
                                   const ScreeningOptions &options,
                                   const CalibrationProgress &progress = {});

} // namespace zarn::processing
