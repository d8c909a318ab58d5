#include "base/notifier.h"

namespace zarn {

Notifier::Notifier() {
    // Connected first, so every receiver already reads the new value here.
    connect(this, &Notifier::calculationLandChanged, this,
            [this](double hectares) { m_calculationLand = hectares; });
}

Notifier &notifier() {
    static Notifier instance;
    return instance;
}

} // namespace zarn
