#include "cropmodel/windows/CeresWInInitialForm.h"
#include "base/paths.h"

#include "base/messages.h"
#include "base/sharedstate.h"
#include "base/textfiles.h"
#include "base/windows/windowregistry.h"
#include "cropmodel/weather.h"

namespace zarn {

CeresWInInitialForm::CeresWInInitialForm() {
    ui.setupUi(this);
}

void CeresWInInitialForm::load() {
    const QString database = referenceDatabase();
    const auto fill = [](QComboBox *list, QLineEdit *code,
                         const QList<cropmodel::NameAndCode> &rows) {
        for (const auto &row : rows)
            list->addItem(row.name);
        if (!rows.isEmpty()) {
            list->setCurrentIndex(int(rows.size()) - 1);
            code->setText(rows.last().code);
        }
    };
    guarded([&] {
        fill(ui.CeresWInInitialInstituteList, ui.CeresWInInitialInstCode,
             cropmodel::ReadInstituteCodes(database));
    });
    guarded([&] {
        fill(ui.CeresWInInitialSiteList, ui.CeresWInInitialSiteCode,
             cropmodel::ReadSiteCodes(database));
    });
}

void CeresWInInitialForm::on_CeresWInInitialOKButton_clicked() {
    close();
}

void CeresWInInitialForm::on_CeresWInInitialCancelButton_clicked() {
    close();
}

ZARN_REGISTER_WINDOW(CeresWInInitialForm)

} // namespace zarn
