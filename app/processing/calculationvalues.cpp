#include "processing/calculationvalues.h"

namespace zarn::processing {

void CalculationValues::updateLand(const std::function<void(LandCostFigures &)> &change) {
    change(m_figures.land);
    emit landChanged();
}

void CalculationValues::updateYield(const std::function<void(YieldFigures &)> &change) {
    change(m_figures.yield);
    emit yieldChanged();
}

void CalculationValues::updateMill(const std::function<void(MillFigures &)> &change) {
    change(m_figures.mill);
    emit millChanged();
}

void CalculationValues::updateCostTotals(const std::function<void(CostTotalFigures &)> &change) {
    change(m_figures.costTotals);
    emit costTotalsChanged();
}

void CalculationValues::confirmCostTotals() {
    emit costTotalsConfirmed();
}

void CalculationValues::setCalculationLand(std::optional<double> hectares) {
    m_calculationLand = hectares;
    emit calculationLandChanged();
}

void CalculationValues::reset() {
    m_figures = {};
    m_calculationLand.reset();
}

CalculationValues &calculationValues() {
    static CalculationValues owner;
    return owner;
}

} // namespace zarn::processing
