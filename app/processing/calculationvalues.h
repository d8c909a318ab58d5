#pragma once
// The values of the yield-to-products calculation that several windows and
// the season analyses share: the land costs per hectare, the crop model's
// yield, the mill's daily balance, the steam raised per tonne of bagasse and
// the process-cost totals of the current calculation.
//
// One owner holds them (calculationValues()) and announces every change: a
// window that shows one of them connects to the group's signal and updates
// itself, and none writes them into globals, reloads another window or asks
// whether another window is open. Each update*() call changes one group and
// emits its signal once, also when the values set equal the old ones (the
// receivers act on "set", as a confirmed window does).
//
// QtCore only; emitted and received on the user-interface thread. The GUI-free
// analyses take a copy (figures()) and never the owner itself.

#include <QObject>
#include <cstdint>
#include <functional>
#include <optional>

namespace zarn::processing {

// Land costs per hectare as the cost windows last worked them out.
struct LandCostFigures {
    double rent = 0;
    double preparation = 0;
    double cropManagement = 0;
    double total() const { return rent + preparation + cropManagement; }
    bool operator==(const LandCostFigures &) const = default;
};

// The crop model's yield as the calculation read it.
struct YieldFigures {
    double ceres = 0;      // as OUT1.SG gives it
    double perHectare = 0; // ceres / kYieldScaling, t/ha
    bool operator==(const YieldFigures &) const = default;
};

// The mill's daily balance of the current calculation and the variety's
// composition (whole percent, as the windows and the database keep them).
struct MillFigures {
    double crushRate = 0; // ProcessRate of the crushing method, t/h
    std::int16_t sugarPercent = 0;
    std::int16_t fibrePercent = 0;
    std::int16_t moisturePercent = 0;
    double dailySugar = 0;
    double dailyFibre = 0;
    double dailyBagasseOut = 0;
    double dailyHPSteam = 0;
    double dailySteamBagasse = 0;
    double steamBagasseRatio = 0; // steam per unit of bagasse of the configured units
    bool operator==(const MillFigures &) const = default;
};

// The labour and energy totals of a calculation's process costs.
struct CostTotalFigures {
    double labour = 0;
    double energy = 0;
    // The calculation (its Number) the totals were worked out from; -1
    // before they ever were.
    int calculation = -1;
    bool operator==(const CostTotalFigures &) const = default;
};

// Everything at once, for the GUI-free code that works a season out.
struct CalculationFigures {
    LandCostFigures land;
    YieldFigures yield;
    MillFigures mill;
    CostTotalFigures costTotals;
};

class CalculationValues : public QObject {
    Q_OBJECT
public:
    CalculationValues() = default;

    const LandCostFigures &land() const { return m_figures.land; }
    const YieldFigures &yield() const { return m_figures.yield; }
    const MillFigures &mill() const { return m_figures.mill; }
    const CostTotalFigures &costTotals() const { return m_figures.costTotals; }
    const CalculationFigures &figures() const { return m_figures; }

    // The land area (hectares) the calculation window shows, while it is
    // open; nullopt when it is not.
    std::optional<double> calculationLand() const { return m_calculationLand; }

    void updateLand(const std::function<void(LandCostFigures &)> &change);
    void updateYield(const std::function<void(YieldFigures &)> &change);
    void updateMill(const std::function<void(MillFigures &)> &change);
    void updateCostTotals(const std::function<void(CostTotalFigures &)> &change);
    // The user confirmed the cost totals (the cost-accounting window's "OK"):
    // the calculation window loads again with them.
    void confirmCostTotals();
    void setCalculationLand(std::optional<double> hectares);

    // Every value back to its process-start value, without signals (tests).
    void reset();

signals:
    void landChanged();
    void yieldChanged();
    void millChanged();
    void costTotalsChanged();
    void costTotalsConfirmed();
    void calculationLandChanged();

private:
    CalculationFigures m_figures;
    std::optional<double> m_calculationLand;
};

// The one owner of the process.
CalculationValues &calculationValues();

} // namespace zarn::processing
