// The stand-in crop model's cost: one season run as the application runs it
// (a process started in the crop-model directory) with its wall time and peak
// memory, against /bin/true started the same way (the anchor); then 100
// seasons sown on days 60 to 200, as processes and in-process (the readers,
// the simulation and the formatting of the outputs, without the process).
//   bench_model <sorghum.exe> <input directory> [repeats]
#include "inputs.h"
#include "model.h"
#include "outputs.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct ProcessRun {
    int status = -1;
    double ms = 0;    // wall time
    double cpuMs = 0; // user + system time of the process
    long peakKb = 0;
};

// Starts `program` in `dir` with its output thrown away and waits for it.
ProcessRun runProcess(const std::string &program, const std::string &dir) {
    ProcessRun r;
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(program.c_str(), program.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    r.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.peakKb = usage.ru_maxrss;
    r.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
              (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    return r;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// A whole year of made-up tropical weather (9.4 degrees south, a rainy season
// from November to April), the same every time, replacing the fixture's.
void writeWeather(const fs::path &file) {
    std::ofstream out(file, std::ios::binary);
    out << "DADN -9.40 -40.50\r\n";
    unsigned seed = 12345;
    const auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % 1000 / 1000.0;
    };
    for (int doy = 1; doy <= 366; ++doy) {
        const double season = std::cos(2 * 3.14159265 * (doy - 30) / 366.0); // 1: rainy
        const double tmax = 32 - 1.5 * season + 2 * (next() - 0.5);
        const double tmin = 21 + 1.0 * season + 2 * (next() - 0.5);
        const double radiation = 20 - 3 * season + 4 * (next() - 0.5);
        const double rain = next() < 0.25 + 0.25 * season ? 2 + 30 * next() : 0;
        char line[96];
        std::snprintf(line, sizeof line, "DADN 96 %d%06.2f %05.1f %05.1f %05.1f\r\n", doy,
                      radiation, tmax, tmin, rain);
        out << line;
    }
}

// Sets the simulation start and the planting day of CROPMAN.sg8.
void setSowing(const fs::path &dir, int sowing) {
    const fs::path file = dir / "CROPMAN.sg8";
    std::ifstream in(file, std::ios::binary);
    std::string line1, line2;
    std::getline(in, line1);
    std::getline(in, line2);
    in.close();
    char days[16];
    std::snprintf(days, sizeof days, "%03d %03d", std::max(1, sowing - 14), sowing);
    line2.replace(1, 7, days);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << line1 << "\n" << line2 << "\n";
}

int sowingDay(int i) {
    return 60 + static_cast<int>(std::lround(i * 140.0 / 99.0));
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <sorghum.exe> <input directory> [repeats]\n", argv[0]);
        return 2;
    }
    const std::string program = fs::absolute(argv[1]).string();
    const int repeats = argc > 3 ? std::max(1, std::atoi(argv[3])) : 30;

    char pattern[] = "/tmp/bench_model.XXXXXX";
    const fs::path dir = mkdtemp(pattern);
    for (const auto &entry : fs::directory_iterator(argv[2]))
        fs::copy_file(entry.path(), dir / entry.path().filename());
    writeWeather(dir / "DADN0306.W96");

    // One season, sown on day 75, against the anchor.
    setSowing(dir, 75);
    std::vector<double> season, anchor, seasonCpu, anchorCpu;
    long peak = 0;
    for (int i = 0; i < repeats; ++i) {
        const ProcessRun t = runProcess("/bin/true", dir.string());
        anchor.push_back(t.ms);
        anchorCpu.push_back(t.cpuMs);
        const ProcessRun r = runProcess(program, dir.string());
        if (r.status != 0) {
            std::fprintf(stderr, "the model failed (exit %d) in %s\n", r.status, dir.c_str());
            return 1;
        }
        season.push_back(r.ms);
        seasonCpu.push_back(r.cpuMs);
        peak = std::max(peak, r.peakKb);
    }
    std::printf("one season (sown day 75), %d runs as a process:\n", repeats);
    std::printf("  model      median %.2f ms, best %.2f ms, peak memory %.1f MB\n", median(season),
                *std::min_element(season.begin(), season.end()), peak / 1024.0);
    std::printf("  /bin/true  median %.2f ms (anchor); model / anchor %.1f\n", median(anchor),
                median(season) / median(anchor));
    std::printf("  processor time (user + system): model median %.2f ms, /bin/true %.2f ms\n",
                median(seasonCpu), median(anchorCpu));

    // 100 seasons over sowing days 60-200, as processes.
    long loopPeak = 0;
    int failed = 0;
    double loopCpu = 0;
    const auto loopStart = Clock::now();
    for (int i = 0; i < 100; ++i) {
        setSowing(dir, sowingDay(i));
        const ProcessRun r = runProcess(program, dir.string());
        failed += r.status != 0;
        loopCpu += r.cpuMs;
        loopPeak = std::max(loopPeak, r.peakKb);
    }
    const double loopMs =
        std::chrono::duration<double, std::milli>(Clock::now() - loopStart).count();
    std::printf("100 seasons, sown on days 60-200, as processes:\n");
    std::printf("  %.1f ms in all, %.2f ms a season (processor %.2f ms), peak memory %.1f MB, "
                "%d refused\n",
                loopMs, loopMs / 100, loopCpu / 100, loopPeak / 1024.0, failed);

    // The same 100 seasons in-process: reading, simulating and formatting.
    double inProcess = 0, biomass = 0;
    for (int i = 0; i < 100; ++i) {
        setSowing(dir, sowingDay(i));
        const auto start = Clock::now();
        try {
            const sorghumsim::ModelInputs in = sorghumsim::readInputs(dir.string());
            const sorghumsim::SeasonResult r = sorghumsim::simulate(in);
            const auto files = sorghumsim::buildOutputs(in, r);
            biomass += r.maturityBiomass + static_cast<double>(files.size());
        } catch (const std::exception &) {
        }
        inProcess += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    std::printf("100 seasons in-process (read, simulate, format):\n");
    std::printf("  %.1f ms in all, %.3f ms a season; this program's peak memory %.1f MB "
                "(checksum %.0f)\n",
                inProcess, inProcess / 100, self.ru_maxrss / 1024.0, biomass);
    std::printf("targets: under 5 ms and 8 MB a season\n");
    fs::remove_all(dir);
    return failed == 0 ? 0 : 1;
}
