#pragma once
// The plan of a headless analysis (zarn-batch run PLAN): a JSON file saying
// which analysis to run and where, everything the seasonal analysis window
// takes from its controls and from the current settings (docs/batch.md is
// the schema, docs/batch-plan-example.json a worked example). A plan is
// checked whole before anything runs: a fault names the plan file, the line
// and the key.

#include "processing/calibration.h"
#include "processing/seasonengine.h"
#include "processing/supplyplan.h"
#include "processing/supplyrun.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace zarn::processing {

inline const QString kBatchTitle = QStringLiteral("zarn-batch");
inline constexpr int kPlanVersion = 1;

struct BatchPlan {
    QString file;         // the plan file, as given
    QString name;         // of the stored analysis; empty: made from the experiment and weather
    QString programDir;   // ends in "/"
    QString ceresDir;     // ends in "/"
    QString database;     // the reference database of the program directory
    QString modelProgram; // full path, inside the crop-model directory
    ModelWay way = ModelWay::Automatic;
    QString institute; // short code ("HC")
    QString site;      // short code ("HF")
    bool storedYears = false;
    int years = 30;
    std::uint64_t seed = 1;
    QList<FactorLevels> factors;
    QString variety;
    QString land;
    int calculation = 0;
    QString currency;
    double steamBagasseRatio = 0;
    double moistBagasseEnergy = 0;
    int workers = 0;     // local threads; 0: every core
    int batchSize = 500; // seasons stored per transaction
    int timeLimitSeconds = 60;
    QString csv;       // CSV of the seasons written at the end; empty: none
    QByteArray digest; // of what the plan asks, for --resume
    // A mill supply plan ("kind": "supply"): the mill and its fields, every
    // field run on the site's weather and the defaults' soil; otherwise a
    // seasonal analysis of the factors.
    bool supply = false;
    SupplyMill mill;
    QList<SupplyField> fields;
    int idleLimit = 20; // N of "more than N idle days" in the CSV
    // A supply plan with "search" instead of "fields": the block of fields
    // whose sown area and spacing of sowing days are searched.
    bool searching = false;
    SupplySearch search;
};

// Reads and checks the plan file `path`. `defaultProgramDir` is the program
// directory when the plan names none. Everything the plan names is checked
// here: the values and their kinds, the factors and each of their values,
// the variety, land, site and its weather, the crop-model directory and the
// model program (a file inside that directory). A fault is a UserError
// "<file>, line <n>, key "<key>": <what is wrong>".
BatchPlan ReadBatchPlan(const QString &path, const QString &defaultProgramDir);

// The seasons of a checked plan, ready for the engine (the weather made, the
// experiment read, every treatment's chain loaded); faults as ReadBatchPlan.
SeasonWork PrepareBatchWork(const BatchPlan &plan);

// The settings of a plan's calculation chains: its land, calculation,
// currency and bagasse energy, as the windows take them from the shared
// state, and its steam per bagasse.
SharedState BatchSharedState(const BatchPlan &plan);
CalculationFigures BatchFigures(const BatchPlan &plan);

// The weather of a supply plan's fields (its institute, site, years, seed).
SupplyWeather BatchSupplyWeather(const BatchPlan &plan);

// The plan as JSON text, every key written (what "Save plan..." writes).
QByteArray BatchPlanJson(const BatchPlan &plan);

// What a plan file asks: "seasonal" (the default) or "calibration" (its key
// "kind"). A file that cannot be read or is no JSON object is a UserError as
// ReadBatchPlan gives it.
QString BatchPlanKind(const QString &path);

// A variety calibration as a plan (docs/batch.md): trials of the last
// experiment of the crop-model directory, the variety started from, the
// coefficients with their prior ranges and the method's settings.
struct CalibrationPlan {
    QString file;
    QString name; // of the stored calibration; empty: "<variety> calibrated"
    QString programDir, ceresDir, database;
    QString variety;
    QList<CalibrationTrial> trials;
    CalibrationOptions options;
    int workers = 0;
};

// Reads and checks a calibration plan whole (every trial's observed-data
// file read, the priors and counts checked as the window checks them); a
// fault is a UserError "<file>, line <n>, key "<key>": <what is wrong>".
CalibrationPlan ReadCalibrationPlan(const QString &path, const QString &defaultProgramDir);

} // namespace zarn::processing
