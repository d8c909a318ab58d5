#pragma once
// The startup window. Its load step runs the startup sequence.
#include "base/windows/zarnwindow.h"
#include "ui_ZARNMainMenu.h"

namespace zarn {

class ZARNMainMenu : public ZarnWindow {
    Q_OBJECT
public:
    ZARNMainMenu();
    void load() override;

private slots:
    void on_ZARNMMWizardButton_clicked();
    void on_zarnMainMenuOKButton_clicked();
    void on_zarnMainMenuExitButton_clicked();

private:
    Ui::ZARNMainMenu ui;
};

} // namespace zarn
