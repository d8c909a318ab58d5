#pragma once
// The help window: one page of set-up notes.
#include "base/windows/zarnwindow.h"
#include "ui_zarnMainMenuHelpForm.h"

namespace zarn {

class zarnMainMenuHelpForm : public ZarnWindow {
    Q_OBJECT
public:
    zarnMainMenuHelpForm();

private slots:
    void on_zarnMainMenuHelpExitButton_clicked() { close(); }

private:
    Ui::zarnMainMenuHelpForm ui;
};

} // namespace zarn
