#pragma once
// The main working window "Tarnwick (ZARN)": every other window is reached from
// its three groups of option buttons and its menu bar.
#include "base/windows/zarnwindow.h"
#include "ui_ZARNMainProcessingMenuForm.h"

namespace zarn {

class ZARNMainProcessingMenuForm : public ZarnMainWindow {
    Q_OBJECT
public:
    ZARNMainProcessingMenuForm();
    void load() override;

private slots:
    void on_ZARNButton_clicked();
    void on_ResourcesButton_clicked();
    void on_CERESButton_clicked();
    void on_ExitButton_clicked();
    void on_mnuExit_triggered();
    void on_mnuRestoreDefaults_triggered();

private:
    Ui::ZARNMainProcessingMenuForm ui;
};

} // namespace zarn
