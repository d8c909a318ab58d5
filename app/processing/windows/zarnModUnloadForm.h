#pragma once
// The unloading module: the unloading methods, showing the default one.
#include "base/windows/zarnwindow.h"
#include "ui_zarnModUnloadForm.h"

namespace zarn {

class zarnModUnloadForm : public ZarnWindow {
    Q_OBJECT
public:
    zarnModUnloadForm();
    void load() override;

private slots:
    void on_zarnModUnloadOKButton_clicked();
    void on_zarnModUnloadCancelButton_clicked();

private:
    Ui::zarnModUnloadForm ui;
};

} // namespace zarn
