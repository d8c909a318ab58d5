#pragma once
// "Model Setup": the process modules of the chain, one option button each.
#include "base/windows/zarnwindow.h"
#include "ui_ZARNProcessModulesButtonsForm.h"

namespace zarn {

class ZARNProcessModulesButtonsForm : public ZarnWindow {
    Q_OBJECT
public:
    ZARNProcessModulesButtonsForm();
    void load() override;

private slots:
    void on_APMExitButton_clicked();

private:
    Ui::ZARNProcessModulesButtonsForm ui;
};

} // namespace zarn
