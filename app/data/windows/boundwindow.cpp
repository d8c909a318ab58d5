#include "data/windows/boundwindow.h"

#include "base/windows/routes.h"

#include <QDebug>

namespace zarn {

BoundWindow::BoundWindow(const BoundWindowEntry &entry) : m_hasTable(entry.table != nullptr) {
    entry.layout(this);
    RecordBar *bar = nullptr;
    if (entry.recordBar) {
        bar = findChild<RecordBar *>(QString::fromLatin1(entry.recordBar));
        if (!bar)
            qCritical().noquote() << objectName() << "has no record bar named"
                                  << QString::fromLatin1(entry.recordBar);
    }
    if (m_hasTable)
        bind(QString::fromLatin1(entry.table), bar, entry.fields);
    for (const ButtonAction &b : entry.buttons)
        onActivated(this, b.control, [this, action = b.action] { run(action); });
}

void BoundWindow::load() {
    if (m_hasTable)
        BoundForm::load();
}

void BoundWindow::run(BoundAction action) {
    switch (action) {
    case BoundAction::NewRecord:
        newRecord();
        break;
    case BoundAction::SaveRecord:
        saveRecord();
        break;
    case BoundAction::DeleteRecord:
        deleteRecord();
        break;
    case BoundAction::OkSaving:
        okSaving();
        break;
    case BoundAction::Close:
        close();
        break;
    case BoundAction::Cancel:
        cancel();
        break;
    case BoundAction::ShowFirstField:
        showFirstField();
        break;
    }
}

} // namespace zarn
