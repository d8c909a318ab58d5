// bench_calibration BUNDLE [SETS] [THREADS] [PROCESS_RUNS]
//
// A calibration of the bundle's last experiment as shipped: observations made
// by the model from a known variety, then both stages (P1 and P5 against the
// dates, the two correction factors against biomass and LAI) with SETS sets each
// (default 3,000: 6,000 runs) on THREADS threads (default 2), no refinement.
// Then PROCESS_RUNS runs (default 50) of sorghum.exe one process after
// another in a scratch copy of the crop-model directory, extrapolated to the
// calibration's count of runs.
#include "processing/calibration.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

using namespace zarn;
using namespace zarn::processing;

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_calibration BUNDLE [SETS] [THREADS] [PROCESS_RUNS]\n");
        return 2;
    }
    const QString bundle = QDir(args[1]).absolutePath() + u'/';
    const int sets = args.size() > 2 ? args[2].toInt() : 3000;
    const int threads = args.size() > 3 ? args[3].toInt() : 2;
    const int processRuns = args.size() > 4 ? args[4].toInt() : 50;
    const QString ceres = bundle + QStringLiteral("WINCERES/");

    const SeasonSetup setup = ReadSeasonSetup(ceres, bundle);
    CalibrationTrial trial = TrialOfExperiment(setup, QStringLiteral("as shipped"));
    const Coefficients truth = {380.0, 13.2, 120.0, 540.0, 7.4, 6.1};
    const auto sim = SimulateTrial(trial, truth, true);
    if (!sim) {
        std::fprintf(stderr, "the model cannot simulate the experiment\n");
        return 1;
    }
    trial.flowering = sim->planting.addDays(*sim->floweringDap);
    trial.maturity = sim->planting.addDays(*sim->maturityDap);
    trial.observed.file = QStringLiteral("observed.csv");
    trial.observed.byDate = false;
    trial.observed.variables = {QStringLiteral("BIOMASS"), QStringLiteral("LAI")};
    const cropmodel::SeasonVariable *bio = nullptr, *lai = nullptr;
    for (const auto &v : sim->daily) {
        if (v.name == QLatin1String("BIOMASS"))
            bio = &v;
        if (v.name == QLatin1String("LAI"))
            lai = &v;
    }
    for (std::size_t i = 0; bio && lai && i < bio->points.size(); i += 15)
        trial.observed.rows.push_back(
            {QDate(), bio->points[i].dap, {bio->points[i].value, lai->points[i].value}});

    CalibrationOptions o;
    for (Prior &p : o.priors)
        p.estimate = false;
    for (int c : {P1, P5, Correction1, Correction2})
        o.priors[static_cast<std::size_t>(c)].estimate = true;
    o.start = {410.0, 13.2, 120.0, 560.0, 6.5, 5.2};
    o.count = sets;
    o.refiner = Refiner::None;
    o.threads = threads;
    QElapsedTimer clock;
    clock.start();
    const CalibrationResult r = CalibrateVariety({trial}, o);
    const double seconds = clock.nsecsElapsed() / 1e9;
    std::printf("calibration: %d model runs (2 stages x %d sets, one experiment) on %d threads: "
                "%.2f s wall, %.0f runs/s; P1 %.1f (truth %.0f), P5 %.1f (truth %.0f), "
                "C1 %.2f (truth %.1f), C2 %.2f (truth %.1f)\n",
                r.runs, sets, threads, seconds, r.runs / seconds, r.final[P1], truth[P1],
                r.final[P5], truth[P5], r.final[Correction1], truth[Correction1],
                r.final[Correction2], truth[Correction2]);

    // The same variety in-process, one run after another: the model's own
    // cost of a run, to set beside the process's.
    clock.restart();
    for (int i = 0; i < processRuns; ++i)
        if (!SimulateTrial(trial, o.start, false))
            return 1;
    const double inProcess = clock.nsecsElapsed() / 1e9 / processRuns;
    std::printf("the starting variety in-process, one run after another: %.2f ms a run\n",
                inProcess * 1000);

    // sorghum.exe one process after another on the same experiment.
    QTemporaryDir scratch;
    for (const QString &name : QDir(ceres).entryList(QDir::Files))
        QFile::copy(ceres + name, scratch.filePath(name));
    const QString exe = scratch.filePath(QStringLiteral("sorghum.exe"));
    clock.restart();
    for (int i = 0; i < processRuns; ++i) {
        QProcess p;
        p.setWorkingDirectory(scratch.path());
        p.start(exe, {});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            std::fprintf(stderr, "sorghum.exe failed: %s\n", p.readAllStandardError().constData());
            return 1;
        }
    }
    const double perRun = clock.nsecsElapsed() / 1e9 / processRuns;
    std::printf("sorghum.exe one process after another: %d runs measured, %.1f ms a run; "
                "%d runs extrapolated: %.1f s (%.1fx the calibration)\n",
                processRuns, perRun * 1000, r.runs, perRun * r.runs, perRun * r.runs / seconds);
    return 0;
}
