#include "cropmodel/windows/CeresInSGEXPForm.h"

#include "base/messages.h"
#include "base/notifier.h"
#include "base/sharedstate.h"
#include "base/windows/widgets3d.h"
#include "base/windows/windowregistry.h"
#include "cropmodel/experiments.h"

#include <utility>

namespace zarn {

namespace {
const QString kNoLineChosenText =
    QStringLiteral("Please choose an experiment in the list first; nothing was opened.");
// Lines shown when the window opens (more than a screenful), and added at a
// time after it.
constexpr int kFirstLines = 200;
constexpr int kPartLines = 1000;
} // namespace

CeresInSGEXPForm::CeresInSGEXPForm() {
    ui.setupUi(this);
    connect(&notifier(), &Notifier::experimentsChanged, this, &CeresInSGEXPForm::refresh);
}

void CeresInSGEXPForm::load() {
    const bool ok = guarded([&] {
        m_reading = std::make_unique<cropmodel::ExperimentListReader>(shared().gCeresPath);
        ui.CeresInSGEXPList->addItems(m_reading->next(kFirstLines));
    });
    if (ok && m_reading && !m_reading->atEnd()) {
        addMoreLater();
        return;
    }
    m_reading.reset();
    if (!m_pendingCode.isEmpty())
        showExperiment(std::exchange(m_pendingCode, QString()));
}

void CeresInSGEXPForm::addMoreLater() {
    // A posted call runs on a later turn of the event loop than the one that
    // posts it, so painting and the user's input come between the parts.
    QMetaObject::invokeMethod(this, &CeresInSGEXPForm::addMore, Qt::QueuedConnection);
}

void CeresInSGEXPForm::addMore() {
    if (!m_reading)
        return; // read again whole meanwhile
    const bool ok = guarded([&] { ui.CeresInSGEXPList->addItems(m_reading->next(kPartLines)); });
    if (ok && !m_reading->atEnd()) {
        addMoreLater();
        return;
    }
    m_reading.reset();
    if (!m_pendingCode.isEmpty())
        showExperiment(std::exchange(m_pendingCode, QString()));
}

void CeresInSGEXPForm::refresh(const QString &code) {
    m_reading.reset();
    m_pendingCode.clear();
    const QSignalBlocker block(ui.CeresInSGEXPList);
    ui.CeresInSGEXPList->clear();
    guarded(
        [&] { ui.CeresInSGEXPList->addItems(cropmodel::ReadExperimentList(shared().gCeresPath)); });
    for (int row = 0; row < ui.CeresInSGEXPList->count(); ++row)
        if (ui.CeresInSGEXPList->item(row)->text().left(8) == code)
            ui.CeresInSGEXPList->setCurrentRow(row);
    showExperiment(code);
}

void CeresInSGEXPForm::on_CeresInSGEXPList_currentRowChanged(int row) {
    if (row < 0)
        return;
    const QString code = ui.CeresInSGEXPList->item(row)->text().left(8);
    if (m_reading) {
        m_pendingCode = code; // shown once the whole list is read
        return;
    }
    showExperiment(code);
}

void CeresInSGEXPForm::showExperiment(const QString &code) {
    guarded([&] {
        const cropmodel::FoundExperiment found =
            cropmodel::ReadExperiment(shared().gCeresPath, code);
        const cropmodel::ExperimentRecord &r = found.record;
        ui.CeresInSGEXPFile1Panel->setText(r.file1());
        ui.CeresInSGEXPFile2Panel->setText(r.file2());
        Panel3D *files[] = {ui.CeresInSGEXPFile4Panel, ui.CeresInSGEXPFile5Panel,
                            ui.CeresInSGEXPFile6Panel, ui.CeresInSGEXPFile7Panel,
                            ui.CeresInSGEXPFile8Panel, ui.CeresInSGEXPFile9Panel};
        for (int n = 4; n <= 9; ++n)
            files[n - 4]->setText(r.file(n));
        ui.CeresInSGEXPFileAPanel->setText(r.fileA());
        ui.CeresInSGEXPFileBPanel->setText(r.fileB());
        Panel3D *outs[] = {ui.CeresInSGEXPOut1Panel, ui.CeresInSGEXPOut2Panel,
                           ui.CeresInSGEXPOut3Panel, ui.CeresInSGEXPOut4Panel,
                           ui.CeresInSGEXPOut5Panel, ui.CeresInSGEXPOut6Panel};
        for (int n = 1; n <= 6; ++n)
            outs[n - 1]->setText(r.out(n));
    });
}

void CeresInSGEXPForm::request(const QString &mode) {
    QListWidgetItem *chosen = ui.CeresInSGEXPList->currentItem();
    if (mode != QStringLiteral("Create") && !chosen) {
        showMessage(kNoLineChosenText, windowTitle(), MsgIcon::Exclamation);
        return;
    }
    shared().gExperimentRequest = mode + (chosen ? chosen->text() : QString());
    // A fresh amendment window for every request, so it loads with this one.
    WindowRegistry::close(QStringLiteral("CeresInSGEXPDispForm"));
    WindowRegistry::show(QStringLiteral("CeresInSGEXPDispForm"));
}

void CeresInSGEXPForm::on_CeresInSGEXPCreateButton_clicked() {
    request(QStringLiteral("Create"));
}

void CeresInSGEXPForm::on_CeresInSGEXPChangeButton_clicked() {
    request(QStringLiteral("Change"));
}

void CeresInSGEXPForm::on_CeresInSGEXPDeleteButton_clicked() {
    request(QStringLiteral("Delete"));
}

void CeresInSGEXPForm::on_CeresInSGEXPOKButton_clicked() {
    close();
}

void CeresInSGEXPForm::on_CeresInSGEXPCancelButton_clicked() {
    close();
}

ZARN_REGISTER_WINDOW(CeresInSGEXPForm)

} // namespace zarn
