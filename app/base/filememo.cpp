#include "base/filememo.h"

#include "base/textfiles.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace zarn {

namespace {

// Marks a memo file and the layout of what follows.
constexpr quint32 kMemoMagic = 0x5a4d454d; // "ZMEM"
constexpr quint32 kMemoVersion = 1;
// A memo is larger than any result kept: anything bigger is not one.
constexpr qint64 kMemoLimit = qint64(1) << 20;
// A file changed less than this long ago is not remembered: the file
// system's clock moves in ticks, and a second change within the tick of the
// first could leave the stamp as it was.
constexpr qint64 kSettledNanoseconds = 2'000'000'000;

qint64 nanoseconds(const timespec &t) {
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The file that holds the result `what` of the file at `canonical`.
QString memoPath(const QString &canonical, const QString &what) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(canonical.toUtf8());
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(what.toUtf8());
    return memoDirectory() + QLatin1Char('/') + QString::fromLatin1(hash.result().toHex()) +
           QStringLiteral(".memo");
}

void writeStamp(QDataStream &out, const FileStamp &s) {
    out << quint64(s.device) << quint64(s.inode) << qint64(s.size) << qint64(s.modified.tv_sec)
        << qint64(s.modified.tv_nsec) << qint64(s.changed.tv_sec) << qint64(s.changed.tv_nsec);
}

FileStamp readStamp(QDataStream &in) {
    quint64 device = 0, inode = 0;
    qint64 size = 0, mSec = 0, mNsec = 0, cSec = 0, cNsec = 0;
    in >> device >> inode >> size >> mSec >> mNsec >> cSec >> cNsec;
    FileStamp s;
    s.valid = in.status() == QDataStream::Ok;
    s.device = dev_t(device);
    s.inode = ino_t(inode);
    s.size = off_t(size);
    s.modified = {time_t(mSec), long(mNsec)};
    s.changed = {time_t(cSec), long(cNsec)};
    return s;
}

} // namespace

bool FileStamp::operator==(const FileStamp &o) const {
    return valid && o.valid && device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
           changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
}

FileStamp stampOf(const QString &path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

QString memoDirectory() {
    if (const char *dir = std::getenv("ZARN_CACHE_DIR"); dir && *dir)
        return QFile::decodeName(dir);
    if (const char *xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
        return QFile::decodeName(xdg) + QStringLiteral("/zarn");
    return QDir::homePath() + QStringLiteral("/.cache/zarn");
}

std::optional<QByteArray> recallFileMemo(const QString &path, const QString &what) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return std::nullopt;
    const FileStamp now = stampOf(canonical);
    if (!now.valid)
        return std::nullopt;
    // A memo is read only from a regular file of its own: never through a
    // link, never waiting on a FIFO or device put in its place.
    QFile memo;
    if (!openRegularFile(memo, memoPath(canonical, what), true) || memo.size() > kMemoLimit)
        return std::nullopt;
    QDataStream in(&memo);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0, version = 0;
    QString storedPath, storedWhat;
    in >> magic >> version;
    if (in.status() != QDataStream::Ok || magic != kMemoMagic || version != kMemoVersion)
        return std::nullopt;
    in >> storedPath >> storedWhat;
    const FileStamp stored = readStamp(in);
    QByteArray result;
    in >> result;
    if (in.status() != QDataStream::Ok || !in.atEnd() || storedPath != canonical ||
        storedWhat != what || !(stored == now))
        return std::nullopt;
    return result;
}

void rememberFileMemo(const QString &path, const QString &what, const FileStamp &stamp,
                      const QByteArray &result) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty() || !stamp.valid || !(stampOf(canonical) == stamp))
        return;
    timespec clock{};
    if (::clock_gettime(CLOCK_REALTIME, &clock) != 0)
        return;
    const qint64 lastChange = std::max(nanoseconds(stamp.modified), nanoseconds(stamp.changed));
    if (nanoseconds(clock) - lastChange < kSettledNanoseconds)
        return;
    if (!QDir().mkpath(memoDirectory()))
        return;
    // The memo is written whole to a new file of its own and renamed over
    // the old one: a link in the memo's place is replaced, never written
    // through, and a reader finds the old memo or the new one.
    const QString target = memoPath(canonical, what);
    QTemporaryFile memo(target + QStringLiteral(".XXXXXX"));
    memo.setAutoRemove(true);
    if (!memo.open())
        return;
    QDataStream out(&memo);
    out.setVersion(QDataStream::Qt_6_0);
    out << kMemoMagic << kMemoVersion << canonical << what;
    writeStamp(out, stamp);
    out << result;
    if (out.status() != QDataStream::Ok || !memo.flush())
        return;
    if (::rename(QFile::encodeName(memo.fileName()).constData(),
                 QFile::encodeName(target).constData()) == 0)
        memo.setAutoRemove(false);
}

} // namespace zarn
