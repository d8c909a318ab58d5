#include "base/windows/zarnwindow.h"

#include "base/windows/windowregistry.h"

#include <QCloseEvent>

namespace zarn {

namespace {
CloseGuard g_closeGuard = nullptr;

bool mayClose(const QWidget *closing) {
    return g_closeGuard == nullptr || g_closeGuard(closing);
}
} // namespace

void setCloseGuard(CloseGuard guard) {
    g_closeGuard = guard;
}

ZarnWindow::ZarnWindow(QWidget *parent) : QWidget(parent, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
}

void ZarnWindow::closeEvent(QCloseEvent *event) {
    if (!mayClose(this)) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
    if (event->isAccepted())
        WindowRegistry::forget(this);
}

ZarnMainWindow::ZarnMainWindow(QWidget *parent) : QMainWindow(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
}

void ZarnMainWindow::closeEvent(QCloseEvent *event) {
    if (!mayClose(this)) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        WindowRegistry::forget(this);
}

} // namespace zarn
