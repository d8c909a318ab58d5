#include "processing/windows/zarnModPEHPSteamForm.h"

#include "base/messages.h"
#include "base/notifier.h"
#include "base/numbers.h"
#include "base/paths.h"
#include "base/sharedstate.h"
#include "base/windows/windowregistry.h"
#include "processing/calculationvalues.h"
#include "processing/conversionunits.h"
#include "processing/modules.h"
#include "processing/windows/zarnModProcessEnergyForm.h"

namespace zarn {

zarnModPEHPSteamForm::zarnModPEHPSteamForm()
    : ConversionUnitsWindow(processing::UnitKind::Combustion) {
    ui.setupUi(this);
    bindControls();
}

// Saves slots 1..quantity as the combustion configuration; the totals go into
// this window, into the process-energy window when it is open, and the steam
// raised per tonne of bagasse to the owner of the mill figures.
void zarnModPEHPSteamForm::save() {
    guarded([this] {
        const processing::CombustionTotals totals = processing::saveCombustionConfiguration(
            db::openReferenceDatabase(), LeadingNumber(ui.zarnMPEHPSGUQuantity->text()));
        ui.zarnModPEHPSEngTotalBagasse->setText(PlainDecimal(totals.bagasse));
        ui.zarnModPEHPSEngTotalSteam->setText(PlainDecimal(totals.steam));
        ui.zarnModPEHPSEngPElec->setText(PlainDecimal(totals.potentialElectricity()));
        emit notifier().combustionConfigured(totals.bagasse, totals.steam);
        processing::calculationValues().updateMill([&totals](processing::MillFigures &mill) {
            mill.steamBagasseRatio = totals.steamBagasseRatio();
        });
    });
}

// "Select " of column 2 or 3: the shown columns are stored, the column is
// exchanged with column 1 in the chosen slot, and the exchanged slot is shown.
void zarnModPEHPSteamForm::selectColumn(int column) {
    if (!requireSlot())
        return;
    guarded([&] {
        showColumns(processing::selectColumn(db::openReferenceDatabase(), m_kind, m_slot, column,
                                             efficiencies(), outputRates()));
    });
}

void zarnModPEHPSteamForm::on_zarnModPEHPSEngSelect2Button_clicked() {
    selectColumn(2);
}
void zarnModPEHPSteamForm::on_zarnModPEHPSEngSelect3Button_clicked() {
    selectColumn(3);
}

ZARN_REGISTER_WINDOW(zarnModPEHPSteamForm)

} // namespace zarn
