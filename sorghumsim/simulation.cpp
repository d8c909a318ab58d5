#include "simulation.h"

#include "fixedformat.h"
#include "model.h"
#include "outputs.h"

#include <exception>
#include <ostream>

#ifndef SORGHUMSIM_SOURCE_DIGEST
#define SORGHUMSIM_SOURCE_DIGEST "unknown"
#endif

// Kept in the program's file (external, used) so that a reader of the file
// can tell this build of the stand-in from any other program.
extern "C" [[gnu::used]] const char sorghumsim_model_identity[] =
    "sorghumsim stand-in model, sources " SORGHUMSIM_SOURCE_DIGEST;

namespace sorghumsim {

namespace {
const std::string kProgramName = "sorghum.exe: ";
}

const char *modelIdentity() {
    return sorghumsim_model_identity;
}

SeasonRun runSeason(const InputSource &source, unsigned wanted) {
    SeasonRun run;
    ModelInputs in;
    try {
        in = readInputs(source);
    } catch (const InputError &e) {
        run.status = RunInputFailed;
        run.message = kProgramName + e.what();
        return run;
    }
    SeasonResult season;
    try {
        season = simulate(in);
    } catch (const SimulationError &e) {
        run.status = RunSimulationFailed;
        run.message = kProgramName + e.what();
        return run;
    }
    try {
        const auto files = buildOutputs(in, season, wanted);
        for (std::size_t i = 0; i < run.outputs.size() && i < files.size(); ++i)
            run.outputs[i] = fileBytes(files[i]);
    } catch (const std::exception &e) {
        run.status = RunOutputFailed;
        run.message = kProgramName + e.what();
        run.outputs = {};
        return run;
    }
    run.message =
        kProgramName + "physiological maturity on " + isoDate(season.stages.back().date) +
        ", above-ground dry biomass " +
        formatted("%.0f g/m2 (%.2f t/ha)", season.maturityBiomass, season.maturityBiomass / 100.0);
    return run;
}

int runInDirectory(const std::string &dir, std::ostream &out, std::ostream &err) {
    try {
        removeOldOutputs(dir);
    } catch (const std::exception &e) {
        err << kProgramName << e.what() << "\n";
        return RunOutputFailed;
    }
    SeasonRun run = runSeason(DirectorySource(dir));
    if (run.status != RunDone) {
        err << run.message << "\n";
        return run.status;
    }
    try {
        writeOutputs(dir, std::vector<std::string>(run.outputs.begin(), run.outputs.end()));
    } catch (const std::exception &e) {
        err << kProgramName << e.what() << "\n";
        return RunOutputFailed;
    }
    out << run.message << "\n";
    return RunDone;
}

} // namespace sorghumsim
