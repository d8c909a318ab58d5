// The stand-in crop model's input readers: the experiment directory, crop
// management, genetics, soil profile, initial conditions, weather and the
// schedules. Every reader gets the same lines.
#include "inputs.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace sorghumsim;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // Through the model's own file reader: the input is a file of the
    // working directory.
    static const struct Scratch {
        std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("zarn-fuzz-sorghumsim-" + std::to_string(getpid()));
        Scratch() { std::filesystem::create_directories(path); }
        ~Scratch() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } scratch;
    const std::filesystem::path &dir = scratch.path;
    {
        std::ofstream out(dir / "INPUT.SG", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(data), std::streamsize(size));
    }
    TextFile file;
    try {
        file = readTextFile(dir.string(), "input.sg");
    } catch (const InputError &) {
        return 0;
    }
    auto run = [](auto &&reader) {
        try {
            reader();
        } catch (const InputError &) {
        }
    };
    run([&] { readLastExperiment(file); });
    run([&] { readCropManagement(file); });
    run([&] { readGenetics(file); });
    run([&] { readSoilProfile(file); });
    run([&] { readInitialConditions(file); });
    run([&] { readWeather(file); });
    run([&] { readSchedule(file); });
    return 0;
}
