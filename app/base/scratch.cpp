#include "base/scratch.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace zarn {

namespace {

const QString kLockName = QStringLiteral(".lock");

QString prefix(const QString &kind) {
    return QStringLiteral("zarn-") + kind + QLatin1Char('-');
}

int openLock(const QString &folder, bool create) {
    const int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT | O_EXCL : 0);
    return ::open(QFile::encodeName(folder + QLatin1Char('/') + kLockName).constData(), flags,
                  0600);
}

} // namespace

ScratchFolder::ScratchFolder(const QString &parent, const QString &kind) {
    QByteArray pattern =
        QFile::encodeName(parent + QLatin1Char('/') + prefix(kind) + QStringLiteral("XXXXXX"));
    if (!::mkdtemp(pattern.data())) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_path = QFile::decodeName(pattern);
    const int fd = openLock(m_path, true);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
        QDir(m_path).removeRecursively();
        m_path.clear();
        return;
    }
    m_lock = fd;
}

ScratchFolder::~ScratchFolder() {
    if (m_lock < 0)
        return;
    QDir(m_path).removeRecursively();
    ::close(m_lock);
}

int RemoveScratchLeftovers(const QString &parent, const QString &kind) {
    const QDir dir(parent);
    const QDateTime settled = QDateTime::currentDateTime().addSecs(-60);
    int removed = 0;
    for (const QFileInfo &info :
         dir.entryInfoList({prefix(kind) + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden)) {
        if (info.isSymLink())
            continue;
        const QString folder = info.absoluteFilePath();
        const int fd = openLock(folder, false);
        bool leftOver = false;
        if (fd >= 0) {
            // Taken at once: the program that made it no longer runs.
            leftOver = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            ::close(fd);
        } else {
            leftOver = errno == ENOENT && info.lastModified() < settled;
        }
        if (leftOver && QDir(folder).removeRecursively())
            ++removed;
    }
    return removed;
}

} // namespace zarn
