#pragma once
// The experiment directory window: the experiments of SGEXP.DIR, the
// files of the chosen one, and the way to create, change or delete one.
#include "base/windows/zarnwindow.h"
#include "cropmodel/experiments.h"
#include "ui_CeresInSGEXPForm.h"

#include <memory>

namespace zarn {

class CeresInSGEXPForm : public ZarnWindow {
    Q_OBJECT
public:
    CeresInSGEXPForm();
    void load() override;

    // Reads the list again from SGEXP.DIR and selects the line of `code`
    // (filling the panels from it); called after an amendment was saved.
    void refresh(const QString &code);

private slots:
    void on_CeresInSGEXPList_currentRowChanged(int row);
    void on_CeresInSGEXPCreateButton_clicked();
    void on_CeresInSGEXPChangeButton_clicked();
    void on_CeresInSGEXPDeleteButton_clicked();
    void on_CeresInSGEXPOKButton_clicked();
    void on_CeresInSGEXPCancelButton_clicked();

private:
    void request(const QString &mode);
    void showExperiment(const QString &code);
    // Adds the next part of the list while the rest is still being read.
    void addMore();
    void addMoreLater();

    // The list still being read: the first lines are shown when the window
    // opens, the rest is added a part at a time from the event loop.
    std::unique_ptr<cropmodel::ExperimentListReader> m_reading;
    // The experiment to show in the panels once the list is complete (it is
    // the last one with its code, which only the whole file tells).
    QString m_pendingCode;

    Ui::CeresInSGEXPForm ui;
};

} // namespace zarn
