#pragma once
// The electricity variables of the calculation: a window with its caption only.
#include "base/windows/zarnwindow.h"
#include "ui_zarnCalcElectricityVariablesForm.h"

namespace zarn {

class zarnCalcElectricityVariablesForm : public ZarnWindow {
    Q_OBJECT
public:
    zarnCalcElectricityVariablesForm();

private:
    Ui::zarnCalcElectricityVariablesForm ui;
};

} // namespace zarn
