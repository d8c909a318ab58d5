#pragma once
// What every benchmark of the program directory shares: each works on a copy
// of the built program directory, never on build/default/bundle itself.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace zarn::bench {

// Copies the directory tree `from` into `to` (made when missing); false when
// a file cannot be copied.
inline bool copyTree(const QString &from, const QString &to) {
    QDir().mkpath(to);
    for (const QFileInfo &fi : QDir(from).entryInfoList(QDir::NoDotAndDotDot | QDir::AllEntries)) {
        const QString target = to + "/" + fi.fileName();
        if (fi.isDir() ? !copyTree(fi.filePath(), target) : !QFile::copy(fi.filePath(), target))
            return false;
    }
    return true;
}

} // namespace zarn::bench
