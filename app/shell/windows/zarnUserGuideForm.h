#pragma once
// The user guide: guide.md of the program directory, shown as formatted text.
#include "base/windows/zarnwindow.h"
#include "ui_zarnUserGuideForm.h"

namespace zarn {

inline const QString kUserGuideFile = QStringLiteral("guide.md");

class zarnUserGuideForm : public ZarnWindow {
    Q_OBJECT
public:
    zarnUserGuideForm();
    void load() override;

private slots:
    void on_zarnUserGuideCloseButton_clicked();

private:
    Ui::zarnUserGuideForm ui;
};

} // namespace zarn
