#pragma once
// What the file system keeps of a file's content (its stamp), and results
// worked out from a file's content remembered between runs of the program
// under that stamp, so that a large file unchanged since the last run need
// not be read again.

#include <QByteArray>
#include <QString>

#include <optional>
#include <sys/types.h>
#include <time.h>

namespace zarn {

// Device, inode, size, modification and change time of a file. Any write to
// the file, or a replacement of it, changes at least one of them (the change
// time cannot be set back by any program).
struct FileStamp {
    bool valid = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{}, changed{};

    // Two stamps are equal only when both are valid and every part agrees.
    bool operator==(const FileStamp &o) const;
};

// The stamp of the file at `path`; not valid when it cannot be looked at.
FileStamp stampOf(const QString &path);

// The directory the remembered results are kept in: $ZARN_CACHE_DIR when set,
// else $XDG_CACHE_HOME/zarn, else ~/.cache/zarn.
QString memoDirectory();

// The result named `what` remembered for the file at `path`, when the file's
// stamp is still the one it was remembered under; nothing otherwise (never
// remembered, file changed, memo unreadable or damaged, memo not a regular
// file of its own: a link or a FIFO in its place is not read). A memo only
// saves work: a caller checks what it says against the file before it acts
// on it.
std::optional<QByteArray> recallFileMemo(const QString &path, const QString &what);

// Remembers `result` as the result named `what` for the file at `path`, whose
// content it was worked out from while the file had `stamp`. Nothing is kept
// when the file has changed since, or when it changed so recently that a
// further change within the file system's clock tick could leave the stamp
// as it is. The memo is replaced whole by a rename (a link in its place is
// replaced, not written through). A memo that cannot be written is passed
// over: it only saves time.
void rememberFileMemo(const QString &path, const QString &what, const FileStamp &stamp,
                      const QByteArray &result);

} // namespace zarn
