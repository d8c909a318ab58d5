#include "data/windows/ResInstituteForm.h"

#include "base/messages.h"
#include "base/paths.h"
#include "base/sharedstate.h"
#include "base/windows/windowregistry.h"
#include "data/sites.h"
#include "data/windows/droplists.h"

namespace zarn {

namespace {
db::Database openDatabase() {
    return db::Database::open(referenceDatabase());
}
} // namespace

ResInstituteForm::ResInstituteForm() : m_names(new db::FieldListModel(this)) {
    ui.setupUi(this);
}

void ResInstituteForm::load() {
    guarded([&] {
        const db::Database db = openDatabase();
        openList();
        ui.ResInstituteList->setCurrentText(QStringLiteral(" "));
        if (m_names->firstRowOf(shared().gInstitute) >= 0) {
            ui.ResInstituteList->setCurrentText(shared().gInstitute);
            // Its code is shown too, so that "Save" keeps it.
            ui.ResInst->setText(db::InstituteCode(db, shared().gInstitute).value_or(QString()));
        } else if (m_names->rowCount() > 0) {
            const QString first = m_names->text(0);
            ui.ResInstituteList->setCurrentText(first);
            ui.ResInst->setText(db::InstituteCode(db, first).value_or(QString()));
        }
    });
}

void ResInstituteForm::on_ResInstituteList_currentTextChanged(const QString &text) {
    ui.ResInstituteName->setText(text);
}

void ResInstituteForm::on_ResInstituteList_activated(int) {
    showCode();
}

void ResInstituteForm::showCode() {
    guarded([&] {
        if (auto code = db::InstituteCode(openDatabase(), ui.ResInstituteList->currentText()))
            ui.ResInst->setText(*code);
    });
}

void ResInstituteForm::openList() {
    m_names->open(shared().gSystemPath + QStringLiteral("Sorghum.mdb"),
                  QStringLiteral("Institutes"), QStringLiteral("Institute"));
    showFieldList(ui.ResInstituteList, m_names);
}

void ResInstituteForm::rebuildList() {
    openList();
    const int count = m_names->rowCount();
    ui.ResInstituteList->setCurrentText(count == 0 ? QString() : m_names->text(count - 1));
}

void ResInstituteForm::on_ResInstituteCreate_clicked() {
    ui.ResInstituteName->setText(QStringLiteral(" "));
    ui.ResInst->setText(QStringLiteral(" "));
    ui.ResInstituteName->setFocus();
}

void ResInstituteForm::on_ResInstituteSave_clicked() {
    guarded([&] {
        db::SaveInstitute(openDatabase(), ui.ResInstituteName->text(), ui.ResInst->text());
        rebuildList();
    });
}

void ResInstituteForm::on_ResInstituteDelete_clicked() {
    guarded([&] {
        db::DeleteInstitute(openDatabase(), ui.ResInstituteName->text());
        rebuildList();
        ui.ResInstituteName->setText(QStringLiteral(" "));
        ui.ResInst->setText(QStringLiteral(" "));
    });
}

ZARN_REGISTER_WINDOW(ResInstituteForm)

} // namespace zarn
