// sorghum.exe: the stand-in sweet sorghum model. It reads its inputs from the
// working directory, simulates one season from planting to physiological
// maturity and writes OUT1.SG ... OUT5.SG there. See README.md.
//
// Exit status: 0 done; 1 an input file is missing or malformed; 2 the season
// cannot be simulated to maturity (weather missing or ended); 3 the outputs
// cannot be written. On every failure one message goes to standard error and
// no output file is left behind.
#include "inputs.h"
#include "model.h"
#include "outputs.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>

using namespace sorghumsim;

int main() {
    const std::string dir = std::filesystem::current_path().string();
    try {
        removeOldOutputs(dir);
    } catch (const std::exception &e) {
        std::cerr << "sorghum.exe: " << e.what() << "\n";
        return 3;
    }

    ModelInputs in;
    try {
        in = readInputs(dir);
    } catch (const InputError &e) {
        std::cerr << "sorghum.exe: " << e.what() << "\n";
        return 1;
    }

    SeasonResult season;
    try {
        season = simulate(in);
    } catch (const SimulationError &e) {
        std::cerr << "sorghum.exe: " << e.what() << "\n";
        return 2;
    }

    try {
        writeOutputs(dir, buildOutputs(in, season));
    } catch (const std::exception &e) {
        std::cerr << "sorghum.exe: " << e.what() << "\n";
        return 3;
    }
    std::printf("sorghum.exe: physiological maturity on %s, above-ground dry biomass %.0f g/m2 "
                "(%.2f t/ha)\n",
                isoDate(season.stages.back().date).c_str(), season.maturityBiomass,
                season.maturityBiomass / 100.0);
    return 0;
}
