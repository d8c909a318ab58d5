#include "base/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <cstdlib>

namespace zarn {

QString settingsFile() {
    if (const char *dir = std::getenv("ZARN_CONFIG_DIR"); dir && *dir)
        return QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("zarn.conf"));
    if (const char *dir = std::getenv("XDG_CONFIG_HOME"); dir && *dir)
        return QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("zarn/zarn.conf"));
    return QDir::home().filePath(QStringLiteral(".config/zarn/zarn.conf"));
}

QVariant remembered(const QString &key, const QVariant &fallback) {
    return QSettings(settingsFile(), QSettings::IniFormat).value(key, fallback);
}

void remember(const QString &key, const QVariant &value) {
    QSettings settings(settingsFile(), QSettings::IniFormat);
    settings.setValue(key, value);
}

void forgetRemembered() {
    QSettings settings(settingsFile(), QSettings::IniFormat);
    settings.clear();
}

QString InFolder(const QString &suggested, const QString &folder) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return suggested;
    const QString name = QFileInfo(suggested).fileName();
    return name.isEmpty() ? folder : QDir(folder).filePath(name);
}

QRect FittedGeometry(const QRect &saved, const QSize &size, const QRect &available) {
    if (available.isEmpty())
        return saved.isValid() ? saved : QRect(QPoint(0, 0), size);
    QRect r = saved.isValid() && !saved.isEmpty() ? saved : QRect(QPoint(0, 0), size);
    r.setWidth(std::min(r.width(), available.width()));
    r.setHeight(std::min(r.height(), available.height()));
    if (!saved.isValid() || saved.isEmpty())
        r.moveCenter(available.center());
    r.moveLeft(std::clamp(r.left(), available.left(), available.right() - r.width() + 1));
    r.moveTop(std::clamp(r.top(), available.top(), available.bottom() - r.height() + 1));
    return r;
}

} // namespace zarn
