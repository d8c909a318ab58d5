#pragma once
// The crop-inputs module: the varieties, showing the default one's
// composition and water use.
#include "base/windows/zarnwindow.h"
#include "ui_zarnModCropForm.h"

namespace zarn {

class zarnModCropForm : public ZarnWindow {
    Q_OBJECT
public:
    zarnModCropForm();
    void load() override;

private slots:
    void on_zarnModCropOKButton_clicked();
    void on_zarnModCropCancelButton_clicked();

private:
    Ui::zarnModCropForm ui;
};

} // namespace zarn
