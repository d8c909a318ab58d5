// Writing OUT1.SG ... OUT5.SG. Lines end with CR LF; everything is ASCII.
#include "outputs.h"

#include "cropfiles/layouts.h"
#include "fixedformat.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace sorghumsim {

namespace {

// A line or part of one as printf would write it (fixedformat.h).
template <typename... Args> std::string fmt(const char *format, Args... args) {
    return formatted(format, args...);
}

const char *irrigationText(Irrigation i) {
    switch (i) {
    case Irrigation::None:
        return "None";
    case Irrigation::Schedule:
        return "User Defined (irrigate.sg6)";
    case Irrigation::Automatic:
        return "Automatic";
    case Irrigation::NoStress:
        return "No Stress";
    }
    return "";
}

// `text` with blanks after it up to `width` characters (a longer text whole).
std::string leftAligned(const std::string &text, int width) {
    return text.size() < static_cast<std::size_t>(width)
               ? text + std::string(static_cast<std::size_t>(width) - text.size(), ' ')
               : text;
}

// A head line: the label and its value at the columns of the layout.
std::string labelled(const std::string &label, const std::string &value) {
    namespace o = cropfiles::outputs;
    return cropfiles::compose(o::kLabelled,
                              {leftAligned(label, o::kLabelled[o::Label].width), value});
}

const char *kTableHead = "  DATE   DOY  GROWTH STAGE              BIOMASS    LAI   DAP  DEG.DAYS";
const char *kTableUnits =
    "                                          g/m2              since sowing";

std::vector<std::string> prologue(const ModelInputs &in, const SeasonResult &r,
                                  const std::string &file, const std::string &what) {
    const auto &e = in.experiment;
    const auto &m = in.management;
    const auto &g = in.genetics;
    std::vector<std::string> out;
    out.push_back(
        "*SORGHUMSIM  stand-in sweet sorghum model (teaching and testing, not calibrated)");
    out.push_back("*" + file + "     " + what);
    out.push_back("");
    out.push_back(labelled("Experiment", e.code + " " + e.title));
    out.push_back(
        labelled("Weather file", in.weather.fileName + fmt(", latitude %.2f", r.latitude)));
    out.push_back(labelled("Soil", in.soil.description));
    out.push_back(labelled("Variety", fmt("%d %s", g.number, g.name.c_str())));
    out.push_back(labelled(
        "Genetics",
        fmt("juvenile %.1f, photoperiod %.2f h (+%.2f per h), fill %.2f degree-days",
            g.juvenileDegreeDays, g.optimalPhotoperiod, g.photoperiodDelay, g.fillDegreeDays)));
    out.push_back(labelled(
        "Irrigation", fmt("%d %s", static_cast<int>(m.irrigation), irrigationText(m.irrigation))));
    out.push_back(labelled("Nitrogen", m.nitrogen == 1 ? "1 User Defined (soil, fert.sg7)"
                                                       : "0 No Nitrogen Stress"));
    out.push_back(labelled("Plant density", fmt("%.2f plants/m2, row spacing %.3f, depth %.2f cm",
                                                m.density, m.rowSpacing, m.plantingDepth)));
    out.push_back(labelled("Simulation start", isoDate(r.start)));
    out.push_back(labelled("Planting date", isoDate(r.planting)));
    for (const auto &n : in.notes)
        out.push_back(" NOTE: " + n);
    out.push_back("");
    return out;
}

void appendMaturity(std::vector<std::string> &lines, const SeasonResult &r) {
    lines.push_back("");
    lines.push_back(" At the end of the season:");
    lines.push_back(kTableHead);
    lines.push_back(kTableUnits);
    lines.push_back(stageRow(r.stages.back()));
}

// "PHYSIOLOGICAL MATURITY" -> "Physiological maturity"
std::string titleCase(std::string name) {
    for (std::size_t i = 1; i < name.size(); ++i)
        name[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    return name;
}

// Date, day of year and days after planting ("-" before planting).
std::string dayStart(const DayResult &d) {
    if (d.dap < 0)
        return fmt("%s  %3d    -", dayMonth(d.date).c_str(), d.date.doy);
    return fmt("%s  %3d %4d", dayMonth(d.date).c_str(), d.date.doy, d.dap);
}

} // namespace

std::string stageRow(const StageResult &s) {
    namespace o = cropfiles::outputs;
    const auto width = [](std::size_t field) { return o::kStageRow[field].width; };
    return cropfiles::compose(o::kStageRow,
                              {leftAligned(dayMonth(s.date), width(o::StageDate)),
                               fmt("%*d", width(o::StageDay), s.date.doy),
                               leftAligned(stageName(s.stage), width(o::StageName)),
                               fmt("%*.0f", width(o::StageBiomass), s.biomass),
                               fmt("%*.2f", width(o::StageLai), s.lai),
                               fmt("%*d", width(o::StageDap), s.dap),
                               fmt("%*.0f", width(o::StageDegreeDays), s.thermalTime)});
}

std::vector<std::vector<std::string>> buildOutputs(const ModelInputs &in, const SeasonResult &r,
                                                   unsigned wanted) {
    std::vector<std::vector<std::string>> files(5);
    // The daily rows of a file not wanted are not formatted (its totals still
    // count for OUT5.SG); the file is left empty.
    const auto want = [wanted](int file) { return (wanted & (1u << file)) != 0; };

    // OUT1.SG: growth stages and yield
    auto &o1 = files[0];
    o1 = prologue(in, r, "OUT1.SG", "Growth stages and yield");
    o1.push_back(kTableHead);
    o1.push_back(kTableUnits);
    for (const auto &s : r.stages)
        o1.push_back(stageRow(s));
    o1.push_back("");
    o1.push_back(fmt(" Above-ground dry biomass at maturity: %.2f t/ha (%.0f g/m2)",
                     r.maturityBiomass / 100.0, r.maturityBiomass));
    o1.push_back(fmt(" Largest leaf area index: %.2f", r.maxLai));
    o1.push_back(fmt(" Root dry biomass at maturity: %.2f t/ha", r.maturityRoots / 100.0));
    if (r.endedByFrost)
        o1.push_back(fmt(" The season was ended by frost on %s (minimum %.1f degC): the leaves "
                         "were killed.",
                         isoDate(r.stages.back().date).c_str(), r.frostMinimum + 0.0));
    else if (r.earlyMaturity && r.earlyByCold)
        o1.push_back(" Cold killed the leaves during grain filling: the crop matured early.");
    else if (r.earlyMaturity)
        o1.push_back(fmt(" The crop matured early on %s due to extreme drought stress: it stopped "
                         "assimilating.",
                         isoDate(r.stages.back().date).c_str()));
    o1.push_back("");
    o1.push_back(" Water balance by stage (mm)");
    o1.push_back("  From                      To                         RAIN  IRRIG RUNOFF   EVAP "
                 "TRANSP  DRAIN");
    {
        // From the simulation start to sowing, then from each stage to the next.
        std::vector<std::pair<std::string, Date>> bounds;
        bounds.emplace_back("Simulation start", r.start);
        for (const auto &st : r.stages)
            bounds.emplace_back(titleCase(stageName(st.stage)), st.date);
        for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
            double sums[6] = {};
            for (const auto &d : r.days)
                if (d.date > bounds[k].second && d.date <= bounds[k + 1].second) {
                    sums[0] += d.rain;
                    sums[1] += d.irrigation;
                    sums[2] += d.runoff;
                    sums[3] += d.evaporation;
                    sums[4] += d.transpiration;
                    sums[5] += d.drainage;
                }
            // the first day of the simulation belongs to the first period
            if (k == 0 && !r.days.empty()) {
                const auto &d = r.days.front();
                sums[0] += d.rain;
                sums[1] += d.irrigation;
                sums[2] += d.runoff;
                sums[3] += d.evaporation;
                sums[4] += d.transpiration;
                sums[5] += d.drainage;
            }
            o1.push_back(fmt("  %-24s  %-24s %6.1f %6.1f %6.1f %6.1f %6.1f %6.1f",
                             bounds[k].first.c_str(), bounds[k + 1].first.c_str(), sums[0], sums[1],
                             sums[2], sums[3], sums[4], sums[5]));
        }
    }

    // OUT2.SG: daily growth from planting
    auto &o2 = files[1];
    o2 = prologue(in, r, "OUT2.SG", "Daily growth");
    o2.push_back("  DATE   DOY  DAP   DEG.D  TT.SUM  PHOTOP    LAI  BIOMASS    ROOTS  WSTRESS  "
                 "LSTRESS  NSTRESS  STAGE");
    o2.push_back("                    Cd/d      Cd       h              g/m2     g/m2");
    for (const auto &d : r.days)
        if (d.dap >= 0 && want(1))
            o2.push_back(dayStart(d) +
                         fmt(" %7.1f %7.0f %7.2f %6.2f %8.1f %8.1f %8.2f %8.2f %8.2f  %s",
                             d.degreeDays, d.thermalTime, d.photoperiod, d.lai, d.biomass, d.roots,
                             d.waterStress, d.leafStress, d.nitrogenStress,
                             stageShortName(d.stage)));
    appendMaturity(o2, r);

    // OUT3.SG: daily water balance from the simulation start
    auto &o3 = files[2];
    o3 = prologue(in, r, "OUT3.SG", "Daily water balance (mm)");
    o3.push_back("  DATE   DOY  DAP   RAIN  IRRIG RUNOFF    PET   EVAP  TRANSP  DRAIN   SOILW  "
                 "EXTRACT  ROOTCM  WSTRESS");
    double rain = 0, irrigation = 0, runoff = 0, evaporation = 0, transpiration = 0, drainage = 0;
    for (const auto &d : r.days) {
        if (want(2))
            o3.push_back(dayStart(d) +
                         fmt(" %6.1f %6.1f %6.1f %6.2f %6.2f %7.2f %6.1f %7.1f %8.1f %7.1f %8.2f",
                             d.rain, d.irrigation, d.runoff, d.potentialEt, d.evaporation,
                             d.transpiration, d.drainage, d.soilWater, d.extractable, d.rootDepth,
                             d.waterStress));
        rain += d.rain;
        irrigation += d.irrigation;
        runoff += d.runoff;
        evaporation += d.evaporation;
        transpiration += d.transpiration;
        drainage += d.drainage;
    }
    o3.push_back(fmt(" Totals          %6.1f %6.1f %6.1f        %6.1f %7.1f %6.1f", rain,
                     irrigation, runoff, evaporation, transpiration, drainage));
    appendMaturity(o3, r);

    // OUT4.SG: daily nitrogen from planting
    auto &o4 = files[3];
    o4 = prologue(in, r, "OUT4.SG", "Daily nitrogen (kg N/ha)");
    o4.push_back("  DATE   DOY  DAP   SOILN   FERT  UPTAKE   CROPN   CRITN    NNI  NSTRESS");
    double fertiliser = 0, uptake = 0;
    for (const auto &d : r.days)
        if (d.dap >= 0) {
            if (want(3))
                o4.push_back(dayStart(d) +
                             fmt(" %7.1f %6.1f %7.2f %7.1f %7.1f %6.2f %8.2f", d.soilN,
                                 d.fertiliser, d.uptake, d.cropN, d.criticalN,
                                 d.criticalN > 0 ? d.cropN / d.criticalN : 1.0, d.nitrogenStress));
            fertiliser += d.fertiliser;
            uptake += d.uptake;
        }
    o4.push_back(fmt(" Totals                  %6.1f %7.1f", fertiliser, uptake));
    appendMaturity(o4, r);

    // OUT5.SG: season summary (listed by the application, not scanned)
    auto &o5 = files[4];
    o5.push_back(
        "*SORGHUMSIM  stand-in sweet sorghum model (teaching and testing, not calibrated)");
    o5.push_back("*OUT5.SG     Season summary");
    o5.push_back("");
    o5.push_back(" Experiment " + in.experiment.code + "  " + in.experiment.title);
    o5.push_back(" Variety " + fmt("%d ", in.genetics.number) + in.genetics.name);
    o5.push_back(fmt(" Correction factors (leaf size, panicle share): %.2f %.2f",
                     in.genetics.correction1, in.genetics.correction2));
    o5.push_back("");
    o5.push_back(" Stage                     Date        Days after planting");
    for (const auto &s : r.stages) {
        const std::string name = titleCase(stageName(s.stage));
        o5.push_back(fmt(" %-24s  %s  %5d", name.c_str(), isoDate(s.date).c_str(), s.dap));
    }
    o5.push_back("");
    o5.push_back(fmt(" Season length              %d days from planting", r.stages.back().dap));
    o5.push_back(fmt(" Dry biomass at maturity    %.2f t/ha", r.maturityBiomass / 100.0));
    o5.push_back(fmt(" Root dry biomass           %.2f t/ha", r.maturityRoots / 100.0));
    o5.push_back(fmt(" Largest leaf area index    %.2f", r.maxLai));
    if (transpiration > 0)
        o5.push_back(fmt(" Biomass per transpiration  %.1f kg/ha per mm (above ground and roots)",
                         (r.maturityBiomass + r.maturityRoots) * 10.0 / transpiration));
    o5.push_back(fmt(" Rain                       %.1f mm", rain));
    o5.push_back(fmt(" Irrigation                 %.1f mm", irrigation));
    o5.push_back(fmt(" Runoff                     %.1f mm", runoff));
    o5.push_back(fmt(" Soil evaporation           %.1f mm", evaporation));
    o5.push_back(fmt(" Transpiration              %.1f mm", transpiration));
    o5.push_back(fmt(" Drainage                   %.1f mm", drainage));
    o5.push_back(fmt(" Fertiliser nitrogen        %.1f kg N/ha", fertiliser));
    o5.push_back(fmt(" Crop nitrogen at maturity  %.1f kg N/ha", r.days.back().cropN));
    if (r.endedByFrost)
        o5.push_back(" NOTE: the season was ended by frost on " + isoDate(r.stages.back().date) +
                     ": the leaves were killed");
    else if (r.earlyMaturity)
        o5.push_back(r.earlyByCold
                         ? std::string(" NOTE: cold killed the leaves during grain filling: the "
                                       "crop matured early")
                         : " NOTE: the crop matured early on " + isoDate(r.stages.back().date) +
                               " due to extreme drought stress (no water, no assimilation)");
    for (const auto &n : in.notes)
        o5.push_back(" NOTE: " + n);
    for (int file = 1; file <= 3; ++file)
        if (!want(file))
            files[static_cast<std::size_t>(file)].clear();
    return files;
}

namespace {

std::string lowerName(std::string name) {
    for (char &c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// "out1.sg" ... "out5.sg" in any case.
bool isOutputName(const std::string &lower) {
    return lower.size() == 7 && lower.compare(0, 3, "out") == 0 && lower[3] >= '1' &&
           lower[3] <= '5' && lower.compare(4, 3, ".sg") == 0;
}

// A temporary output of a run that did not end: ".OUTn.SG." followed by
// anything (the unpredictable part, or "part" of older runs), any case.
bool isTemporaryOutputName(const std::string &lower) {
    return lower.size() > 9 && lower[0] == '.' && isOutputName(lower.substr(1, 7)) &&
           lower[8] == '.';
}

// Why a write failed, in words a user can act on.
std::string writeProblem(int error) {
    switch (error) {
    case ENOSPC:
        return "the disk is full";
    case EDQUOT:
        return "the disk quota is used up";
    case EFBIG:
        return "the file would exceed the largest size allowed";
    case EROFS:
        return "the disk is read-only";
    case EACCES:
    case EPERM:
        return "permission denied";
    default:
        return std::strerror(error);
    }
}

// Creates a new file in `dir` named `stem` + "." + six random characters,
// exclusively (O_CREAT | O_EXCL): never an existing file, never through a
// symbolic link planted at the name. Returns its descriptor; `path` receives
// its path.
int createTemporary(const fs::path &dir, const std::string &stem, fs::path &path) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6] = {};
        if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
            // no entropy to be had: the clock and the process still make a
            // name nobody can plant in advance reliably; O_EXCL does the rest
            const auto seed = static_cast<unsigned long>(
                                  std::chrono::steady_clock::now().time_since_epoch().count()) ^
                              (static_cast<unsigned long>(::getpid()) << 20);
            for (std::size_t i = 0; i < sizeof random; ++i)
                random[i] = static_cast<unsigned char>((seed >> (8 * i)) + attempt * 31);
        }
        std::string name = stem + ".";
        for (const unsigned char r : random)
            name += kLetters[r % (sizeof kLetters - 1)];
        path = dir / name;
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

bool writeAll(int fd, const std::string &bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

void removeOldOutputs(const std::string &dir) {
    std::error_code ec;
    std::vector<fs::path> old;
    for (const auto &entry : fs::directory_iterator(dir, ec)) {
        const std::string name = lowerName(entry.path().filename().string());
        // the outputs of an earlier run, and the temporary files of a run
        // that was killed before it could put them in place
        if (isOutputName(name) || isTemporaryOutputName(name))
            old.push_back(entry.path());
    }
    for (const auto &p : old) {
        fs::remove(p, ec); // a link is removed itself, never what it leads to
        if (ec)
            throw std::runtime_error(
                p.filename().string() +
                ": cannot remove the output of an earlier run: " + ec.message());
    }
}

std::string fileBytes(const std::vector<std::string> &lines) {
    std::size_t size = 0;
    for (const auto &line : lines)
        size += line.size() + 2;
    std::string bytes;
    bytes.reserve(size);
    for (const auto &line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}

void writeOutputs(const std::string &dir, const std::vector<std::string> &files) {
    std::vector<fs::path> temps, finals;
    const auto discard = [&] {
        std::error_code ec;
        for (const auto &p : temps)
            fs::remove(p, ec);
        for (const auto &p : finals)
            fs::remove(p, ec);
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        finals.push_back(fs::path(dir) / std::string(cropfiles::outputs::kFiles.at(i)));
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string &bytes = files[i];
        fs::path temp;
        const int fd = createTemporary(dir, "." + finals[i].filename().string(), temp);
        if (fd < 0) {
            const int error = errno;
            discard();
            throw std::runtime_error(finals[i].filename().string() +
                                     ": cannot be written: " + writeProblem(error));
        }
        temps.push_back(temp);
        const bool written = writeAll(fd, bytes);
        const int error = errno;
        if (::close(fd) != 0 || !written) {
            const int closeError = written ? errno : error;
            discard();
            throw std::runtime_error(finals[i].filename().string() +
                                     ": cannot be written: " + writeProblem(closeError));
        }
    }
    // OUT1.SG last: a reader that finds it finds the others complete. A
    // rename replaces whatever is at the final name (a link too) and never
    // writes through it.
    for (std::size_t k = files.size(); k-- > 0;) {
        if (::rename(temps[k].c_str(), finals[k].c_str()) != 0) {
            const int error = errno;
            discard();
            throw std::runtime_error(finals[k].filename().string() +
                                     ": cannot be written: " + writeProblem(error));
        }
    }
}

} // namespace sorghumsim
