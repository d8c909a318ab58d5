// The seasons of a plan on one thread, CPU time per season:
//  - bare: the model alone, sorghumsim::runSeason on the season's files made
//    beforehand (the model's own cost: reading, simulating, formatting);
//  - bare, brief: the same asking for OUT1.SG and OUT5.SG only, as the
//    engine does (the daily files are not formatted);
//  - engine: the analysis engine's RunSeason, the same seasons whole (files
//    made, model in-process, OUT1.SG read, the calculation and its costs);
//  - process: the engine with the model as a process per season (today's
//    way for a program that is not the stand-in).
//   bench_batch PLAN PROGRAM_DIR [seasons] [process-seasons]
#include "cropmodel/weather.h"
#include "processing/batchplan.h"
#include "processing/seasonengine.h"
#include "sorghumsim/simulation.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <string>

using namespace zarn::processing;

namespace {

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

double wallSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "import") {
        // The bundle's station file of 1996 stored for the default site.
        const QString dir = QString(argv[2]) + "/";
        zarn::cropmodel::ImportStationFile(dir + "HCHFWS96.W01", dir + "Sorghum.mdb", "HC", "HF",
                                           96, false);
        return 0;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_batch PLAN PROGRAM_DIR [seasons] [process-seasons]\n");
        return 2;
    }
    const BatchPlan plan = ReadBatchPlan(argv[1], argv[2]);
    SeasonWork work = PrepareBatchWork(plan);
    const int n = std::min(argc > 3 ? std::atoi(argv[3]) : 2000, work.count());
    const int np = std::min(argc > 4 ? std::atoi(argv[4]) : 100, work.count());

    // The files of every season, made before the clock starts.
    std::vector<sorghumsim::MemorySource> sources(static_cast<std::size_t>(n));
    {
        SeasonWorkspace ws;
        ws.experimentFiles = ExperimentFiles(work.setup);
        ws.haveExperimentFiles = true;
        for (int i = 0; i < n; ++i) {
            const QByteArray weather = SeasonWeatherFile(work.setup, work.weather, work.yearOf(i));
            for (const SeasonFile &f :
                 SeasonInputFiles(work.setup, work.treatments[work.treatmentOf(i)], work.weather,
                                  work.yearOf(i), &ws.experimentFiles, &weather))
                sources[static_cast<std::size_t>(i)].add(f.name.toStdString(),
                                                         f.bytes.toStdString());
        }
    }
    double c0 = cpuSeconds();
    int done = 0;
    for (const auto &s : sources)
        done += sorghumsim::runSeason(s).status == sorghumsim::RunDone ? 1 : 0;
    const double bare = (cpuSeconds() - c0) / n;
    // The same loop asking, as the engine does, for the stages and the
    // summary only: what the engine adds to the model it runs.
    c0 = cpuSeconds();
    for (const auto &s : sources)
        done += sorghumsim::runSeason(s, 0x11u).status == sorghumsim::RunDone ? 0 : -1;
    const double bareBrief = (cpuSeconds() - c0) / n;

    SeasonWorkspace ws;
    c0 = cpuSeconds();
    int simulated = 0;
    for (int i = 0; i < n; ++i)
        simulated += RunSeason(work, true, i, ws).outcome.simulated ? 1 : 0;
    const double engine = (cpuSeconds() - c0) / n;

    QTemporaryDir scratch;
    work.scratchRoot = scratch.path();
    SeasonWorkspace wp;
    const double w0 = wallSeconds();
    for (int i = 0; i < np; ++i)
        RunSeason(work, false, i, wp);
    const double process = (wallSeconds() - w0) / np;

    std::printf("seasons %d (%d simulated by the model alone, %d by the engine)\n", n, done,
                simulated);
    std::printf("bare model loop    %.3f ms CPU per season, %.0f seasons/s\n", bare * 1e3,
                1 / bare);
    std::printf("bare loop, OUT1.SG and OUT5.SG only %.3f ms CPU per season\n", bareBrief * 1e3);
    std::printf("engine in-process  %.3f ms CPU per season, %.0f seasons/s, %.2f of the bare loop, "
                "%.2f of the bare loop making what the engine reads\n",
                engine * 1e3, 1 / engine, bare / engine, bareBrief / engine);
    std::printf("process per season %.3f ms wall per season (%d seasons), engine in-process %.1fx "
                "faster\n",
                process * 1e3, np, process / engine);
    return 0;
}
