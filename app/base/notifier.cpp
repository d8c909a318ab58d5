#include "base/notifier.h"

namespace zarn {

Notifier::Notifier() {
    // Connected first, so every receiver already reads the new values here;
    // direct, so the values are kept whichever thread first reached the notifier.
    connect(
        this, &Notifier::cropManagementSowingChanged, this,
        [this](double density, double spacing, double depth) {
            m_sowing = {density, spacing, depth};
        },
        Qt::DirectConnection);
    connect(
        this, &Notifier::runTicksChanged, this,
        [this](const QList<int> &numbers) { m_tickedRuns = numbers; }, Qt::DirectConnection);
}

Notifier &notifier() {
    static Notifier instance;
    return instance;
}

} // namespace zarn
