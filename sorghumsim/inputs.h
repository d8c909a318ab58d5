#pragma once
// The input files of the stand-in crop model, read from the working directory.
//
// Every reader throws InputError naming the file, the line and what is wrong;
// main() turns it into one message on standard error and a non-zero exit.

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace sorghumsim {

// A problem with one input file: "<file>, line <n>: <what>" (line 0: the file
// as a whole).
class InputError : public std::runtime_error {
public:
    InputError(const std::string &file, int line, const std::string &what);
};

// ---- Calendar ---------------------------------------------------------------

struct Date {
    int year = 0; // full year, 1996
    int doy = 0;  // day of year, 1-366
    auto operator<=>(const Date &) const = default;
};

bool isLeapYear(int year);
int daysInYear(int year);
Date nextDay(Date d);
// A weather or experiment year as written in the files: two digits (96, 5)
// or a count from 1900 (105) or a full year (1996). Two digits below 50 are
// 20xx, the others 19xx.
int fullYear(int yearField);
std::string dayMonth(Date d); // "02 SEP" (6 characters)
std::string isoDate(Date d);  // "1996-05-15" (10 characters)

// ---- Files --------------------------------------------------------------------

// The lines of a text file (CR LF or LF; a last line without an end counts).
struct TextFile {
    std::string name; // the name as asked for, for messages
    std::string path; // the path actually opened
    std::vector<std::string> lines;
};

// The path of `name` in `dir`, matched ignoring case (an exact match wins);
// empty when there is no such file.
std::string findFileNoCase(const std::string &dir, const std::string &name);

// Reads `name` from `dir`; a missing or unreadable file throws InputError,
// and so does a name that is a symbolic link leading out of `dir` (only files
// inside the directory are read, as the application reads them).
TextFile readTextFile(const std::string &dir, const std::string &name);

// The lines and columns of every file read here are those of
// cropfiles/layouts.h, which the application writes them by.

// ---- SGEXP.DIR ------------------------------------------------------------------

struct Experiment {
    std::string code;           // institute, site, year and number
    std::string title;          // blanks trimmed
    std::string weatherFile;    // File 1
    std::string managementFile; // File 2; empty: not named
    std::string soilFile;       // File 4; empty: not named
    std::string initialFile;    // File 5
    std::string geneticsFile;   // File 6; empty: not named
    std::string nitrogenFile;   // File 7; empty: not named
    std::string irrigationFile; // File 8; empty: not named
    std::string fertiliserFile; // File 9; empty: not named
    int year = 0;               // full year from the code's year
};

// The last experiment of the file (records of three lines, counted from the
// start). Every file name given must be a plain name: no directory separator,
// no "..", no ":" and no byte that does not print (a NUL, a control
// character); such a name is refused with the name shown with escapes.
Experiment readLastExperiment(const TextFile &file);

// ---- CROPMAN.sg8 ----------------------------------------------------------------

enum class Irrigation { None = 1, Schedule = 2, Automatic = 3, NoStress = 4 };

struct CropManagement {
    int startDay = 0;         // simulation start, day of year
    int plantingDay = 0;      // day of year
    double density = 0;       // plants per m2
    double rowSpacing = 0;    // as written, echoed only
    double plantingDepth = 0; // cm
    Irrigation irrigation = Irrigation::None;
    int nitrogen = 0;                // 0 no nitrogen stress, 1 soil and fertiliser nitrogen
    double irrigationEfficiency = 0; // percent (a value up to 1 is a fraction)
    double irrigationDepth = 0;      // cm of soil automatic irrigation refills; 0: 30 cm
    double irrigationUsable = 0; // percent of available water that triggers automatic irrigation
};

CropManagement readCropManagement(const TextFile &file);

// ---- genetics.sg9 ------------------------------------------------------------------

struct Genetics {
    int number = 0;
    std::string name;
    double juvenileDegreeDays = 0; // emergence to end of juvenile phase
    double optimalPhotoperiod = 0; // hours
    double photoperiodDelay = 0;   // "speed of development": degree-days per hour above the optimum
    double fillDegreeDays = 0;     // flowering to physiological maturity
    double correction1 = 0;        // stalk and leaves: the leaf-size scaler
    double correction2 = 0;        // stalk and panicle: the panicle-partitioning scaler
};

Genetics readGenetics(const TextFile &file);

// ---- Soil ------------------------------------------------------------------------

struct SoilLayer {
    double thickness = 0; // cm
    double ll = 0;        // lower limit of plant-extractable water, cm3/cm3
    double dul = 0;       // drained upper limit, cm3/cm3
    double sat = 0;       // saturation, cm3/cm3
    double swInit = 0;    // initial water, cm3/cm3
    double bd = 0;        // bulk density, g/cm3
    double wr = 1;        // root weighting factor, 0-1 (how readily roots grow there)
};

struct SoilProfile {
    std::string description; // header line, or the note of the default profile
    bool fromFile = false;
    // From the parameter line (line 2): albedo, the upper limit of the first
    // stage of soil evaporation U (mm), the drainage coefficient, the runoff
    // curve number, and (values 8 to 11) the constants of root water uptake.
    // A value of 0 in the uptake constants leaves the default.
    double albedo = 0.13;         // bare soil
    double stage1Limit = 6.0;     // mm
    double drainage = 0.5;        // part of the water above DUL that drains in a day
    double curveNumber = 75.0;    // runoff curve number for average wetness; 0: no runoff
    double uptakeScale = 0.00132; // cm3 of water per cm of root a day near saturation
    double uptakeSlope = 120.0;   // per cm3/cm3 of water above LL
    double uptakeRootTerm = 6.68; // the term the log of root length density is taken from
    double uptakeMax = 0.03;      // cm3 of water per cm of root a day at most
    bool surfaceDefaults = false; // the parameter line held fewer than four values
    std::vector<SoilLayer> layers;
};

// sprofile.sg2: header, parameter line (albedo, U, drainage coefficient,
// curve number, ...), one line per layer, " -001." end.
SoilProfile readSoilProfile(const TextFile &file);
// The profile used when there is no sprofile.sg2 (see README).
SoilProfile defaultSoilProfile();

// One layer of the initial-conditions file.
struct InitialLayer {
    double thickness = 0; // cm
    double water = 0;     // cm3/cm3
    double nh4 = 0;       // ppm
    double no3 = 0;       // ppm
};

// First line kept as it is; layer lines; end line whose first value is -1.
std::vector<InitialLayer> readInitialConditions(const TextFile &file);

// ---- Weather -----------------------------------------------------------------------

struct WeatherDay {
    double radiation = 0; // MJ/m2/day
    double tmax = 0;      // degC
    double tmin = 0;      // degC
    double rain = 0;      // mm
    int line = 0;         // line in the file, for messages
};

struct Weather {
    std::string fileName;
    bool hasLatitude = false;
    double latitude = 0; // degrees north
    std::map<Date, WeatherDay> days;
};

// Line 1: code, latitude, longitude (may be empty). Then one line per day:
// code (institute + site), year, day of year directly followed by the
// radiation ("5012.30" is day 5, 12.30), maximum, minimum, rain.
Weather readWeather(const TextFile &file);

// ---- Schedules (irrigate.sg6, fert.sg7) ------------------------------------------------

struct ScheduleEvent {
    int doy = 0;
    double amount = 0; // mm of water, or kg N/ha
};

// Header line, event lines " ddd amount ...", end line starting with -1.
std::vector<ScheduleEvent> readSchedule(const TextFile &file);

// ---- Everything a season needs -------------------------------------------------------

struct ModelInputs {
    Experiment experiment;
    CropManagement management;
    Genetics genetics;
    SoilProfile soil;
    std::vector<InitialLayer> initial;
    Weather weather;
    std::vector<ScheduleEvent> irrigationEvents; // irrigation option 2
    std::vector<ScheduleEvent> fertiliserEvents; // nitrogen option 1
    std::vector<std::string> notes;              // said in the outputs
};

// Where the input files of a run come from: the files of a working directory
// (sorghum.exe) or files held in memory (the application's batch engine).
// Both find a name ignoring case, an exact match first, and both fail with
// the same InputError for a file that is not there.
class InputSource {
public:
    virtual ~InputSource() = default;
    virtual bool has(const std::string &name) const = 0;
    virtual TextFile read(const std::string &name) const = 0;
};

class DirectorySource : public InputSource {
public:
    explicit DirectorySource(std::string dir) : m_dir(std::move(dir)) {}
    bool has(const std::string &name) const override;
    TextFile read(const std::string &name) const override;

private:
    std::string m_dir;
};

// Files given by name and bytes. A name matched ignoring case by several
// files finds the first of them in order of their names, as a directory
// listing sorted by name would.
class MemorySource : public InputSource {
public:
    void add(std::string name, std::string bytes);
    bool has(const std::string &name) const override;
    TextFile read(const std::string &name) const override;

private:
    const std::pair<std::string, std::string> *find(const std::string &name) const;
    std::vector<std::pair<std::string, std::string>> m_files;
};

// Reads the inputs of a run from `source`: SGEXP.DIR, then the files its last
// experiment names (File 2 management, File 4 soil, File 5 initial
// conditions, File 6 variety, File 1 weather, and with the options that need
// them File 8 irrigation schedule, File 7 nitrogen balance and File 9
// fertiliser schedule); a file the experiment leaves unnamed is looked for
// under its usual name (CROPMAN.sg8, sprofile.sg2, genetics.sg9,
// irrigate.sg6, fert.sg7). Throws InputError naming the file.
ModelInputs readInputs(const InputSource &source);
// The same from the files of `dir`.
ModelInputs readInputs(const std::string &dir);

// The lines of `bytes` as readTextFile splits a file (for readers fed from
// memory).
TextFile textFromBytes(const std::string &name, const std::string &bytes);

} // namespace sorghumsim
