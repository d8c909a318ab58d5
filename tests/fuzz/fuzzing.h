#pragma once
// What every fuzz target shares: a Qt core application (the SQL driver is a
// plug-in, loaded only with one), a private directory, and the input written
// there as a file under the name the reader looks for.
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace zarn::fuzz {

inline QTemporaryDir &scratch() {
    static QTemporaryDir dir;
    return dir;
}

// The directory, with a trailing "/".
inline QString dir() {
    return scratch().path() + QStringLiteral("/");
}

inline void startQt() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// Writes the input as dir() + name and returns its path.
inline QString put(const QString &name, const uint8_t *data, size_t size) {
    const QString path = dir() + name;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    return path;
}

inline QByteArray bytes(const uint8_t *data, size_t size) {
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

} // namespace zarn::fuzz
