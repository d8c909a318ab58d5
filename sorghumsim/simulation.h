#pragma once
// One season of the stand-in model from its input files to OUT1.SG-OUT5.SG,
// with two front ends on the same steps: sorghum.exe in a working directory
// (runInDirectory), and the application's batch engine, which hands the
// files over in memory and takes the outputs back as bytes (runSeason): no
// scratch files and no process start. Both give the same bytes, the same
// exit status and the same message.

#include "inputs.h"
#include "outputs.h"

#include <array>
#include <iosfwd>
#include <string>

namespace sorghumsim {

// Exit status of sorghum.exe and of runSeason.
enum RunStatus {
    RunDone = 0,
    RunInputFailed = 1,      // an input file is missing or malformed
    RunSimulationFailed = 2, // the season cannot be simulated to maturity
    RunOutputFailed = 3,     // the outputs cannot be made or written
};

struct SeasonRun {
    int status = RunDone;
    // On failure the line sorghum.exe writes to standard error
    // ("sorghum.exe: <what>"); when done the line it writes to standard output.
    std::string message;
    std::array<std::string, 5> outputs; // OUT1.SG ... OUT5.SG, CR LF lines; empty on failure
};

// Reads the inputs from `source`, simulates the season and formats the five
// outputs (the daily ones, OUT2-OUT4, only when in `wanted`; see
// buildOutputs).
SeasonRun runSeason(const InputSource &source, unsigned wanted = kAllOutputs);

// sorghum.exe: removes the outputs of an earlier run from `dir`, runs the
// season on the files of `dir`, writes its outputs there and its message to
// `out` (done) or `err` (failed). Returns the exit status.
int runInDirectory(const std::string &dir, std::ostream &out, std::ostream &err);

// The text both front ends carry, the same in the program and in the
// library only when both were built from the same sources: the application
// runs a model program in-process only when its file holds this text.
const char *modelIdentity();

} // namespace sorghumsim
