#pragma once
// "Juice Extraction Module": a window without fields; "OK" and "Cancel" close it.
#include "base/windows/zarnwindow.h"
#include "ui_ResJuiceExtForm.h"

namespace zarn {

class ResJuiceExtForm : public ZarnWindow {
    Q_OBJECT
public:
    ResJuiceExtForm();

private slots:
    void on_ResJuiceExtOKButton_clicked() { close(); }
    void on_ResJuiceExtCancelButton_clicked() { close(); }

private:
    Ui::ResJuiceExtForm ui;
};

} // namespace zarn
