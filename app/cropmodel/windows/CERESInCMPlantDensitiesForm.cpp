#include "cropmodel/windows/CERESInCMPlantDensitiesForm.h"

#include "base/messages.h"
#include "base/notifier.h"
#include "base/numbers.h"
#include "base/sharedstate.h"
#include "base/windows/windowregistry.h"
#include "cropmodel/editors.h"
#include "cropmodel/inputfiles.h"
#include "cropmodel/windows/CERESInCropManageForm.h"

namespace zarn {

CERESInCMPlantDensitiesForm::CERESInCMPlantDensitiesForm() {
    ui.setupUi(this);
}

void CERESInCMPlantDensitiesForm::load() {
    double density = 0, spacing = 0, depth = 0;
    // The crop-management window's sowing while it is open, else the file's.
    if (WindowRegistry::find(QStringLiteral("CERESInCropManageForm"))) {
        const Notifier::Sowing sowing = notifier().cropManagementSowing();
        density = sowing.density;
        spacing = sowing.spacing;
        depth = sowing.depth;
    } else {
        guarded([&] {
            if (const auto read = cropmodel::ReadCropManagement(shared().gCeresPath)) {
                density = read->plantDensity;
                spacing = read->rowSpacing;
                depth = read->plantingDepth;
            }
        });
    }
    ui.CERESInCMPlantDensitiesDensityEdit->setText(PlainDecimal(density));
    ui.CERESInCMPlantDensitiesSpacingEdit->setText(PlainDecimal(spacing));
    ui.CERESInCMPlantDensitiesDepthEdit->setText(PlainDecimal(depth));
}

void CERESInCMPlantDensitiesForm::on_CERESInCMPlantDensitiesOKButton_clicked() {
    emit notifier().sowingChosen(LeadingNumber(ui.CERESInCMPlantDensitiesDensityEdit->text()),
                                 LeadingNumber(ui.CERESInCMPlantDensitiesSpacingEdit->text()),
                                 LeadingNumber(ui.CERESInCMPlantDensitiesDepthEdit->text()));
    close();
    WindowRegistry::show(QStringLiteral("CERESInCropManageForm"));
}

void CERESInCMPlantDensitiesForm::on_CERESInCMPlantDensitiesCancelButton_clicked() {
    close();
    WindowRegistry::show(QStringLiteral("CERESInCropManageForm"));
}

ZARN_REGISTER_WINDOW(CERESInCMPlantDensitiesForm)

} // namespace zarn
