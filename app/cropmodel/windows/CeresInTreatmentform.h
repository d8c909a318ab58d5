#pragma once
// The treatment window, kept without behaviour: "Exit" closes it.
#include "base/windows/zarnwindow.h"
#include "ui_CeresInTreatmentform.h"

namespace zarn {

class CeresInTreatmentform : public ZarnWindow {
    Q_OBJECT
public:
    CeresInTreatmentform();

private slots:
    void on_CeresInTreatmentExitButton_clicked();

private:
    Ui::CeresInTreatmentform ui;
};

} // namespace zarn
