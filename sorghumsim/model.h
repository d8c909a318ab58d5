#pragma once
// The day-by-day simulation: phenology from thermal time and photoperiod
// thresholds, leaf area from the carbon available to the leaves within what
// young leaves can expand, biomass from intercepted radiation limited by the water the roots
// take up layer by layer, a layered soil water balance with runoff, drainage,
// two-stage soil evaporation and upward flow, cold and frost, and a simple
// nitrogen balance. Every constant is named below and explained, with its
// source, in README.md.

#include "inputs.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace sorghumsim {

// ---- Constants ------------------------------------------------------------------

// Development (thermal time from 24 hourly temperatures of the day)
inline constexpr double kBaseTemperature = 8.0;      // degC, no development below
inline constexpr double kOptimumTemperature = 34.0;  // degC, fastest development, held above
inline constexpr int kGerminationDays = 1;           // days from sowing to germination
inline constexpr double kEmergenceDegreeDays = 50.0; // from germination, plus per cm of depth:
inline constexpr double kEmergencePerCm = 6.0;
inline constexpr double kInductionBaseDegreeDays = 102.0; // end of juvenile to floral initiation
inline constexpr double kInitiationToFlowering = 620.0;   // degree-days at P2O or shorter days
inline constexpr double kFloweringToGrainFill = 81.5;     // lag before grain filling, degree-days
inline constexpr double kTwilightAngle = -6.0;   // sun elevation ending the photoperiod, degrees
inline constexpr double kDefaultLatitude = 45.0; // when the weather file gives none
// Near-surface temperature of the juvenile phase: by day weighted towards
// Tmax the more the sun shines, by night a fixed weighting
inline constexpr double kSurfaceDayWeightBase = 0.5902;   // part of Tmax by day ...
inline constexpr double kSurfaceDayWeightPerMJ = 0.01061; // ... plus this per MJ/m2
inline constexpr double kSurfaceNightWeight = 0.36354;    // part of Tmax by night

// Leaf area
inline constexpr double kSeedlingLeafArea = 0.0025; // m2 per plant at emergence (25 cm2)
inline constexpr double kLeafSpread = 105.0;        // degree-days: sink-limited expansion
                                                    // grows by 1/105 of the leaf area a degree-day
inline constexpr double kSpecificLeafArea = 0.030;  // m2 of new leaf per g (300 cm2/g)
inline constexpr double kLeafShareEarly = 0.50;     // part of above-ground growth to leaves
inline constexpr double kLeafShareAtFlowering = 0.10; // ... falling to this at flowering
// The variety's two correction factors scale the leaf constants above, which
// describe a variety with these factors: the first (stalk and leaves) the
// leaves' share of growth and their expansion, the second (stalk and panicle)
// how fast the panicle takes the leaves' share after floral initiation.
inline constexpr double kLeafSizeScalerOfConstants = 6.5;
inline constexpr double kPanicleScalerOfConstants = 5.2;
inline constexpr double kShadedLai = 4.0;          // LAI above which lower leaves die of shade
inline constexpr double kShadeSenescence = 0.008;  // part lost a day per unit of LAI above it
inline constexpr double kDroughtSenescence = 0.05; // part of the leaf area lost a day without water
inline constexpr double kDeadCanopyLai = 0.1;      // green LAI below which cold ends grain filling
inline constexpr double kColdTemperature = 6.0;    // degC mean: leaves age faster below
inline constexpr double kColdSenescence = 0.01;    // per degC squared below kColdTemperature
inline constexpr double kFrostTemperature = 0.0;   // degC minimum that kills the leaves

// Growth
inline constexpr double kRadiationUseEfficiency = 3.2; // g dry matter per MJ of PAR
inline constexpr double kGrainFillRueDecline = 0.35; // part of it lost by the end of grain filling
inline constexpr double kParFraction = 0.5;          // PAR part of solar radiation
inline constexpr double kRueBaseTemperature = 8.0;   // degC of 0.75 Tmax + 0.25 Tmin: no growth
inline constexpr double kRueLowOptimum = 20.0;       // full efficiency from here ...
inline constexpr double kRueHighOptimum = 40.0;      // ... to here
inline constexpr double kRueCeiling = 50.0;          // no growth from here on
inline constexpr double kInitialBiomassPerPlant = 0.08; // g above ground at emergence
inline constexpr double kRootShareAtEmergence = 0.30;   // part of the growth going to roots
inline constexpr double kRootShareLate = 0.10;          // ... at the end of leaf growth
inline constexpr double kRootShareDecline = 1000.0; // degree-days from emergence to kRootShareLate

// Roots and water
inline constexpr double kRootDepthBeforeEmergence = 0.15;  // cm per degree-day, no water term
inline constexpr double kRootDepthJuvenile = 0.10;         // cm per degree-day to the end of
                                                           // the juvenile phase ...
inline constexpr double kRootDepthLater = 0.20;            // ... and after it
inline constexpr double kMaxRootDepth = 180.0;             // cm
inline constexpr double kRootLengthPerGram = 0.98;         // cm of root per cm2 for 1 g/m2 of roots
inline constexpr double kInitialRootLengthPerPlant = 0.5;  // cm per cm2 of ground per plant/m2
inline constexpr double kRootLengthLoss = 0.005;           // part of the root length lost a day
inline constexpr double kLeafStressMargin = 1.5;           // leaves slow down below 1.5 x demand
inline constexpr double kDefaultUsablePercent = 50.0;      // automatic irrigation threshold
inline constexpr double kDefaultIrrigationDepth = 30.0;    // cm, when the management file gives 0
inline constexpr double kStage2Evaporation = 3.5;          // mm per square root of a day
inline constexpr double kSoilEvaporationExtinction = 0.68; // KEP: EOS = EO exp(-KEP LAI)
inline constexpr double kAbstractionWeight = 0.15;    // initial abstraction ratio per top layer
inline constexpr double kUptakeSlopeAtZeroLL = 120.0; // SWCON2 = 120 - 250 LL ...
inline constexpr double kUptakeSlopePerLL = 250.0;
inline constexpr double kUptakeSlopeClay = 45.0; // ... and 45 where LL is above 0.30
inline constexpr double kUptakeRootTerm = 7.01;  // SWCON3

// Nitrogen
inline constexpr double kMineralisation = 0.5;   // kg N/ha/day
inline constexpr double kCriticalN = 3.4;        // percent N at 1 t/ha
inline constexpr double kCriticalNSlope = -0.37; // dilution exponent

inline constexpr int kMaxSeasonDays = 400; // from planting

// ---- Results ------------------------------------------------------------------------

enum Stage {
    Sowing,
    Emergence,
    EndJuvenile,
    FloralInitiation,
    Flowering,
    GrainFilling,
    Maturity,
    StageCount
};
const char *stageName(int stage);      // "PHYSIOLOGICAL MATURITY", ...
const char *stageShortName(int stage); // "MATUR", ...

struct DayResult {
    Date date;
    int dap = -1;           // days after planting; -1 before planting
    int stage = -1;         // last stage reached; -1 before planting
    double degreeDays = 0;  // of the day
    double thermalTime = 0; // since planting
    double photoperiod = 0; // hours
    double lai = 0;
    double biomass = 0;     // g/m2 above ground
    double roots = 0;       // g/m2 of roots
    double waterStress = 1; // growth factor, 1 = none
    double leafStress = 1;  // leaf expansion factor, 1 = none
    double nitrogenStress = 1;
    // water balance, mm
    double rain = 0, irrigation = 0, runoff = 0, evaporation = 0, transpiration = 0, drainage = 0;
    double potentialEt = 0;
    double soilWater = 0;   // whole profile
    double extractable = 0; // in the root zone, above LL
    double rootDepth = 0;   // cm
    // nitrogen, kg N/ha
    double soilN = 0, fertiliser = 0, uptake = 0, cropN = 0, criticalN = 0;
};

struct StageResult {
    int stage = 0;
    Date date;
    int dap = 0;
    double thermalTime = 0;
    double biomass = 0;
    double lai = 0;
};

struct SeasonResult {
    Date start, planting;
    double latitude = 0;
    std::vector<DayResult> days;     // from the simulation start to maturity
    std::vector<StageResult> stages; // in order, Sowing to Maturity
    double maturityBiomass = 0;      // g/m2
    double maturityRoots = 0;        // g/m2
    double maxLai = 0;
    bool earlyMaturity = false; // grain filling ended early: no assimilation under drought
    bool earlyByCold = false;   // ... or the leaves killed by cold
    bool endedByFrost = false;  // frost killed the leaves: the season ended that day
    double frostMinimum = 0;    // degC, the minimum of that day
};

// The season could not be simulated to maturity (weather missing or ended).
class SimulationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

SeasonResult simulate(const ModelInputs &in);

// Hours of photoperiod at `latitude` on day `doy`.
double photoperiodHours(double latitude, int doy);

// Degree-days of a day with these extremes: the mean of 24 hourly
// temperatures on a sine between them, each counted above the base up to the
// optimum and held there above it.
double degreeDays(double tmax, double tmin);

// Degree-days of the juvenile phase, counted on the near-surface temperature:
// by day (`photoperiod` hours) weighted towards Tmax the more the sun shines
// (`radiation` MJ/m2), by night at a fixed weighting.
double nearSurfaceDegreeDays(double tmax, double tmin, double radiation, double photoperiod);

// Potential evapotranspiration (mm) of a day by the Priestley-Taylor form of
// the crop model: albedo of soil and canopy, 0.6 Tmax + 0.4 Tmin, and more
// above 35 degC (advection).
double potentialEvaporation(double radiation, double tmax, double tmin, double soilAlbedo,
                            double lai);

} // namespace sorghumsim
