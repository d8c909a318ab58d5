#pragma once
// The crop-model modify window: opens the experiment directory, crop
// management, leaf data and weather windows.
#include "base/windows/zarnwindow.h"
#include "ui_CERESModifyForm.h"

namespace zarn {

class CERESModifyForm : public ZarnWindow {
    Q_OBJECT
public:
    CERESModifyForm();
    void load() override;

private slots:
    void on_CERESModifySGEXPButton_clicked();
    void on_CERESModifyCropManagementButton_clicked();
    void on_CERESModifyLeafDataButton_clicked();
    void on_CERESModifyWeatherButton_clicked();
    void on_CERESModifyOKButton_clicked();

private:
    Ui::CERESModifyForm ui;
};

} // namespace zarn
