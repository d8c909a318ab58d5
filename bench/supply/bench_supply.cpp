// A mill supply plan of FIELDS fields (a block sown a day apart from day 60)
// over YEARS generated weather years: every season through the engine on
// THREADS threads (the stand-in model in process), then each year scheduled
// and costed. Prints the wall time of both and the share of the schedule
// and economics in the model time.
//   bench_supply PROGRAM_DIR [fields] [years] [threads]
#include "base/usererror.h"
#include "cropmodel/weather.h"
#include "processing/supplyrun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

using namespace zarn;
using namespace zarn::processing;

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_supply PROGRAM_DIR [fields] [years] [threads]\n");
        return 2;
    }
    const QString dir = QString(argv[1]) + "/";
    const int fields = argc > 2 ? std::atoi(argv[2]) : 200;
    const int years = argc > 3 ? std::atoi(argv[3]) : 30;
    const int threads = argc > 4 ? std::atoi(argv[4]) : 2;
    try {
        const QString db = dir + "Sorghum.mdb";
        cropmodel::ImportStationFile(dir + "HCHFWS96.W01", db, "HC", "HF", 96, false);
        SeasonWork base;
        base.setup = ReadSeasonSetup(dir + "WINCERES/", dir);
        base.modelProgram = dir + "WINCERES/sorghum.exe";
        base.weather =
            MakeSeasonWeather(cropmodel::ReadSiteWeather(db, "HC", "HF"), "HF", false, years, 3);
        SharedState state;
        state.gLandName = "Home Farm North";
        state.gCalculationsStored = 1;
        state.gCurrencyType = "$";
        QList<SupplyField> plan =
            SupplyFieldBlock({"Block", "HF", "1", 20, 15, "Amberstalk", 60}, fields, 1);
        for (int i = 0; i < plan.size(); ++i)
            plan[i].distanceKm = 5 + i % 36;
        const SeasonWork work =
            SupplyWork(base, plan, {"HC", "HF", false, years, 3}, db, state, CalculationFigures{});
        SupplyMill mill;
        mill.firstDay = 150;
        mill.lastDay = 400;
        mill.crushRate = 100;
        mill.hoursPerDay = 16;
        mill.daysPerWeek = 6;
        mill.harvestCapacity = 2000;
        mill.idleDayCost = IdleDayCostOf(work.chains[0].data, mill.dailyCapacity());

        QElapsedTimer clock;
        clock.start();
        const SupplySeasons seasons = RunSupplySeasons(work, threads);
        const double model = clock.nsecsElapsed() / 1e9;
        clock.restart();
        const QList<SupplyYear> result = ScheduleSupplyPlan(mill, plan, work.chains, seasons);
        const double schedule = clock.nsecsElapsed() / 1e9;
        const SupplySummary s = SummariseSupply(result, 20);
        std::printf("%d fields x %d years = %d seasons on %d threads\n", fields, years,
                    work.count(), threads);
        std::printf("seasons on the engine: %.2f s (%.0f seasons/s)\n", model,
                    work.count() / model);
        std::printf("schedule and economics of %d years: %.3f s (%.2f ms a year, %.2f %% of "
                    "the model time)\n",
                    years, schedule, 1000 * schedule / years, 100 * schedule / model);
        std::printf("total: %.2f s; mean idle days %.1f, mean crushed %.0f t, mean margin %.0f, "
                    "P(idle > 20) %.2f, refused seasons %d\n",
                    model + schedule, s.spread[SupplyIdleDays].mean, s.spread[SupplyTonnes].mean,
                    s.spread[SupplyMargin].mean, s.idleProbability, s.refusedSeasons);
    } catch (const UserError &e) {
        std::fprintf(stderr, "%s\n", e.text().toUtf8().constData());
        return 1;
    }
    return 0;
}
