#include "shell/windows/ZARNProcessModulesButtonsForm.h"

#include "base/notifier.h"
#include "base/windows/routes.h"
#include "base/windows/widgets3d.h"
#include "base/windows/windowregistry.h"

namespace zarn {

namespace {

// Each module button and the window it opens.
const Route kRoutes[] = {
    {"zarnPMCropInputsButton", "zarnModCropForm"},
    {"zarnPMHarvestButton", "zarnHarv"},
    {"ZARNPMLoadingButton", "zarnModLoad"},
    {"ZARNPMTransportButton", "zarnModTransportForm"},
    {"ZARNPMUnloadingButton", "zarnModUnloadForm"},
    {"ZARNPMStorageButton", "zarnModStorageForm"},
    {"ZARNPMJuiceButton", "zarnModJuiceExtractForm"},
    {"ZARNPMProcessEnergyButton", "zarnModProcessEnergyForm"},
    {"ZARNPMFermentationButton", "zarnModFermentationForm"},
    {"ZARNPMElectricityButton", "zarnModElecProdForm"},
    {"ZARNPMBiogasButton", "zarnModBioGasForm"},
    {"ZARNPMCalcButton", "zarnCalcValues"},
};

} // namespace

ZARNProcessModulesButtonsForm::ZARNProcessModulesButtonsForm() {
    ui.setupUi(this);
    connectRoutes(this, kRoutes);
}

void ZARNProcessModulesButtonsForm::load() {
    show();
    ui.APMExitButton->setFocus();
    ui.ZARNProcessModButtonFrame->setVisible(true);
}

// "OK" closes the window and clears the "Setup" choice of the main working window.
void ZARNProcessModulesButtonsForm::on_APMExitButton_clicked() {
    close();
    emit notifier().processModulesClosed();
}

ZARN_REGISTER_WINDOW(ZARNProcessModulesButtonsForm)

} // namespace zarn
