#include "base/notifier.h"

namespace zarn {

Notifier::Notifier() {
    // Connected first, so every receiver already reads the new values here.
    connect(this, &Notifier::calculationLandChanged, this,
            [this](double hectares) { m_calculationLand = hectares; });
    connect(this, &Notifier::cropManagementSowingChanged, this,
            [this](double density, double spacing, double depth) {
                m_sowing = {density, spacing, depth};
            });
    connect(this, &Notifier::runTicksChanged, this,
            [this](const QList<int> &numbers) { m_tickedRuns = numbers; });
}

Notifier &notifier() {
    static Notifier instance;
    return instance;
}

} // namespace zarn
