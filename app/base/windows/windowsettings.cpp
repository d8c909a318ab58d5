#include "base/windows/windowsettings.h"

#include "base/settings.h"
#include "base/windows/reportexport.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QWidget>

namespace zarn {

namespace {

int g_restores = 0; // how often the defaults were restored in this session

QString placeKey(const QWidget *window) {
    return QStringLiteral("windows/%1/geometry").arg(window->objectName());
}

void press(QPushButton *button) {
    if (button && button->isEnabled() && button->isVisibleTo(button->window()))
        button->click();
}

class PlaceKeeper : public QObject {
public:
    explicit PlaceKeeper(QWidget *window)
        : QObject(window), m_window(window), m_restores(g_restores) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched != m_window)
            return false;
        if (event->type() == QEvent::Show && !m_placed) {
            m_placed = true;
            QScreen *screen =
                m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
            const QRect available = screen ? screen->availableGeometry() : QRect();
            const QRect saved = remembered(placeKey(m_window)).toRect();
            // The frame (title bar, borders) must fit too.
            const QSize frame = m_window->frameGeometry().size() - m_window->geometry().size();
            const QRect inner = available.adjusted(0, 0, -frame.width(), -frame.height());
            const QSize wanted = m_window->size().expandedTo(m_window->minimumSizeHint());
            m_window->setGeometry(FittedGeometry(saved, wanted, inner));
        } else if (event->type() == QEvent::Close && m_restores == g_restores) {
            remember(placeKey(m_window), m_window->geometry());
        }
        return false;
    }

private:
    QWidget *m_window;
    int m_restores;
    bool m_placed = false;
};

class KeyKeeper : public QObject {
public:
    KeyKeeper(QWidget *window, const WindowKeys &keys)
        : QObject(window), m_window(window), m_default(keys.defaultButton), m_cancel(keys.cancel) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched != m_window || event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (mods != Qt::NoModifier)
            return false;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m_default) {
            press(m_default);
            return true;
        }
        if (key->key() == Qt::Key_Escape && m_cancel) {
            press(m_cancel);
            return true;
        }
        return false;
    }

private:
    QWidget *m_window;
    QPointer<QPushButton> m_default;
    QPointer<QPushButton> m_cancel;
};

void shortcut(QWidget *window, QPushButton *button, const QKeySequence &keys) {
    if (!button)
        return;
    auto *sc = new QShortcut(keys, window);
    sc->setContext(Qt::WindowShortcut);
    QObject::connect(sc, &QShortcut::activated, button,
                     [button = QPointer<QPushButton>(button)] { press(button); });
    const QString name = keys.toString(QKeySequence::NativeText);
    button->setToolTip(button->toolTip().isEmpty()
                           ? QStringLiteral("%1 (%2)").arg(button->text().remove(u'&'), name)
                           : QStringLiteral("%1 (%2)").arg(button->toolTip(), name));
}

} // namespace

void rememberPlace(QWidget *window) {
    window->installEventFilter(new PlaceKeeper(window));
}

void addStandardKeys(QWidget *window, const WindowKeys &keys) {
    window->installEventFilter(new KeyKeeper(window, keys));
    if (keys.defaultButton)
        keys.defaultButton->setDefault(true);
    shortcut(window, keys.exportCsv, QKeySequence(Qt::CTRL | Qt::Key_E));
    shortcut(window, keys.saveChart, QKeySequence(Qt::CTRL | Qt::Key_S));
    shortcut(window, keys.pdfReport, QKeySequence(Qt::CTRL | Qt::Key_P));
    shortcut(window, keys.close, QKeySequence(Qt::CTRL | Qt::Key_W));
}

void restoreDefaults() {
    forgetRemembered();
    rememberCsvExportConvention(CsvConvention());
    ++g_restores;
}

QPushButton *pdfReportButtonOf(QWidget *window, const QString &stem) {
    return window->findChild<QPushButton *>(stem + QStringLiteral("PdfReportButton"));
}

QPushButton *exportExcelButtonOf(QWidget *window, const QString &stem) {
    return window->findChild<QPushButton *>(stem + QStringLiteral("ExportExcelButton"));
}

} // namespace zarn
