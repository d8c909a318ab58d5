#include "processing/windows/zarnModProcessEnergyForm.h"

#include "base/messages.h"
#include "base/notifier.h"
#include "base/numbers.h"
#include "base/paths.h"
#include "base/sharedstate.h"
#include "base/windows/windowregistry.h"
#include "processing/calculationvalues.h"
#include "processing/modules.h"
#include "processing/processenergy.h"

namespace zarn {

zarnModProcessEnergyForm::zarnModProcessEnergyForm() {
    ui.setupUi(this);
    // The caption is a single blank, which the layout file cannot carry.
    setWindowTitle(QStringLiteral(" "));
    // The configuration windows' saves show their totals here.
    connect(&notifier(), &Notifier::combustionConfigured, this,
            [this](double bagasse, double steam) {
                showCombustion(processing::CombustionTotals{bagasse, steam});
            });
    connect(&notifier(), &Notifier::gasifierConfigured, this,
            [this](double bagasse, double steam, double electricity) {
                showGasification(processing::GasifierTotals{bagasse, steam, electricity});
            });
}

// The mill's hourly requirements for the default crushing method. The hourly
// HP-steam figure stays in this window: the mill figures' daily HP steam is
// the calculation window's, which the mill window shows.
void zarnModProcessEnergyForm::load() {
    guarded([this] {
        const processing::MillRequirements r =
            processing::millRequirements(db::openReferenceDatabase(), shared().gCrushingMethod,
                                         processing::calculationValues().mill().crushRate);
        processing::calculationValues().updateMill(
            [&r](processing::MillFigures &mill) { mill.crushRate = r.crushRate; });
        ui.zarnModPEHPSteamReqd->setText(PlainDecimal(r.hpSteam()));
        ui.zarnModPEBagasseGJ->setText(FormatNumber(r.bagasseEnergy(), "####.#"));
        ui.zarnModPEBagasseth->setText(FormatNumber(r.bagasse(), "####.#"));
        ui.zarnModPECrushRate->setText(PlainDecimal(r.crushRate));
    });
}

void zarnModProcessEnergyForm::showCombustion(const processing::CombustionTotals &totals) {
    ui.zarnModPEBagasse->setText(PlainDecimal(totals.bagasse));
    ui.zarnModPECombustionTotal->setText(PlainDecimal(totals.steam));
    ui.zarnModPEPElec->setText(PlainDecimal(totals.potentialElectricity()));
    ui.zarnModPESteam->setText(PlainDecimal(totals.processSteam()));
}

void zarnModProcessEnergyForm::showGasification(const processing::GasifierTotals &totals) {
    ui.zarnPEGasBagasse->setText(PlainDecimal(totals.bagasse));
    ui.zarnPEGasHPSteam->setText(PlainDecimal(totals.steam));
    ui.zarnPEGasElectricity->setText(PlainDecimal(totals.electricity));
    ui.zarnModPEGasificationTotal->setText(PlainDecimal(totals.totalEnergy()));
}

// Fills the ten slots of the kind with the catalogue's last unit of its type
// and opens the configuration window; a refused fill opens nothing.
void zarnModProcessEnergyForm::configure(processing::UnitKind kind, const QString &window) {
    if (guarded([&] { processing::fillSlots(db::openReferenceDatabase(), kind); }))
        WindowRegistry::show(window);
}

void zarnModProcessEnergyForm::on_zarnModPEHPSEngOKButton_clicked() {
    close();
}

void zarnModProcessEnergyForm::on_zarnModPEHPSEngancelButton_clicked() {
    close();
}

void zarnModProcessEnergyForm::on_CombustOrGasToggle_clicked() {
    ui.CombustOrGasToggle->setText(processing::toggledCaption(ui.CombustOrGasToggle->text()));
}

void zarnModProcessEnergyForm::on_zarnCalcPESteamConfiguration_clicked() {
    configure(processing::UnitKind::Combustion, QStringLiteral("zarnModPEHPSteamForm"));
}

void zarnModProcessEnergyForm::on_zarnModPEGasifForm_clicked() {
    configure(processing::UnitKind::Gasifier, QStringLiteral("zarnModPEGasifierForm"));
}

ZARN_REGISTER_WINDOW(zarnModProcessEnergyForm)

} // namespace zarn
