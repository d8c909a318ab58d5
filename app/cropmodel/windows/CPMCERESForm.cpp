#include "cropmodel/windows/CPMCERESForm.h"

#include "base/messages.h"
#include "base/notifier.h"
#include "base/paths.h"
#include "base/sharedstate.h"
#include "base/windows/routes.h"
#include "base/windows/widgets3d.h"
#include "base/windows/windowregistry.h"
#include "cropmodel/modelrun.h"
#include "cropmodel/runs.h"
#include "data/defaults.h"
#include <QDir>

namespace zarn {

namespace {

// Buttons that open another window.
const Route kRoutes[] = {
    {"CPMCERESModifyBtn", "CERESModifyForm"},
    {"CPMCERESOutputbtn", "CPMCERESOutputForm"},
    {"CPMCERESRunsBtn", "zarnRunsForm"},
};

// Keeps the run that just ended in the run history. A run that cannot be kept
// is said in a message of its own; the designed steps of the run go on.
void keepRun(const cropmodel::ModelRunReport &report) {
    guarded([&] {
        const QString ceres = shared().gCeresPath;
        const cropmodel::RunOutcome outcome = cropmodel::runOutcome(report, ceres);
        cropmodel::KeepRun(ceres, referenceDatabase(), outcome.failed, outcome.message);
    });
    emit notifier().runKept();
}

} // namespace

CPMCERESForm::CPMCERESForm() {
    ui.setupUi(this);
    connectRoutes(this, kRoutes);
    // After a run's result is confirmed, "Run Model" stays usable for further
    // runs; it only stops being the window's default button.
    connect(&notifier(), &Notifier::runResultConfirmed, this, [this] {
        ui.CERESRunBtn->setDefault(false);
        ui.CPMCERESExitButton->setFocus();
    });
}

void CPMCERESForm::load() {
    shared().gCeresRunCount = 0;
    ui.CPMCERESPartsFrame->setVisible(true);
    ui.CPMCERESExitButton->setFocus();
}

void CPMCERESForm::on_CERESRunBtn_clicked() {
    // This window may be closed while the model runs (events are processed
    // during the wait), so nothing below touches it.
    guarded([] {
        const cropmodel::ModelRunReport report = cropmodel::runCropModel(shared());
        // A model stopped by the user on leaving the program has no result to show.
        if (report.stopped)
            return;
        showMessage(cropmodel::kRunEndedText, QStringLiteral("Tarnwick (ZARN)"),
                    MsgIcon::Information, MsgButtons::Ok);
        QDir::setCurrent(cropmodel::withoutTrailingSlash(shared().gSystemPath));
        keepRun(report);
        // The run-result window reads this run's yield when it loads; one still
        // open from an earlier run is replaced, so every run is read.
        cropmodel::setPendingRunReport(report);
        WindowRegistry::close(QStringLiteral("CERESRunForm"));
        WindowRegistry::show(QStringLiteral("CERESRunForm"));
        cropmodel::takePendingRunReport();
    });
}

void CPMCERESForm::on_CPMCERESExitButton_clicked() {
    ui.CPMCERESPartsFrame->setVisible(false);
    close();
    emit notifier().cropModelHubClosed();
}

ZARN_REGISTER_WINDOW(CPMCERESForm)

} // namespace zarn
