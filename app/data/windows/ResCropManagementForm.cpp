#include "data/windows/ResCropManagementForm.h"

#include "base/messages.h"
#include "base/notifier.h"
#include "base/numbers.h"
#include "base/paths.h"
#include "base/sharedstate.h"
#include "base/windows/routes.h"
#include "base/windows/windowregistry.h"
#include "data/landcosts.h"
#include "processing/calculationvalues.h"

namespace zarn {

namespace {
const Route kRoutes[] = {
    {"ResLandManLMCostOpt", "ResLandManCostsForm"},
    {"ResLandManLMPrepOpt", "ResLandPrepForm"},
    {"ResLandManLMCropanOpt", "ResLandManCMForm"},
};
} // namespace

ResCropManagementForm::ResCropManagementForm() {
    ui.setupUi(this);
    connectRoutes(this, kRoutes);
    connect(&notifier(), &Notifier::landCostChosen, this, &ResCropManagementForm::showCost);
}

// The land records of the current calculation only: an older calculation's
// records never stand in for them.
void ResCropManagementForm::load() {
    const SharedState &s = shared();
    processing::LandCostFigures land;
    guarded([&] {
        const db::Database db = db::Database::open(referenceDatabase(s.gSystemPath));
        const std::tuple<QString, QLabel *, double *> records[] = {
            {db::kLandRentRecord, ui.LandRentPnl, &land.rent},
            {db::kLandPreparationRecord, ui.LandPrepPnl, &land.preparation},
            {db::kCropManagementRecord, ui.LandCMPnl, &land.cropManagement},
        };
        for (const auto &[name, panel, value] : records) {
            const auto cost = db::ReadLandCost(db, s.gCalculationsStored, name);
            panel->setText(cost.value_or(QString()));
            *value = LeadingNumber(cost.value_or(QString()));
        }
    });
    processing::calculationValues().updateLand(
        [&](processing::LandCostFigures &figures) { figures = land; });
    showTotal();
}

void ResCropManagementForm::showCost(const QString &processName, double cost,
                                     const QString &shown) {
    // The cost window that worked the cost out has given it to the owner
    // already; this is what it showed.
    Q_UNUSED(cost);
    if (processName == db::kLandRentRecord)
        ui.LandRentPnl->setText(shown);
    else if (processName == db::kLandPreparationRecord)
        ui.LandPrepPnl->setText(shown);
    else if (processName == db::kCropManagementRecord)
        ui.LandCMPnl->setText(shown);
    showTotal();
}

void ResCropManagementForm::showTotal() {
    ui.ResLandManLMTotCostPnl->setText(
        db::SummaryTotalText(processing::calculationValues().land().total()));
}

ZARN_REGISTER_WINDOW(ResCropManagementForm)

} // namespace zarn
