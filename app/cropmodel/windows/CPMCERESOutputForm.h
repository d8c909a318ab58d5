#pragma once
// The output chooser: one option button per model output file, each opening
// its output window.
#include "base/windows/zarnwindow.h"
#include "ui_CPMCERESOutputForm.h"

namespace zarn {

class CPMCERESOutputForm : public ZarnWindow {
    Q_OBJECT
public:
    CPMCERESOutputForm();

private slots:
    void on_CPMCERESOutputExitButton_clicked();

private:
    Ui::CPMCERESOutputForm ui;
};

} // namespace zarn
