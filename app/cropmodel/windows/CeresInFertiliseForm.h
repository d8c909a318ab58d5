#pragma once
// The fertilise window, kept without behaviour: "Exit" closes it.
#include "base/windows/zarnwindow.h"
#include "ui_CeresInFertiliseForm.h"

namespace zarn {

class CeresInFertiliseForm : public ZarnWindow {
    Q_OBJECT
public:
    CeresInFertiliseForm();

private slots:
    void on_CeresInFertiliseExitButton_clicked();

private:
    Ui::CeresInFertiliseForm ui;
};

} // namespace zarn
