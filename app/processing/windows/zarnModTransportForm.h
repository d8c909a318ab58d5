#pragma once
// The transport module: the transport methods, showing the default one.
#include "base/windows/zarnwindow.h"
#include "ui_zarnModTransportForm.h"

namespace zarn {

class zarnModTransportForm : public ZarnWindow {
    Q_OBJECT
public:
    zarnModTransportForm();
    void load() override;

private slots:
    void on_zarnModTransportOKButton_clicked();
    void on_zarnModTransportCancelButton_clicked();

private:
    Ui::zarnModTransportForm ui;
};

} // namespace zarn
