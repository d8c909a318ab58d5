#pragma once
// The storage module window; it has no data of its own yet.
#include "base/windows/zarnwindow.h"
#include "ui_zarnModStorageForm.h"

namespace zarn {

class zarnModStorageForm : public ZarnWindow {
    Q_OBJECT
public:
    zarnModStorageForm();

private slots:
    void on_zarnModStorageOKButton_clicked();
    void on_zarnModStorageCancelButton_clicked();

private:
    Ui::zarnModStorageForm ui;
};

} // namespace zarn
