#pragma once
// The lines and columns of every crop-model file that the application writes
// and the crop model reads, and of the outputs the model writes and the
// application reads: one table per line, used by the writers and readers of
// both (see fields.h for how a table is read).
//
// Field indexes are the unscoped enumerators beside each table, so a reader
// says `cut(line, kValues, PlantingDay)` or `tokens[LowerLimit]`.

#include "cropfiles/fields.h"
#include "cropfiles/years.h"

#include <array>
#include <string_view>

namespace cropfiles {

// ---- SGEXP.DIR: the experiment directory ------------------------------------
// Records of three lines counted from the top of the file.
namespace experiment {

inline constexpr std::string_view kFile = "SGEXP.DIR";
inline constexpr int kRecordLines = 3;

enum Line1Field : std::size_t { Institute, Site, Year, Number, Title, File1, File2 };
inline constexpr Line<7> kLine1 = {{
    {"institute", "", 2},
    {"site", "", 2},
    {"year", "", 2},
    {"experiment number", "", 2},
    {"title", " ", 40},
    {"File 1", " ", 12}, // daily weather
    {"File 2", " ", 12}, // crop management
}};

// File 4 ... File 9: soil profile, initial conditions, variety, nitrogen
// balance, irrigation schedule, fertiliser schedule.
enum Line2Field : std::size_t { File4, File5, File6, File7, File8, File9 };
inline constexpr Line<6> kLine2 = {{
    {"File 4", "", 12},
    {"File 5", " ", 12},
    {"File 6", " ", 12},
    {"File 7", " ", 12},
    {"File 8", " ", 12},
    {"File 9", " ", 12},
}};

enum Line3Field : std::size_t { FileA, FileB, Out1, Out2, Out3, Out4, Out5, Out6 };
inline constexpr Line<8> kLine3 = {{
    {"File A", "", 12},
    {"File B", " ", 12},
    {"Out 1", " ", 7},
    {"Out 2", " ", 7},
    {"Out 3", " ", 7},
    {"Out 4", " ", 7},
    {"Out 5", " ", 7},
    {"Out 6", " ", 7},
}};

// The experiment code: institute, site, year and number together.
inline constexpr int kCodeStart = start(kLine1, Institute);
inline constexpr int kCodeWidth = end(kLine1, Number) - kCodeStart + 1;

} // namespace experiment

// ---- CROPMAN.sg8: crop management -------------------------------------------
namespace cropman {

inline constexpr std::string_view kFile = "CROPMAN.sg8";

enum HeaderField : std::size_t {
    HeaderInstitute,
    HeaderSite,
    HeaderYear,
    HeaderExperiment,
    HeaderTreatment,
    HeaderTitle,
    HeaderSoil,
    HeaderVariety,
};
inline constexpr Line<8> kHeader = {{
    {"institute", "", 2},
    {"site", "", 2},
    {"simulation year", "", 2},
    {"experiment number", "", 2},
    {"treatment", " ", 2},
    {"title", " ", 40},
    {"soil number", " ", 4},
    {"variety number", " ", 4},
}};
inline constexpr std::string_view kExperimentNumber = "01";
inline constexpr std::string_view kTreatment = " 1";

// Line 2: the management values.
enum ValueField : std::size_t {
    StartDay,
    PlantingDay,
    Density,
    RowSpacing,
    PlantingDepth,
    IrrigationOption,
    NitrogenOption,
    IrrigationEfficiency,
    IrrigationDepth,
    UsableWater,
    Kept11,
    Kept12,
    Kept13,
};
inline constexpr Line<13> kValues = {{
    {"simulation start day", " ", 3, "000"},
    {"planting day", " ", 3, "000"},
    {"plant density", " ", 6, "000.00"},
    {"row spacing", " ", 6, "00.000"},
    {"planting depth", " ", 5, "00.00"},
    {"irrigation option", " ", 2, "00"},
    {"nitrogen option", " ", 2, "00"},
    {"irrigation efficiency", " ", 6, "000.00"},
    {"irrigation soil depth", " ", 5, "00.00"},
    {"usable water", " ", 6, "0000.0"},
    {"value of field 11", " ", 6, "000.00"},
    {"value of field 12", " ", 2, "00"},
    {"value of field 13", " ", 3, "000"},
}};

} // namespace cropman

// ---- genetics.sg9: the variety ----------------------------------------------
// The name has no fixed width and the juvenile degree-days and the optimal
// photoperiod follow it with no blank between them, so the values after the
// name have no fixed columns: a reader takes the last values apart from the
// end of the line by their patterns.
namespace genetics {

inline constexpr std::string_view kFile = "genetics.sg9";

enum Field : std::size_t {
    VarietyNumber,
    VarietyName,
    JuvenileDegreeDays,
    Photoperiod,
    SpeedOfDevelopment,
    MaturityDegreeDays,
    Correction1,
    Correction2,
};
inline constexpr Line<8> kLine = {{
    {"variety number", "  ", 0, "##"},
    {"variety name", " ", 0},
    {"degree-days shoot to juvenile", "", 5, "000.0"},
    {"optimal photoperiod", "", 5, "00.00"},
    {"speed of development", " ", 6, "000.00"},
    {"degree-days flowering to maturity", " ", 6, "000.00"},
    {"correction factor 1", " ", 4, "00.0"},
    {"correction factor 2", " ", 4, "0.00"},
}};
// The values after the photoperiod, each after a blank.
inline constexpr std::size_t kBlankSeparatedAtEnd = kLine.size() - 1 - Photoperiod;

} // namespace genetics

// ---- NITBAL.sg4: residues and nitrogen balance ------------------------------
// The model only requires the file to be there.
namespace nitbal {

inline constexpr std::string_view kFile = "NITBAL.sg4";

enum Field : std::size_t {
    Institute,
    Site,
    Year,
    Experiment,
    Treatment,
    ResidueMass,
    ResidueDepth,
    CarbonNitrogen,
    RootResidueWeight,
};
inline constexpr Line<9> kLine = {{
    {"institute", "", 2},
    {"site", "", 2},
    {"simulation year", "", 2},
    {"experiment number", "", 2},
    {"treatment", "  ", 1},
    {"residue mass", "  ", 5, "0000."},
    {"residue depth", " ", 5, "0000."},
    {"C:N ratio", " ", 5, "0000."},
    {"root residue weight", " ", 5, "0000."},
}};
inline constexpr std::string_view kExperimentNumber = "01";
inline constexpr std::string_view kTreatment = "1";

} // namespace nitbal

// ---- irrigate.sg6, fert.sg7: schedules --------------------------------------
// A header line, one line per event, an end line whose first value is -1.
namespace schedule {

inline constexpr std::string_view kIrrigationFile = "irrigate.sg6";
inline constexpr std::string_view kFertiliserFile = "fert.sg7";

enum HeaderField : std::size_t {
    HeaderTreatment,
    HeaderInstitute,
    HeaderSite,
    HeaderYear,
    HeaderExperiment
};
inline constexpr Line<5> kHeader = {{
    {"treatment", " ", 1},
    {"institute", " ", 2},
    {"site", "", 2},
    {"year", "", 2},
    {"experiment number", "", 2},
}};
inline constexpr std::string_view kTreatment = "1";
inline constexpr std::string_view kExperimentNumber = "01";

// Both kinds of event begin with the day of year and the amount.
enum EventField : std::size_t { Day, Amount, Depth, Type };
inline constexpr Line<2> kIrrigationEvent = {{
    {"day of year", " ", 3, "000"},
    {"water amount", " ", 6, "####.0"},
}};
inline constexpr Line<4> kFertiliserEvent = {{
    {"day of year", " ", 3, "000"},
    {"nitrogen amount", " ", 5, "###.0"},
    {"depth", " ", 5, "###.0"},
    {"fertiliser type", " ", 2, "##"},
}};
inline constexpr std::string_view kIrrigationEnd = "  -1   -1";
inline constexpr std::string_view kFertiliserEnd = "  -1  -1.0  -1.0 -1";

} // namespace schedule

// ---- sprofile.sg2: the soil profile -----------------------------------------
// A header line (number, pedon, classification), the parameter line, one line
// per layer, the end line. Values are blank-separated.
namespace soil {

inline constexpr std::string_view kFile = "sprofile.sg2";

enum ParameterField : std::size_t {
    Albedo,
    Stage1Evaporation,
    Drainage,
    CurveNumber,
    AverageTemperature,
    TemperatureAmplitude,
    MineralisationFactor,
    UptakeScale,
    UptakeSlope,
    UptakeRootTerm,
    UptakeMax,
    PhosphorusFactor,
};
inline constexpr Line<12> kParameters = {{
    {"SALB", " ", 5, "00.00"},
    {"U", " ", 5, "00.00"},
    {"SWCON", " ", 6, "000.00"},
    {"CN2", " ", 6, "000.00"},
    {"TAV", " ", 5, "000.0"},
    {"AMP", " ", 5, "000.0"},
    {"DMOD", " ", 3, "0.0"},
    {"SWCON1", " ", 9, ".0000E+00"},
    {"SWCON2", " ", 6, "0000.0"},
    {"SWCON3", " ", 5, "00.00"},
    {"RWUMX", " ", 5, "00.00"},
    {"PHFAC3", " ", 4, "0.00"},
}};

enum LayerField : std::size_t {
    Thickness,
    LowerLimit,
    DrainedUpperLimit,
    Saturation,
    InitialWater,
    RootWeighting,
    BulkDensity,
    OrganicCarbon,
    Ammonium,
    Nitrate,
};
inline constexpr Line<10> kLayer = {{
    {"DLAYR", " ", 5, "0000."},
    {"LL", " ", 6, "00.000"},
    {"DUL", " ", 6, "00.000"},
    {"SAT", " ", 6, "00.000"},
    {"SWINIT", " ", 6, "00.000"},
    {"WR", " ", 6, "00.000"},
    {"BD", " ", 5, "00.00"},
    {"OC", " ", 5, "00.00"},
    {"DNH4", " ", 5, "000.0"},
    {"DNO3", " ", 5, "000.0"},
}};
inline constexpr std::string_view kEnd = " -001.";

} // namespace soil

// ---- Initial conditions (File 5) --------------------------------------------
// A first line the application keeps as it is, one line per layer, the end
// line. Values are blank-separated.
namespace initial {

enum Field : std::size_t { Thickness, Water, Ammonium, Nitrate, Value5 };
inline constexpr Line<5> kLayer = {{
    {"layer depth", "", 6, "    00"},
    {"initial water", " ", 6},
    {"ammonium", " ", 4},
    {"nitrate", " ", 4},
    {"value 5", " ", 4},
}};
inline constexpr std::string_view kEnd = "   -1. -1.0   -1.0 -1.0 -1.0";

} // namespace initial

// ---- Daily weather (File 1) -------------------------------------------------
// The site line, then one line per day. The code, year and day have no fixed
// width, and the radiation follows the day with no blank between them: a
// reader takes the radiation's integer digits before its point from the end
// of that value.
namespace weather {

enum SiteField : std::size_t { SiteCode, Latitude, Longitude };
inline constexpr Line<3> kSite = {{
    {"code", "", 0},
    {"latitude", " ", 0, "##0.00"},
    {"longitude", " ", 0, "##0.00"},
}};

enum DayField : std::size_t { Code, Year, Day, Radiation, Maximum, Minimum, Rain };
inline constexpr Line<7> kDay = {{
    {"code", "", 0},
    {"year", " ", 0},
    {"day of year", " ", 0},
    {"radiation", "", 6, "000.00"},
    {"maximum temperature", " ", 5, "000.0"},
    {"minimum temperature", " ", 5, "000.0"},
    {"rain", " ", 5, "000.0"},
}};

} // namespace weather

// ---- OUT1.SG ... OUT4.SG: what the application reads of the outputs ---------
namespace outputs {

// A head line: label, ": ", value ("Planting date   : 1996-03-15").
enum LabelledField : std::size_t { Label, Value };
inline constexpr Line<2> kLabelled = {{
    {"label", "         ", 16},
    {"value", ": ", 10},
}};
inline constexpr std::string_view kPlantingLabel = "Planting date";

// A growth-stage row ("19 JUN  171  PHYSIOLOGICAL MATURITY      1859 ...").
enum StageField : std::size_t {
    StageDate,
    StageDay,
    StageName,
    StageBiomass,
    StageLai,
    StageDap,
    StageDegreeDays,
};
inline constexpr Line<7> kStageRow = {{
    {"date", "", 6},
    {"day of year", "  ", 3},
    {"stage", "  ", 22},
    {"biomass", "  ", 8}, // g/m2, a whole number
    {"LAI", " ", 6},
    {"days after planting", " ", 5},
    {"degree-days", " ", 9},
}};
inline constexpr std::string_view kMaturity = "PHYSIOLOGICAL MATURITY";

inline constexpr std::array<std::string_view, 5> kFiles = {"OUT1.SG", "OUT2.SG", "OUT3.SG",
                                                           "OUT4.SG", "OUT5.SG"};

} // namespace outputs

// The inputs the model reads under their own names: the experiment directory,
// and the files it looks for under their usual names when the experiment
// leaves them unnamed. Everything else it reads, the experiment names.
inline constexpr std::array<std::string_view, 6> kUsualInputs = {
    experiment::kFile,         cropman::kFile,
    genetics::kFile,           soil::kFile,
    schedule::kIrrigationFile, schedule::kFertiliserFile,
};

static_assert(patternsFit(cropman::kValues) && patternsFit(genetics::kLine) &&
              patternsFit(nitbal::kLine) && patternsFit(schedule::kIrrigationEvent) &&
              patternsFit(schedule::kFertiliserEvent) && patternsFit(soil::kParameters) &&
              patternsFit(soil::kLayer) && patternsFit(initial::kLayer) &&
              patternsFit(weather::kDay));

} // namespace cropfiles
