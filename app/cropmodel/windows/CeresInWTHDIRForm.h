#pragma once
// The weather-directory window, kept without behaviour: "OK" and "Cancel" close it.
#include "base/windows/zarnwindow.h"
#include "ui_CeresInWTHDIRForm.h"

namespace zarn {

class CeresInWTHDIRForm : public ZarnWindow {
    Q_OBJECT
public:
    CeresInWTHDIRForm();

private slots:
    void on_CeresInWTHDIROKButton_clicked();
    void on_CeresInWTHDIRCancelButton_clicked();

private:
    Ui::CeresInWTHDIRForm ui;
};

} // namespace zarn
