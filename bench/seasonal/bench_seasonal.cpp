// Times a seasonal analysis on a copy of the program directory (run.sh).
#include "base/textfiles.h"
#include "base/usererror.h"
#include "cropmodel/weather.h"
#include "cropmodel/weathergen.h"
#include "processing/seasonal.h"
#include "processing/seasonalrunner.h"
#include "support/benchsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

using namespace zarn;
using namespace zarn::processing;

namespace {

double runAnalysis(const SeasonalPlan &plan, int *simulated) {
    SeasonalRunner runner;
    QEventLoop loop;
    QObject::connect(&runner, &SeasonalRunner::finished, &loop, &QEventLoop::quit);
    QElapsedTimer t;
    t.start();
    runner.start(plan);
    loop.exec();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    *simulated = 0;
    for (const SeasonRecord &r : runner.records())
        *simulated += r.outcome.simulated ? 1 : 0;
    return ms;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir work;
    const QString dir = work.path() + u'/';
    if (!zarn::bench::copyTree(ZARN_BUNDLE_DIR, work.path())) {
        std::fprintf(stderr, "cannot copy the program directory\n");
        return 1;
    }
    try {
        const QString db = dir + "Sorghum.mdb";
        cropmodel::ImportStationFile(dir + "HCHFWS96.W01", db, "HC", "HF", 96, false);
        const QList<cropmodel::DailyWeather> stored = cropmodel::ReadSiteWeather(db, "HC", "HF");

        QElapsedTimer t;
        t.start();
        const cropmodel::WeatherParameters p = cropmodel::EstimateWeatherParameters(stored, "HF");
        const QList<cropmodel::DailyWeather> hundred = cropmodel::GenerateWeather(p, 2001, 100, 1);
        const double generateMs = double(t.nsecsElapsed()) / 1e6;
        std::printf("generator: 100 years (%lld days) in %.1f ms (target < 1000 ms)\n",
                    static_cast<long long>(hundred.size()), generateMs);

        const QList<Treatment> treatments =
            Treatments({{SeasonFactor::SowingDay, {"100", "130"}},
                        {SeasonFactor::Irrigation, {"none", "automatic"}}},
                       {"Amberstalk"});
        SharedState state;
        state.gLandName = "Home Farm North";
        const QString ceres = dir + "WINCERES/";
        const QString model = findFile(ceres, "sorghum.exe");
        const auto plan = [&](int years) {
            SeasonalPlan pl;
            pl.setup = ReadSeasonSetup(ceres, dir);
            pl.modelProgram = model;
            pl.treatments = treatments;
            pl.weather = MakeSeasonWeather(stored, "HF", false, years, 1);
            for (int i = 0; i < treatments.size(); ++i)
                pl.chains << LoadSeasonChain(db, state, CalculationFigures{}, "Amberstalk");
            return pl;
        };

        // Anchor: bare runs of the model on the bundled experiment, one after another.
        const int anchorRuns = 20;
        t.restart();
        for (int i = 0; i < anchorRuns; ++i) {
            QProcess pr;
            pr.setWorkingDirectory(ceres);
            pr.start(model, {});
            pr.waitForFinished(60000);
        }
        const double perRun = double(t.nsecsElapsed()) / 1e6 / anchorRuns;
        std::printf("anchor: one bare model run %.1f ms (%d runs)\n", perRun, anchorRuns);
        std::printf("cores: %d\n", QThread::idealThreadCount());

        {
            // The share of a season spent writing its scratch files.
            const SeasonalPlan pl = plan(30);
            QTemporaryDir scratch;
            t.restart();
            for (int i = 0; i < 30; ++i) {
                const QString d = scratch.path() + QStringLiteral("/s%1/").arg(i);
                QDir().mkpath(d);
                PrepareSeason(pl.setup, pl.treatments[i % 4], pl.weather, pl.weather.years[i], d);
            }
            std::printf("preparing a season's files: %.1f ms\n",
                        double(t.nsecsElapsed()) / 1e6 / 30);
        }
        for (int years : {30, 60}) {
            int simulated = 0;
            const double ms = runAnalysis(plan(years), &simulated);
            const int seasons = years * static_cast<int>(treatments.size());
            std::printf("%d years x %lld treatments = %d seasons (%d simulated): %.0f ms, "
                        "%.1f ms/season, %.2f x the bare sequential runs%s\n",
                        years, static_cast<long long>(treatments.size()), seasons, simulated, ms,
                        ms / seasons, ms / (perRun * seasons),
                        years == 30 ? " (target < 5000 ms)" : "");
        }
    } catch (const UserError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
