#include "processing/windows/zarnModPEGasifierForm.h"

#include "base/messages.h"
#include "base/notifier.h"
#include "base/numbers.h"
#include "base/paths.h"
#include "base/windows/windowregistry.h"
#include "processing/conversionunits.h"
#include "processing/modules.h"
#include "processing/windows/zarnModProcessEnergyForm.h"

namespace zarn {

zarnModPEGasifierForm::zarnModPEGasifierForm()
    : ConversionUnitsWindow(processing::UnitKind::Gasifier) {
    ui.setupUi(this);
    bindControls();
}

// Saves slots 1..quantity as the gasifier configuration; the totals go into
// this window and into the process-energy window when it is open.
void zarnModPEGasifierForm::save() {
    guarded([this] {
        const processing::GasifierTotals totals = processing::saveGasifierConfiguration(
            db::openReferenceDatabase(), LeadingNumber(ui.zarnMPEHPSGUQuantity->text()));
        ui.zarnModPEHPSEngTotalBagasse->setText(PlainDecimal(totals.bagasse));
        ui.zarnModPEHPSEngTotalSteam->setText(PlainDecimal(totals.steam));
        ui.zarnModPEHPSEngPElec->setText(QStringLiteral("0"));
        ui.zarnPEGasTotalElectric->setText(PlainDecimal(totals.electricity));
        emit notifier().gasifierConfigured(totals.bagasse, totals.steam, totals.electricity);
    });
}

ZARN_REGISTER_WINDOW(zarnModPEGasifierForm)

} // namespace zarn
