#pragma once
// The initial soil conditions window: the blocks of soilinit.tot, shown for
// choosing; nothing is written.
#include "base/windows/zarnwindow.h"
#include "ui_ceresinit.h"

namespace zarn {

class ceresinit : public ZarnWindow {
    Q_OBJECT
public:
    ceresinit();
    void load() override;

private slots:
    void on_ceresinitOKButton_clicked();
    void on_ceresinitCancelButton_clicked();

private:
    Ui::ceresinit ui;
};

} // namespace zarn
