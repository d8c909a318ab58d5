#pragma once
// "System Default Form": opens the two default windows and saves the defaults.
#include "base/windows/zarnwindow.h"
#include "ui_ZarnDefaultForm.h"

namespace zarn {

class ZarnDefaultForm : public ZarnWindow {
    Q_OBJECT
public:
    ZarnDefaultForm();

private slots:
    void on_ZarnDefPart1Button_clicked();
    void on_ZarnDefPart2Button_clicked();
    void on_zarnDefmOKButton_clicked();
    void on_zarnDefMoreCancelButton_clicked();

private:
    Ui::ZarnDefaultForm ui;
};

} // namespace zarn
