#pragma once
// The biogas module window; it has no data of its own yet.
#include "base/windows/zarnwindow.h"
#include "ui_zarnModBioGasForm.h"

namespace zarn {

class zarnModBioGasForm : public ZarnWindow {
    Q_OBJECT
public:
    zarnModBioGasForm();

private slots:
    void on_zarnModBioGasOKButton_clicked();
    void on_zarnModBioGasCancelButton_clicked();

private:
    Ui::zarnModBioGasForm ui;
};

} // namespace zarn
