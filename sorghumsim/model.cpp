// The season, one day at a time. Each day:
//   1. the day's weather, its degree-days and its photoperiod;
//   2. water in: automatic irrigation when the management depth has dried
//      below its threshold (refilling that depth only), scheduled irrigation,
//      rain less its runoff by the soil's curve number and the wetness of
//      the surface; it enters at the top,
//      each layer holds up to saturation and drains by the soil's drainage
//      coefficient a day what it holds above its drained upper limit;
//   3. potential evaporation (Priestley-Taylor with the albedo of soil and
//      canopy) is split by the canopy into potential soil evaporation, which
//      the surface delivers in two stages from the top layer while water
//      flows up to it from below, and potential transpiration, which the
//      roots take up layer by layer as far as their length and the water
//      near each layer's lower limit allow;
//   4. leaves expand within what the plants can expand and the carbon the
//      leaves receive (slowed by water stress before growth is) and die back
//      (the shaded lowest leaves of a dense canopy, more in a drought or in
//      the cold, all at once in a frost); biomass grows from the intercepted
//      radiation, reduced by temperature, water and (with the nitrogen
//      option) nitrogen, and a share goes to the roots, whose length spreads
//      down the profile by each layer's root weighting;
//   5. the crop takes up nitrogen towards its critical concentration;
//   6. development advances; a stage reached is recorded with that day's
//      biomass and leaf area.
// Stress never slows development; a crop that stops assimilating after
// flowering for want of water (or whose leaves drought has killed) and a
// canopy killed by cold end grain filling early, and a frost that kills the
// leaves ends the season.
#include "model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>

namespace sorghumsim {

const char *stageName(int stage) {
    static const char *names[] = {
        "SOWING",    "EMERGENCE",           "END JUVENILE PHASE",    "FLORAL INITIATION",
        "FLOWERING", "BEGIN GRAIN FILLING", "PHYSIOLOGICAL MATURITY"};
    return stage >= 0 && stage < StageCount ? names[stage] : "";
}

const char *stageShortName(int stage) {
    static const char *names[] = {"SOWN", "EMERG", "JUVEN", "F.INIT", "FLOWER", "G.FILL", "MATUR"};
    return stage >= 0 && stage < StageCount ? names[stage] : "-";
}

double photoperiodHours(double latitude, int doy) {
    constexpr double rad = std::numbers::pi / 180.0;
    const double declination = 23.45 * std::sin(2 * std::numbers::pi * (284 + doy) / 365.0);
    const double phi = latitude * rad, delta = declination * rad;
    double cosH = (std::sin(kTwilightAngle * rad) - std::sin(phi) * std::sin(delta)) /
                  (std::cos(phi) * std::cos(delta));
    cosH = std::clamp(cosH, -1.0, 1.0);
    return 24.0 / std::numbers::pi * std::acos(cosH);
}

namespace {

// Degree-days of one temperature: above the base, up to the optimum and held
// there above it (heat never slows development).
double degreeDaysAt(double t) {
    return std::clamp(t - kBaseTemperature, 0.0, kOptimumTemperature - kBaseTemperature);
}

// Sine weights of the 24 hourly temperatures between the day's extremes:
// T(h) = Tmin + w(h) (Tmax - Tmin), w(h) = (1 + sin(2 pi (h - 0.5) / 24)) / 2.
const std::array<double, 24> &hourlyWeights() {
    static const std::array<double, 24> w = [] {
        std::array<double, 24> out{};
        for (int h = 0; h < 24; ++h)
            out[h] = 0.5 * (1 + std::sin(2 * std::numbers::pi * (h + 0.5) / 24.0));
        return out;
    }();
    return w;
}

} // namespace

double degreeDays(double tmax, double tmin) {
    // Within the straight part of the response the mean does; otherwise the
    // day is taken as 24 hourly temperatures between the extremes.
    if (tmin >= kBaseTemperature && tmax <= kOptimumTemperature)
        return (tmax + tmin) / 2 - kBaseTemperature;
    double sum = 0;
    for (const double w : hourlyWeights())
        sum += degreeDaysAt(tmin + w * (tmax - tmin));
    return sum / 24;
}

double nearSurfaceDegreeDays(double tmax, double tmin, double radiation, double photoperiod) {
    const double dayWeight =
        std::clamp(kSurfaceDayWeightBase + kSurfaceDayWeightPerMJ * radiation, 0.0, 1.0);
    const double day = dayWeight * tmax + (1 - dayWeight) * tmin;
    const double night = kSurfaceNightWeight * tmax + (1 - kSurfaceNightWeight) * tmin;
    const double dayPart = std::clamp(photoperiod, 0.0, 24.0) / 24.0;
    return dayPart * degreeDaysAt(day) + (1 - dayPart) * degreeDaysAt(night);
}

double potentialEvaporation(double radiation, double tmax, double tmin, double soilAlbedo,
                            double lai) {
    const double albedo =
        lai <= 0 ? soilAlbedo : 0.23 - (0.23 - soilAlbedo) * std::exp(-0.75 * lai);
    const double weighted = 0.6 * tmax + 0.4 * tmin;
    // equilibrium evaporation, mm: radiation in langleys (23.923 per MJ/m2)
    const double equilibrium =
        radiation * 23.923 * (2.04e-4 - 1.83e-4 * albedo) * (weighted + 29.0);
    double eo = equilibrium * 1.1;
    if (tmax > 35)
        eo = equilibrium * ((tmax - 35) * 0.05 + 1.1);
    else if (tmax < 5)
        eo = equilibrium * 0.01 * std::exp(0.18 * (tmax + 20));
    return std::max(eo, 1e-4);
}

namespace {

// Light extinction of a sorghum canopy by row spacing (m) and density: wider
// rows and fewer plants leave more gaps, so the canopy behaves as a steeper
// extinction per unit of leaf area.
double extinction(double rowSpacing, double density) {
    double row = rowSpacing;
    if (row <= 0)
        row = 0.75;
    else if (row > 5) // written in cm
        row /= 100;
    return std::clamp(1.5 - 0.768 * std::pow(row * row * density, 0.1), 0.4, 0.9);
}

// Radiation use by temperature (0.75 Tmax + 0.25 Tmin): none at the base,
// full from the lower to the upper optimum, none again at the ceiling.
double growthTemperatureFactor(double tmax, double tmin) {
    const double t = 0.75 * tmax + 0.25 * tmin;
    if (t <= kRueBaseTemperature || t >= kRueCeiling)
        return 0;
    if (t < kRueLowOptimum)
        return (t - kRueBaseTemperature) / (kRueLowOptimum - kRueBaseTemperature);
    if (t <= kRueHighOptimum)
        return 1;
    return (kRueCeiling - t) / (kRueCeiling - kRueHighOptimum);
}

// Part of the day's growth that goes to the roots, by degree-days since
// emergence (none after flowering).
double rootShare(double ttSinceEmergence) {
    const double progress = std::clamp(ttSinceEmergence / kRootShareDecline, 0.0, 1.0);
    return kRootShareAtEmergence + (kRootShareLate - kRootShareAtEmergence) * progress;
}

// Critical nitrogen of a crop of `biomass` g/m2, kg N/ha.
double criticalNitrogen(double biomass) {
    const double tha = biomass / 100.0;
    const double percent = tha < 1 ? kCriticalN : kCriticalN * std::pow(tha, kCriticalNSlope);
    return tha * 10.0 * percent;
}

// Runoff (mm) of `rain` mm by the curve-number rule with an initial
// abstraction that follows the wetness of the surface: retention
// S = 254 (100 / CN - 1) mm from the soil's curve number, nothing runs off
// until the rain exceeds lambda S, then Q = (P - lambda S)^2 / (P + (1 - lambda) S).
// lambda is 0 on a saturated surface and grows as the top layers dry.
double curveNumberRunoff(double rain, double curveNumber, double lambda) {
    if (rain <= 0 || curveNumber <= 0)
        return 0;
    const double retention = 254.0 * (100.0 / std::min(curveNumber, 100.0) - 1.0);
    const double abstraction = lambda * retention;
    if (rain <= abstraction)
        return 0;
    return (rain - abstraction) * (rain - abstraction) / (rain + retention - abstraction);
}

struct Layer {
    double top = 0, bottom = 0; // cm
    double dz = 0;              // thickness, cm
    double ll = 0, dul = 0, sat = 0, bd = 0, wr = 1;
    double sw = 0;  // water, cm3/cm3
    double rlv = 0; // root length density, cm/cm3
};

class Soil {
public:
    Soil(const SoilProfile &profile, const std::vector<InitialLayer> &initial)
        : m_profile(profile) {
        double depth = 0;
        for (const auto &p : profile.layers) {
            Layer l;
            l.top = depth;
            l.bottom = depth + p.thickness;
            l.dz = p.thickness;
            l.ll = p.ll;
            l.dul = p.dul;
            l.sat = p.sat;
            l.bd = p.bd;
            l.wr = p.wr;
            l.sw = p.swInit;
            depth = l.bottom;
            m_layers.push_back(l);
        }
        // The initial-conditions file gives the starting water by depth; its
        // layers need not match the profile's: each profile layer takes the
        // value at its middle (the deepest given value below the last one).
        // Both lists run down the profile, so one pass over each suffices.
        if (!initial.empty()) {
            std::size_t i = 0;
            double top = 0;
            for (auto &l : m_layers) {
                const double mid = (l.top + l.bottom) / 2;
                while (i < initial.size() && mid >= top + initial[i].thickness) {
                    top += initial[i].thickness;
                    ++i;
                }
                l.sw = i < initial.size() ? initial[i].water : initial.back().water;
            }
        }
        for (auto &l : m_layers)
            l.sw = std::clamp(l.sw, 0.0, l.sat);
    }

    double depth() const { return m_layers.back().bottom; }

    double bulkDensityAt(double depth) const {
        for (const auto &l : m_layers)
            if (depth < l.bottom)
                return l.bd;
        return m_layers.back().bd;
    }

    // Part of layer `l` above `depth`.
    static double fraction(const Layer &l, double depth) {
        return std::clamp((depth - l.top) / l.dz, 0.0, 1.0);
    }

    // Water enters at the top: each layer holds up to saturation and passes
    // the rest down; then every layer drains the drainage coefficient's part
    // of what it holds above its drained upper limit into the one below.
    // Returns the water leaving the bottom of the profile, mm.
    double infiltrate(double mm) {
        double flux = std::max(0.0, mm) / 10; // cm
        for (auto &l : m_layers) {
            const double hold = (l.sat - l.sw) * l.dz;
            if (flux <= hold) {
                l.sw += flux / l.dz;
                flux = 0;
            } else {
                l.sw = l.sat;
                flux -= hold;
            }
            if (l.sw > l.dul) {
                const double drain = m_profile.drainage * (l.sw - l.dul) * l.dz;
                l.sw -= drain / l.dz;
                flux += drain;
            }
        }
        return flux * 10;
    }

    // Water above LL (mm) down to `depth`.
    double extractable(double depth) const {
        double sum = 0;
        for (const auto &l : m_layers)
            sum += fraction(l, depth) * std::max(0.0, l.sw - l.ll) * l.dz * 10;
        return sum;
    }
    // Room between LL and DUL (mm) down to `depth`.
    double capacity(double depth) const {
        double sum = 0;
        for (const auto &l : m_layers)
            sum += fraction(l, depth) * (l.dul - l.ll) * l.dz * 10;
        return sum;
    }
    // Water missing to DUL (mm) down to `depth`.
    double deficit(double depth) const {
        double sum = 0;
        for (const auto &l : m_layers)
            sum += fraction(l, depth) * std::max(0.0, l.dul - l.sw) * l.dz * 10;
        return sum;
    }
    // Fills every layer down to `depth` to DUL; returns the water added, mm.
    double fillToUpperLimit(double depth) {
        double added = 0;
        for (auto &l : m_layers) {
            if (fraction(l, depth) <= 0 || l.sw >= l.dul)
                continue;
            added += (l.dul - l.sw) * l.dz * 10;
            l.sw = l.dul;
        }
        return added;
    }

    // Initial abstraction ratio of runoff from the two top layers: each adds
    // 0.15 x its room to saturation over the room a layer dried to half its
    // LL has, so 0 when both are saturated and 0.3 when both are that dry.
    double abstractionRatio() const {
        double lambda = 0;
        for (std::size_t i = 0; i < std::min<std::size_t>(2, m_layers.size()); ++i) {
            const Layer &l = m_layers[i];
            const double room = l.sat - 0.5 * l.ll;
            if (room > 0)
                lambda += kAbstractionWeight * std::max(0.0, l.sat - l.sw) / room;
        }
        return lambda;
    }

    // Soil evaporation comes from the top layer, which can dry below its LL
    // to air-dry (the thinner the layer, the drier it gets). Returns the
    // water taken, mm.
    double evaporate(double mm) {
        if (mm <= 0)
            return 0;
        Layer &top = m_layers.front();
        const double dry =
            top.ll * std::clamp(0.9 - 0.00038 * (top.dz - 30) * (top.dz - 30), 0.5, 0.9);
        const double taken = std::min(mm, std::max(0.0, top.sw - dry) * top.dz * 10);
        top.sw -= taken / (top.dz * 10);
        return taken;
    }

    // Unsaturated flow between neighbouring layers below DUL: water moves
    // towards the drier layer (by its water above LL) at a diffusivity that
    // rises steeply with the water content, at most half of what would make
    // the two alike. A drying surface is so refilled from below, and the
    // second stage of soil evaporation draws on the deeper soil.
    void redistribute() {
        for (std::size_t i = 0; i + 1 < m_layers.size(); ++i) {
            Layer &a = m_layers[i];
            Layer &b = m_layers[i + 1];
            const double ta = a.sw - a.ll, tb = b.sw - b.ll;
            const double mean =
                std::max(0.0, (std::min(ta, a.dul - a.ll) + std::min(tb, b.dul - b.ll)) / 2);
            const double diffusivity = std::min(100.0, 0.88 * std::exp(35.4 * mean)); // cm2/day
            double flow = diffusivity * (tb - ta) / ((a.dz + b.dz) / 2); // cm, upwards > 0
            const double even = (tb - ta) * a.dz * b.dz / (a.dz + b.dz);
            if (flow > 0) {
                flow = std::min({flow, 0.5 * even, std::max(0.0, (a.dul - a.sw) * a.dz),
                                 std::max(0.0, (b.sw - b.ll) * b.dz)});
            } else if (flow < 0) {
                flow = std::max({flow, 0.5 * even, -std::max(0.0, (b.dul - b.sw) * b.dz),
                                 -std::max(0.0, (a.sw - a.ll) * a.dz)});
            }
            if (flow == 0)
                continue;
            a.sw += flow / a.dz;
            b.sw -= flow / b.dz;
        }
    }

    // Root water uptake: each layer's roots can take
    // scale x exp(slope x (SW - LL)) / (7.01 - ln RLV) cm3 per cm of root a
    // day, at most uptakeMax, and never the layer below its LL. The slope
    // follows the layer's LL: 120 - 250 LL, 45 in a clay whose LL is above
    // 0.30, so a clay gives its last water slowly. Fills `perLayer` (cm) and
    // returns the total, mm.
    double uptakeCapacity(std::vector<double> &perLayer) const {
        perLayer.assign(m_layers.size(), 0.0);
        double total = 0;
        for (std::size_t i = 0; i < m_layers.size(); ++i) {
            const Layer &l = m_layers[i];
            if (l.rlv <= 1e-6 || l.sw <= l.ll)
                continue;
            const double rlv = std::min(l.rlv, 5.0);
            const double slope =
                l.ll > 0.30 ? kUptakeSlopeClay : kUptakeSlopeAtZeroLL - kUptakeSlopePerLL * l.ll;
            const double perRoot =
                std::min(m_profile.uptakeMax, m_profile.uptakeScale *
                                                  std::exp(std::min(slope * (l.sw - l.ll), 40.0)) /
                                                  (kUptakeRootTerm - std::log(rlv)));
            perLayer[i] = std::min(perRoot * rlv * l.dz, (l.sw - l.ll) * l.dz);
            total += perLayer[i] * 10;
        }
        return total;
    }
    void takeUp(const std::vector<double> &perLayer, double share) {
        for (std::size_t i = 0; i < m_layers.size(); ++i)
            m_layers[i].sw -= share * perLayer[i] / m_layers[i].dz;
    }

    // Water factor of a layer for root growth: 1 above a quarter of its
    // extractable range, falling to 0 at LL.
    static double rootWaterFactor(const Layer &l) {
        const double range = l.dul - l.ll;
        const double rel = range > 0 ? (l.sw - l.ll) / range : 0;
        return std::clamp(4 * rel, 0.0, 1.0);
    }
    // The layer the root front is in.
    const Layer &frontLayer(double rootDepth) const {
        for (const auto &l : m_layers)
            if (rootDepth < l.bottom)
                return l;
        return m_layers.back();
    }

    // New root length `length` (cm per cm2 of ground) spread over the rooted
    // layers in proportion to root weighting x rooted thickness x water.
    void growRoots(double length, double rootDepth) {
        if (length <= 0)
            return;
        double sum = 0;
        for (const auto &l : m_layers)
            sum += l.wr * fraction(l, rootDepth) * l.dz * rootWaterFactor(l);
        if (sum <= 0)
            return;
        for (auto &l : m_layers) {
            const double share = l.wr * fraction(l, rootDepth) * l.dz * rootWaterFactor(l) / sum;
            l.rlv += length * share / l.dz;
        }
    }
    // The roots of a seedling, spread evenly down to `rootDepth`.
    void seedlingRoots(double length, double rootDepth) {
        for (auto &l : m_layers) {
            const double f = fraction(l, rootDepth) * l.dz;
            if (f > 0)
                l.rlv += length * (f / rootDepth) / l.dz;
        }
    }
    void ageRoots() {
        for (auto &l : m_layers)
            l.rlv *= 1 - kRootLengthLoss;
    }

    double totalWater() const {
        double sum = 0;
        for (const auto &l : m_layers)
            sum += l.sw * l.dz * 10;
        return sum;
    }

private:
    const SoilProfile &m_profile;
    std::vector<Layer> m_layers;
};

// Soil evaporation in two stages: while the surface is wet it evaporates at
// the potential rate (stage 1) until U mm have gone since it was wetted; then
// the cumulative evaporation of stage 2 grows with the square root of the
// days since it began.
class SurfaceDrying {
public:
    explicit SurfaceDrying(double stage1Limit) : m_limit(stage1Limit), m_stage1(stage1Limit) {}

    // Water entering the soil first makes good what stage 2 took (and,
    // when more came, what stage 1 took); enough of it starts stage 1 again.
    void wet(double mm) {
        if (mm <= 0)
            return;
        if (m_stage1 >= m_limit) {
            if (mm >= m_stage2) {
                const double left = mm - m_stage2;
                m_stage1 = std::max(0.0, m_limit - left);
                m_stage2 = 0;
                m_days = 0;
            } else {
                m_stage2 -= mm;
                m_days = (m_stage2 / kStage2Evaporation) * (m_stage2 / kStage2Evaporation);
            }
        } else {
            m_stage1 = std::max(0.0, m_stage1 - mm);
        }
    }

    // The evaporation the surface allows today under the potential `potential`.
    double demand(double potential) {
        if (potential <= 0)
            return 0;
        if (m_stage1 < m_limit) {
            m_stage1 += potential;
            if (m_stage1 <= m_limit)
                return potential;
            // stage 1 ends today; the rest of the day is already stage 2
            const double over = m_stage1 - m_limit;
            m_stage1 = m_limit;
            m_stage2 = 0.6 * over;
            m_days = (m_stage2 / kStage2Evaporation) * (m_stage2 / kStage2Evaporation);
            return potential - 0.4 * over;
        }
        m_days += 1;
        const double e =
            std::clamp(kStage2Evaporation * std::sqrt(m_days) - m_stage2, 0.0, potential);
        m_stage2 += e;
        m_days = (m_stage2 / kStage2Evaporation) * (m_stage2 / kStage2Evaporation);
        return e;
    }

    // The soil could not give all that was asked: what it did not give does
    // not count as evaporated.
    void shortfall(double mm) {
        if (mm <= 0)
            return;
        if (m_stage2 > 0) {
            m_stage2 = std::max(0.0, m_stage2 - mm);
            m_days = (m_stage2 / kStage2Evaporation) * (m_stage2 / kStage2Evaporation);
        }
    }

private:
    double m_limit;
    double m_stage1;     // evaporated in stage 1 since the last wetting, mm
    double m_stage2 = 0; // evaporated in stage 2, mm
    double m_days = 0;   // days in stage 2 (the square of m_stage2 / coefficient)
};

// A schedule day of year within the season: on or after the start day it is
// in the start year, before it in the following year.
std::map<Date, double> datedEvents(const std::vector<ScheduleEvent> &events, Date start) {
    std::map<Date, double> out;
    for (const auto &e : events) {
        const Date d{e.doy >= start.doy ? start.year : start.year + 1, e.doy};
        out[d] += e.amount;
    }
    return out;
}

std::string describe(Date d) {
    return isoDate(d) + " (day " + std::to_string(d.doy) + ")";
}

} // namespace

SeasonResult simulate(const ModelInputs &in) {
    const CropManagement &man = in.management;
    const Genetics &gen = in.genetics;

    const std::string managementFile =
        in.experiment.managementFile.empty() ? "CROPMAN.sg8" : in.experiment.managementFile;
    const std::string geneticsFile =
        in.experiment.geneticsFile.empty() ? "genetics.sg9" : in.experiment.geneticsFile;

    SeasonResult out;
    out.start = {in.experiment.year, man.startDay};
    out.planting = {man.plantingDay >= man.startDay ? in.experiment.year : in.experiment.year + 1,
                    man.plantingDay};
    if (out.start.doy > daysInYear(out.start.year))
        throw SimulationError(managementFile + ": the simulation start day " +
                              std::to_string(out.start.doy) + " does not exist in " +
                              std::to_string(out.start.year));
    if (out.planting.doy > daysInYear(out.planting.year))
        throw SimulationError(managementFile + ": the planting day " +
                              std::to_string(out.planting.doy) + " does not exist in " +
                              std::to_string(out.planting.year));
    out.latitude = in.weather.hasLatitude ? in.weather.latitude : kDefaultLatitude;

    Soil soil(in.soil, in.initial);
    const auto irrigationEvents = datedEvents(in.irrigationEvents, out.start);
    const auto fertiliserEvents = datedEvents(in.fertiliserEvents, out.start);
    double efficiency = man.irrigationEfficiency;
    if (efficiency <= 0)
        efficiency = 1;
    else if (efficiency > 1)
        efficiency /= 100;
    const double usable =
        (man.irrigationUsable > 0 ? man.irrigationUsable : kDefaultUsablePercent) / 100.0;
    const double irrigationDepth = std::min(
        soil.depth(), man.irrigationDepth > 0 ? man.irrigationDepth : kDefaultIrrigationDepth);
    const bool waterLimited = man.irrigation != Irrigation::NoStress;

    // The soil's mineral nitrogen at the start, from the initial-conditions layers.
    double soilN = 0;
    {
        double top = 0;
        for (const auto &l : in.initial) {
            soilN +=
                (l.nh4 + l.no3) * soil.bulkDensityAt(top + l.thickness / 2) * l.thickness * 0.1;
            top += l.thickness;
        }
    }

    const double density = man.density;
    // The variety's leaf size scales the leaves' share of growth (never more
    // than all of it) and their expansion; its panicle scaler how soon after
    // floral initiation the panicle takes the leaves' share.
    const double leafSize = std::max(0.0, gen.correction1) / kLeafSizeScalerOfConstants;
    const double leafShareEarly = std::min(1.0, kLeafShareEarly * leafSize);
    const double leafShareAtFlowering = std::min(leafShareEarly, kLeafShareAtFlowering * leafSize);
    const double panicleScaler = std::max(0.0, gen.correction2) / kPanicleScalerOfConstants;
    const double k = extinction(man.rowSpacing, density);
    SurfaceDrying surface(in.soil.stage1Limit);
    std::vector<double> uptake;
    int stage = -1;             // not planted yet
    double stageDegreeDays = 0; // degree-days since the last stage
    double toFlowering = 0;     // progress from floral initiation to flowering, 0-1
    double thermalTime = 0, leafTime = 0;
    double lai = 0, biomass = 0, roots = 0, cropN = 0;
    double rootDepth = 0, nitrogenFactor = 1;
    double waterFactor = 1; // yesterday's, for the root front
    int dap = -1;

    const Date firstWeather = in.weather.days.begin()->first;
    const Date lastWeather = in.weather.days.rbegin()->first;
    const auto stageReached = [&] {
        return std::string("the crop had reached ") +
               (stage < 0 ? "no stage (not planted yet)" : stageName(stage));
    };

    for (Date d = out.start;; d = nextDay(d)) {
        const auto found = in.weather.days.find(d);
        if (found == in.weather.days.end()) {
            const std::string file = in.weather.fileName;
            if (d == out.start && d < firstWeather)
                throw SimulationError(file + ": the weather begins on " + describe(firstWeather) +
                                      ", after the simulation start " + describe(out.start));
            if (d > lastWeather)
                throw SimulationError(file + ": the weather ends on " + describe(lastWeather) +
                                      ", before physiological maturity; " + stageReached());
            throw SimulationError(file + ": no weather for " + describe(d) +
                                  "; every day from the simulation start to maturity is needed");
        }
        const WeatherDay &w = found->second;
        const double tmean = (w.tmax + w.tmin) / 2;

        DayResult r;
        r.date = d;
        r.photoperiod = photoperiodHours(out.latitude, d.doy);
        if (d == out.planting) {
            stage = Sowing;
            dap = 0;
            rootDepth = std::max(1.0, man.plantingDepth);
            out.stages.push_back({Sowing, d, 0, 0, 0, 0});
        } else if (dap >= 0) {
            ++dap;
        }
        const bool planted = stage >= Sowing;
        const bool growing = stage >= Emergence && stage < Maturity;
        // the juvenile phase counts the near-surface temperature, the others the air's
        r.degreeDays = !planted ? 0
                       : stage == Emergence
                           ? nearSurfaceDegreeDays(w.tmax, w.tmin, w.radiation, r.photoperiod)
                           : degreeDays(w.tmax, w.tmin);

        // 2. water in
        double irrigationIn = 0; // mm reaching the soil
        if (planted && man.irrigation == Irrigation::Schedule) {
            const auto e = irrigationEvents.find(d);
            if (e != irrigationEvents.end()) {
                r.irrigation = e->second;
                irrigationIn = e->second * efficiency;
            }
        } else if (planted && man.irrigation == Irrigation::Automatic) {
            // the management depth has dried below its threshold: refill it
            // to DUL, never more than it can hold
            const double cap = soil.capacity(irrigationDepth);
            if (cap > 0 && soil.extractable(irrigationDepth) < usable * cap) {
                irrigationIn = soil.deficit(irrigationDepth);
                r.irrigation = irrigationIn / efficiency;
            }
        }
        r.rain = w.rain;
        r.runoff = curveNumberRunoff(w.rain, in.soil.curveNumber, soil.abstractionRatio());
        const double entering = w.rain - r.runoff + irrigationIn;
        r.drainage = soil.infiltrate(entering);
        surface.wet(entering);
        if (planted && man.irrigation == Irrigation::NoStress) {
            r.irrigation = soil.fillToUpperLimit(soil.depth());
            surface.wet(r.irrigation);
        }

        // 3. evaporation and transpiration
        r.potentialEt = potentialEvaporation(w.radiation, w.tmax, w.tmin, in.soil.albedo, lai);
        const double eo = r.potentialEt;
        // the canopy shades the soil: what reaches it can evaporate, the rest
        // is the canopy's potential transpiration
        const double potentialEs = eo * std::exp(-kSoilEvaporationExtinction * lai);
        const double asked = surface.demand(std::max(0.0, potentialEs));
        r.evaporation = soil.evaporate(asked);
        surface.shortfall(asked - r.evaporation);
        soil.redistribute();

        double potentialT = 0;
        if (growing)
            potentialT = std::max(0.0, eo - potentialEs);
        if (potentialT > 1e-9) {
            const double capacity = soil.uptakeCapacity(uptake);
            r.transpiration = std::min(potentialT, capacity);
            if (capacity > 0)
                soil.takeUp(uptake, r.transpiration / capacity);
            if (waterLimited) {
                r.waterStress = std::min(1.0, capacity / potentialT);
                r.leafStress = std::min(1.0, capacity / (kLeafStressMargin * potentialT));
            }
        }

        // 4. leaves, biomass and roots
        bool frost = false, coldDeath = false, noAssimilation = false;
        if (growing) {
            r.nitrogenStress = nitrogenFactor;
            const double growthFactor = std::min(r.waterStress, nitrogenFactor);
            const double intercepted = kParFraction * w.radiation * (1 - std::exp(-k * lai));
            // through grain filling the leaves assimilate less and less
            const double ageing =
                stage == GrainFilling
                    ? 1 - kGrainFillRueDecline *
                              std::min(1.0, stageDegreeDays / std::max(1.0, gen.fillDegreeDays))
                    : 1.0;
            const double growth = kRadiationUseEfficiency * ageing * intercepted *
                                  growthTemperatureFactor(w.tmax, w.tmin) * growthFactor;
            // the crop stops assimilating when its roots deliver no water at all
            noAssimilation = waterLimited && potentialT > 1e-9 && r.waterStress <= 0;
            const double toRoots = stage < Flowering ? growth * rootShare(leafTime) : 0;
            const double aboveGround = growth - toRoots;

            if (stage < Flowering) {
                // what the leaves could expand today (young leaves grow by a
                // fixed part of their area a degree-day), and what the carbon
                // sent to the leaves can build: at any density the canopy
                // follows the carbon once it is past the seedling stage
                const double next = leafTime + r.degreeDays;
                const double expansion = leafSize * lai * r.degreeDays / kLeafSpread *
                                         std::min(r.leafStress, nitrogenFactor);
                // after floral initiation the growing panicle takes the
                // leaves' share, the sooner the more the variety gives it
                const double share =
                    stage < FloralInitiation
                        ? leafShareEarly
                        : leafShareEarly + (leafShareAtFlowering - leafShareEarly) *
                                               std::min(1.0, panicleScaler * toFlowering);
                lai += std::min(expansion, kSpecificLeafArea * share * aboveGround);
                leafTime = next;
            }
            // Leaves die back: the lowest leaves of a dense canopy for want
            // of light, the oldest ones sooner in a drought, all of them in
            // the cold. These kill the same (oldest) leaves, so the day's
            // loss is that of the strongest cause, not their sum.
            double dying = lai > kShadedLai ? kShadeSenescence * (lai - kShadedLai) : 0.0;
            dying = std::max(dying, kDroughtSenescence * (1 - r.waterStress));
            if (tmean < kColdTemperature) {
                const double below = kColdTemperature - tmean;
                dying = std::max(dying, kColdSenescence * below * below);
                coldDeath = true;
            }
            lai -= lai * std::min(1.0, dying);
            if (w.tmin <= kFrostTemperature) {
                lai = 0; // frost kills the leaves
                frost = true;
            }
            lai = std::max(0.0, lai);
            // ... or when drought has left it no green leaf at all
            noAssimilation = noAssimilation || (lai <= 0 && !frost && !coldDeath);

            roots += toRoots;
            biomass += aboveGround;
            soil.ageRoots();
            soil.growRoots(kRootLengthPerGram * toRoots, rootDepth);
        }
        waterFactor = r.waterStress;

        // 5. nitrogen
        soilN += kMineralisation;
        if (in.management.nitrogen == 1) {
            const auto f = fertiliserEvents.find(d);
            if (f != fertiliserEvents.end()) {
                r.fertiliser = f->second;
                soilN += f->second;
            }
        }
        if (growing) {
            const double critical = criticalNitrogen(biomass);
            const double demand = std::max(0.0, critical - cropN);
            r.uptake = in.management.nitrogen == 1 ? std::min(demand, soilN) : demand;
            soilN = std::max(0.0, soilN - r.uptake);
            cropN += r.uptake;
            if (in.management.nitrogen == 1)
                nitrogenFactor = critical > 0 ? std::min(1.0, cropN / critical) : 1.0;
            r.criticalN = critical;
        }

        // 6. development
        if (planted && stage < Maturity) {
            thermalTime += r.degreeDays;
            // The seed germinates on the day after sowing; the shoot's
            // degree-days to emergence count from the day after that.
            if (stage != Sowing || dap > kGerminationDays)
                stageDegreeDays += r.degreeDays;
            // The root front: from germination it deepens with thermal time
            // alone; after emergence at a rate by stage, slowed by the root
            // weighting of the layer it is in and by drought, of the crop or
            // of that layer.
            double deepening = kRootDepthBeforeEmergence * r.degreeDays;
            if (stage >= Emergence) {
                const auto &front = soil.frontLayer(rootDepth);
                const double water = std::min(2 * waterFactor, Soil::rootWaterFactor(front));
                deepening = (stage < EndJuvenile ? kRootDepthJuvenile : kRootDepthLater) *
                            r.degreeDays * std::sqrt(std::clamp(front.wr * water, 0.0, 1.0));
            }
            rootDepth = std::min({soil.depth(), kMaxRootDepth, rootDepth + deepening});
            // One stage at most per day: a day has under 30 degree-days and
            // the shortest stage needs more than 50.
            int next = stage;
            if (frost) {
                // frost has killed the leaves: the season ends today
                next = Maturity;
                out.endedByFrost = true;
                out.frostMinimum = std::round(w.tmin * 10) / 10 + 0.0; // never "-0.0"
            } else if (stage == EndJuvenile || stage == FloralInitiation) {
                // Long days delay initiation and flowering: the phase ends on
                // the day its degree-days reach its base length plus P2R for
                // each hour that day's photoperiod is above P2O, so after the
                // solstice the shortening days bring the end nearer.
                const double base =
                    stage == EndJuvenile ? kInductionBaseDegreeDays : kInitiationToFlowering;
                const double length =
                    base +
                    gen.photoperiodDelay * std::max(0.0, r.photoperiod - gen.optimalPhotoperiod);
                if (stage == FloralInitiation)
                    toFlowering = stageDegreeDays / length;
                if (stageDegreeDays >= length) {
                    next = stage + 1;
                    stageDegreeDays -= length;
                }
            } else if (stage >= Flowering && coldDeath && lai < kDeadCanopyLai) {
                // cold has killed the canopy: grain filling ends here
                next = Maturity;
                out.earlyMaturity = true;
                out.earlyByCold = true;
            } else if (stage >= Flowering && noAssimilation) {
                // no water reaches the leaves, or drought has killed them:
                // assimilation has stopped and grain filling ends here
                // (extreme drought stress)
                next = Maturity;
                out.earlyMaturity = true;
            } else {
                const double need = stage == Sowing
                                        ? kEmergenceDegreeDays + kEmergencePerCm * man.plantingDepth
                                    : stage == Emergence ? gen.juvenileDegreeDays
                                    : stage == Flowering ? kFloweringToGrainFill
                                                         : gen.fillDegreeDays;
                if (stageDegreeDays >= need) {
                    next = stage + 1;
                    stageDegreeDays = next == EndJuvenile ? 0 : stageDegreeDays - need;
                }
            }
            if (next != stage) {
                stage = next;
                if (stage == Emergence) {
                    lai = density * kSeedlingLeafArea;
                    biomass = density * kInitialBiomassPerPlant;
                    cropN = criticalNitrogen(biomass);
                    soil.seedlingRoots(kInitialRootLengthPerPlant * density, rootDepth);
                }
                out.stages.push_back({stage, d, dap, thermalTime, biomass, lai});
            }
        }

        r.dap = dap;
        r.stage = stage;
        r.thermalTime = thermalTime;
        r.lai = lai;
        r.biomass = biomass;
        r.roots = roots;
        r.soilWater = soil.totalWater();
        r.rootDepth = planted ? rootDepth : 0;
        r.extractable = soil.extractable(rootDepth);
        r.soilN = soilN;
        r.cropN = cropN;
        if (r.criticalN == 0)
            r.criticalN = criticalNitrogen(biomass);
        out.maxLai = std::max(out.maxLai, lai);
        out.days.push_back(r);

        if (stage == Maturity) {
            out.maturityBiomass = biomass;
            out.maturityRoots = roots;
            return out;
        }
        if (dap >= kMaxSeasonDays)
            throw SimulationError(geneticsFile + ": no physiological maturity within " +
                                  std::to_string(kMaxSeasonDays) + " days of planting; " +
                                  stageReached() + " (check the variety and the weather)");
    }
}

} // namespace sorghumsim
