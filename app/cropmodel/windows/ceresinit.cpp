#include "cropmodel/windows/ceresinit.h"

#include "base/messages.h"
#include "base/sharedstate.h"
#include "base/windows/windowregistry.h"
#include "cropmodel/catalogues.h"

namespace zarn {

ceresinit::ceresinit() {
    ui.setupUi(this);
}

void ceresinit::load() {
    guarded([&] {
        ui.ceresinitList->addItems(cropmodel::ReadInitialSoilCatalogue(shared().gSystemPath));
        ui.ceresinitList->setCurrentIndex(ui.ceresinitList->count() - 1);
    });
}

void ceresinit::on_ceresinitOKButton_clicked() {
    close();
}

void ceresinit::on_ceresinitCancelButton_clicked() {
    close();
}

ZARN_REGISTER_WINDOW(ceresinit)

} // namespace zarn
