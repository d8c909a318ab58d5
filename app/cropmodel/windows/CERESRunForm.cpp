#include "cropmodel/windows/CERESRunForm.h"

#include "base/messages.h"
#include "base/notifier.h"
#include "base/sharedstate.h"
#include "base/windows/chartexport.h"
#include "base/windows/windowregistry.h"
#include "cropmodel/modelrun.h"

namespace zarn {

CERESRunForm::CERESRunForm() {
    ui.setupUi(this);
}

void CERESRunForm::load() {
    ui.CERESRunQty->setText(QString::number(shared().gCeresRunCount));
    const std::optional<cropmodel::ModelRunReport> lastRun = cropmodel::takePendingRunReport();

    if (cropmodel::modelIsRunning()) {
        // The outputs are not complete yet; nothing is read and nothing counted.
        showMessage(cropmodel::modelStillRunningText(), cropmodel::kRunRefusedTitle,
                    MsgIcon::Exclamation);
        close();
        return;
    }

    const bool read = guarded([&] { cropmodel::readRunYield(shared(), lastRun); });
    if (!read) {
        // The inputs are what the user can change to make the model run.
        close();
        WindowRegistry::show(QStringLiteral("CERESInCropManageForm"));
        return;
    }
    ui.RepYieldGraph->chartPoints().load(shared());
    ui.RepYieldGraph->draw();
}

void CERESRunForm::on_CERESRunOKButtom_clicked() {
    if (WindowRegistry::show(QStringLiteral("CPMCERESForm")))
        emit notifier().runResultConfirmed();
    close();
}

void CERESRunForm::on_CERESRunSaveChartButton_clicked() {
    saveChartAs(ui.RepYieldGraph, this);
}

void CERESRunForm::on_CERESRunCancelButton_clicked() {
    close();
}

ZARN_REGISTER_WINDOW(CERESRunForm)

} // namespace zarn
