#pragma once
// The loading variables of the calculation: a window with its caption only.
#include "base/windows/zarnwindow.h"
#include "ui_zarnCalcLoadingVariablesForm.h"

namespace zarn {

class zarnCalcLoadingVariablesForm : public ZarnWindow {
    Q_OBJECT
public:
    zarnCalcLoadingVariablesForm();

private:
    Ui::zarnCalcLoadingVariablesForm ui;
};

} // namespace zarn
