#pragma once
// "ZARN Gasifier Configuration": the ten gasifier slots.
#include "processing/windows/conversionunitswindow.h"
#include "ui_zarnModPEGasifierForm.h"

namespace zarn {

class zarnModPEGasifierForm : public ConversionUnitsWindow {
    Q_OBJECT
public:
    zarnModPEGasifierForm();

protected:
    void save() override;

private:
    Ui::zarnModPEGasifierForm ui;
};

} // namespace zarn
