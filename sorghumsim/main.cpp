// sorghum.exe: the stand-in sweet sorghum model. It reads its inputs from the
// working directory, simulates one season from planting to physiological
// maturity and writes OUT1.SG ... OUT5.SG there. See README.md.
//
// Exit status: 0 done; 1 an input file is missing or malformed; 2 the season
// cannot be simulated to maturity (weather missing or ended); 3 the outputs
// cannot be written. On every failure one message goes to standard error and
// no output file is left behind. The steps are those of simulation.h, which
// the application also calls in-process.
#include "simulation.h"

#include <filesystem>
#include <iostream>

int main() {
    std::ios::sync_with_stdio(false);
    return sorghumsim::runInDirectory(std::filesystem::current_path().string(), std::cout,
                                      std::cerr);
}
