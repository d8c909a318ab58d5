#pragma once
// The fermentation module window; it has no data of its own yet.
#include "base/windows/zarnwindow.h"
#include "ui_zarnModFermentationForm.h"

namespace zarn {

class zarnModFermentationForm : public ZarnWindow {
    Q_OBJECT
public:
    zarnModFermentationForm();

private slots:
    void on_zarnModFermentationOKButton_clicked();
    void on_zarnModFermentationCancelButton_clicked();

private:
    Ui::zarnModFermentationForm ui;
};

} // namespace zarn
