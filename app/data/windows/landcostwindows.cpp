#include "data/windows/landcostwindows.h"

#include "base/messages.h"
#include "base/notifier.h"
#include "base/paths.h"
#include "base/sharedstate.h"
#include "base/windows/windowregistry.h"
#include "data/landcosts.h"
#include "data/windows/ResCropManagementForm.h"

namespace zarn {

bool StoreLandCost(const QString &processName, double cost, const QString &shown, double stored,
                   const QString &windowTitle) {
    emit notifier().landCostChosen(processName, cost, shown);
    bool written = false;
    const int calculation = shared().gCalculationsStored;
    if (!guarded([&] {
            written = db::WriteLandCost(db::Database::open(referenceDatabase()), calculation,
                                        processName, stored);
        }))
        return false;
    if (!written)
        showMessage(db::NoLandRecordText(calculation, processName), windowTitle,
                    MsgIcon::Information);
    return true;
}

} // namespace zarn
