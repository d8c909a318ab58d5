#include "base/textfiles.h"

#include "base/messages.h"
#include "base/usererror.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <vector>

namespace zarn {

namespace {

// Windows-1252 bytes 0x80..0x9F. The five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control characters of
// the same value, so that they survive a read and a write.
constexpr char16_t kHighTable[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char encodeChar(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (int i = 0; i < 32; ++i)
        if (kHighTable[i] == c)
            return static_cast<char>(0x80 + i);
    return '?';
}

QString describe(const QString &action, const QString &path) {
    QString text = QStringLiteral("The file ") + printable(QDir::toNativeSeparators(path));
    if (!action.isEmpty())
        text += QStringLiteral(" (") + action + QStringLiteral(")");
    return text;
}

// A file reached through a symbolic link must stay in the directory it is
// named in: a link that leads elsewhere (or nowhere) is refused, so a name
// read from a file never reads or overwrites a file outside the program's
// directories.
void requireInsideDirectory(const QString &path, const QString &action) {
    const QFileInfo info(path);
    if (!info.isSymLink())
        return;
    const QString target = info.canonicalFilePath();
    const QString dir = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (target.isEmpty())
        fileError(describe(action, path) +
                  QStringLiteral(" is a link to %1, which does not exist.")
                      .arg(printable(QDir::toNativeSeparators(info.symLinkTarget()))));
    if (QFileInfo(target).absolutePath() != dir)
        fileError(describe(action, path) +
                  QStringLiteral(" is a link to %1, outside the directory %2; it is not used.")
                      .arg(printable(QDir::toNativeSeparators(target)),
                           printable(QDir::toNativeSeparators(dir))));
}

// Opens `path` into `f` for reading when it is a regular file: the open never
// waits (a FIFO or device put in a file's place is refused, not waited on) and,
// with `noLinks`, never follows a symbolic link. Returns why not, or nothing.
QString openRegular(QFile &f, const QString &path, bool noLinks) {
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (noLinks ? O_NOFOLLOW : 0);
    const int fd = ::open(QFile::encodeName(path).constData(), flags);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT)
            return QStringLiteral("does not exist.");
        if (error == ELOOP)
            return QStringLiteral("is a symbolic link; it is not followed.");
        return QStringLiteral("cannot be read: ") + QString::fromLocal8Bit(std::strerror(error));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return S_ISDIR(st.st_mode) ? QStringLiteral("is a directory, not a file.")
                                   : QStringLiteral("is not a regular file.");
    }
    // Reads of a regular file block as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return QStringLiteral("cannot be read: ") + f.errorString();
    }
    return QString();
}

// Opens the file at path for reading, after the checks every read makes.
void openForReading(QFile &f, const QString &path, const QString &action) {
    QFileInfo info(path);
    if (!info.exists())
        fileError(describe(action, path) + QStringLiteral(" does not exist."));
    if (info.isDir())
        fileError(describe(action, path) + QStringLiteral(" is a directory, not a file."));
    if (!info.isFile())
        fileError(describe(action, path) + QStringLiteral(" is not a regular file."));
    requireInsideDirectory(path, action);
    if (const QString why = openRegular(f, path, false); !why.isEmpty())
        fileError(describe(action, path) + u' ' + why);
}

QByteArray readBytes(const QString &path, const QString &action) {
    QFile f;
    openForReading(f, path, action);
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        fileError(describe(action, path) + QStringLiteral(" cannot be read: ") + f.errorString());
    return bytes;
}

} // namespace

QString writeFailure(const QFileDevice &f, int systemError) {
    QString why = f.errorString();
    if (why.isEmpty() || why == QLatin1String("Unknown error"))
        why = systemError != 0 ? QString::fromLocal8Bit(std::strerror(systemError)) : QString();
    if (systemError == ENOSPC || systemError == EFBIG || systemError == EDQUOT ||
        why == QString::fromLocal8Bit(std::strerror(ENOSPC)) ||
        why == QString::fromLocal8Bit(std::strerror(EFBIG)))
        return QStringLiteral("the disk is full or the file has reached its size limit (%1)")
            .arg(why);
    if (why.isEmpty())
        return QStringLiteral("the system gave no reason");
    return why;
}

namespace {

void writeBytes(const QString &path, const QByteArray &bytes, const QString &action) {
    const QFileInfo info(path);
    const QString dir = info.absolutePath();
    if (!QFileInfo(dir).isDir())
        fileError(describe(action, path) + QStringLiteral(" cannot be written: the directory ") +
                  QDir::toNativeSeparators(dir) + QStringLiteral(" does not exist."));
    if (info.exists() && !info.isFile())
        fileError(describe(action, path) +
                  QStringLiteral(" cannot be written: it is a directory or a device, not a file."));
    requireInsideDirectory(path, action);
    // QSaveFile writes a temporary file beside the target and renames it over
    // the target on commit. Every step is checked before the commit: a write
    // that fails part-way (disk full, file-size limit) can still leave commit()
    // willing to rename the short temporary file into place.
    QSaveFile f(path);
    f.setDirectWriteFallback(false);
    errno = 0;
    if (!f.open(QIODevice::WriteOnly))
        fileError(describe(action, path) + QStringLiteral(" cannot be written: ") +
                  writeFailure(f, errno));
    errno = 0;
    const bool written = f.write(bytes) == bytes.size() && f.flush() &&
                         f.error() == QFileDevice::NoError && f.size() == bytes.size();
    if (!written) {
        const QString why = writeFailure(f, errno);
        f.cancelWriting();
        fileError(describe(action, path) + QStringLiteral(" cannot be written: ") + why);
    }
    errno = 0;
    if (!f.commit())
        fileError(describe(action, path) + QStringLiteral(" cannot be written: ") +
                  writeFailure(f, errno));
}

} // namespace

void fileError(const QString &text) {
    throw UserError(kFileErrorTitle, text);
}

QString fromWindows1252(const QByteArray &bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *to = out.data();
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        *to++ = QChar(b >= 0x80 && b < 0xA0 ? kHighTable[b - 0x80] : char16_t(b));
    }
    return out;
}

QByteArray toWindows1252(const QString &text) {
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text)
        out += encodeChar(c.unicode());
    return out;
}

QString findFile(const QString &dir, const QString &name) {
    const QString exact = dir + name;
    if (QFileInfo::exists(exact))
        return exact;
    QDir d(dir);
    if (!d.exists())
        return exact;
    const QStringList entries = d.entryList(
        QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir + entry;
    return exact;
}

bool fileExists(const QString &dir, const QString &name) {
    return QFileInfo(findFile(dir, name)).isFile();
}

QStringList splitLines(const QByteArray &content) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = content.size();
    while (start < n) {
        qsizetype end = content.indexOf('\n', start);
        const bool last = end < 0;
        if (last)
            end = n;
        qsizetype stop = end;
        if (stop > start && content[stop - 1] == '\r')
            --stop;
        lines << fromWindows1252(content.mid(start, stop - start));
        start = last ? n : end + 1;
    }
    return lines;
}

QByteArray joinLines(const QStringList &lines) {
    QByteArray out;
    for (const QString &line : lines) {
        out += toWindows1252(line);
        out += "\r\n";
    }
    return out;
}

QByteArray readBytesAt(const QString &path, const QString &action) {
    return readBytes(path, action);
}

QByteArray readBoundedFile(const QString &path, qint64 limit, const QString &what,
                           const QString &title, bool noLinks) {
    const QString name = what + u' ' + printable(QDir::toNativeSeparators(path));
    QFile f;
    if (const QString why = openRegular(f, path, noLinks); !why.isEmpty())
        throw UserError(title, name + u' ' + why);
    if (f.size() > limit)
        throw UserError(title, QStringLiteral("%1 is %2 bytes long; such a file holds at most %3 "
                                              "bytes, so it is not read.")
                                   .arg(name)
                                   .arg(f.size())
                                   .arg(limit));
    // Read what the file holds, then on in blocks while it grows, at most one
    // byte past the limit: a file that grows beyond it while it is read is
    // refused too.
    QByteArray bytes = f.read(f.size());
    while (f.error() == QFileDevice::NoError && bytes.size() <= limit) {
        const QByteArray more = f.read(std::min<qint64>(limit + 1 - bytes.size(), 1 << 16));
        if (more.isEmpty())
            break;
        bytes += more;
    }
    if (f.error() != QFileDevice::NoError)
        throw UserError(title, name + QStringLiteral(" cannot be read: ") + f.errorString());
    if (bytes.size() > limit)
        throw UserError(
            title,
            QStringLiteral("%1 holds more than %2 bytes, so it is not read.").arg(name).arg(limit));
    return bytes;
}

bool openRegularFile(QFile &file, const QString &path, bool noLinks, QString *why) {
    const QString problem = openRegular(file, path, noLinks);
    if (why)
        *why = problem;
    return problem.isEmpty();
}

QStringList readLinesAt(const QString &path, const QString &action) {
    return splitLines(readBytes(path, action));
}

QStringList readLines(const QString &dir, const QString &name, const QString &action) {
    return readLinesAt(findFile(dir, name), action);
}

LineReader::LineReader(const QString &path, const QString &action)
    : m_path(path), m_action(action) {
    openForReading(m_file, path, action);
}

bool LineReader::fill() {
    if (m_atEnd)
        return false;
    // What is not yet taken moves to the front; a line longer than the
    // buffer makes it grow.
    constexpr qsizetype kBlock = qsizetype(128) << 10; // stays in the processor cache
    if (m_begin > 0) {
        std::memmove(m_buffer.data(), m_buffer.constData() + m_begin, size_t(m_end - m_begin));
        m_end -= m_begin;
        m_search -= m_begin;
        m_begin = 0;
    }
    if (m_buffer.size() - m_end < kBlock / 2)
        m_buffer.resize(std::max(kBlock, m_buffer.size() * 2));
    const qint64 got = m_file.read(m_buffer.data() + m_end, m_buffer.size() - m_end);
    if (got < 0)
        fileError(describe(m_action, m_path) + QStringLiteral(" cannot be read: ") +
                  m_file.errorString());
    if (got == 0) {
        m_atEnd = true;
        return false;
    }
    m_end += got;
    return true;
}

bool LineReader::next(QByteArrayView &line) {
    for (;;) {
        const char *data = m_buffer.constData();
        const void *nl = m_search < m_end
                             ? std::memchr(data + m_search, '\n', size_t(m_end - m_search))
                             : nullptr;
        if (nl) {
            const qsizetype end = static_cast<const char *>(nl) - data;
            const qsizetype stop = end > m_begin && data[end - 1] == '\r' ? end - 1 : end;
            line = QByteArrayView(data + m_begin, stop - m_begin);
            m_begin = m_search = end + 1;
            return true;
        }
        m_search = m_end;
        if (!fill()) {
            if (m_begin == m_end)
                return false;
            // A last line without an end.
            const qsizetype stop = m_buffer.constData()[m_end - 1] == '\r' ? m_end - 1 : m_end;
            line = QByteArrayView(m_buffer.constData() + m_begin, stop - m_begin);
            m_begin = m_search = m_end;
            return true;
        }
    }
}

namespace {

// The number of '\n' bytes in [p, p + n), sixteen bytes at a time.
qint64 countLineEnds(const char *p, qint64 n) {
    qint64 total = 0;
#ifdef __SSE2__
    const __m128i newline = _mm_set1_epi8('\n');
    while (n >= 16) {
        // Byte counters run at most 255 rounds before they are summed.
        __m128i counts = _mm_setzero_si128();
        const qint64 rounds = std::min<qint64>(n / 16, 255);
        for (qint64 r = 0; r < rounds; ++r, p += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(bytes, newline));
        }
        const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
        total += _mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums));
        n -= rounds * 16;
    }
#endif
    for (; n > 0; --n, ++p)
        total += *p == '\n';
    return total;
}

} // namespace

LineTail readLineTailAt(const QString &path, int count, const QString &action) {
    QFile f;
    openForReading(f, path, action);
    // One pass over the bytes counts the line ends and keeps where each of the
    // last `count` lines starts; nothing is decoded or kept but the tail.
    const int keep = std::max(1, count);
    // Ring of the starts of the last keep + 1 lines begun (the one after a
    // final line end begins no line).
    const qint64 ring = keep + 1;
    std::vector<qint64> starts(size_t(ring), 0);
    qint64 lineEnds = 0;
    qint64 offset = 0;
    char last = '\n';
    // Counts the line ends of a stretch of bytes; only the line starts near
    // the end of the file are wanted, so the last ones of each stretch are
    // found from its end.
    const auto scan = [&](const char *begin, qint64 got) {
        const char *end = begin + got;
        const qint64 ends = countLineEnds(begin, got);
        // Starts of the last min(ends, ring) lines begun in this stretch.
        const qint64 wanted = std::min(ends, ring);
        const char *p = end;
        for (qint64 k = 0; k < wanted; ++k) {
            p = static_cast<const char *>(memrchr(begin, '\n', size_t(p - begin)));
            const qint64 line = lineEnds + ends - k; // the line that starts after this end
            starts[size_t(line % ring)] = offset + (p + 1 - begin);
        }
        lineEnds += ends;
        last = end[-1];
        offset += got;
    };
    // Read in blocks, not mapped: a mapped file cut short by another
    // program while it is read would stop the program.
    const qint64 size = f.size();
    QByteArray buffer(qsizetype(128) << 10, Qt::Uninitialized); // stays in the processor cache
    while (offset < size) {
        const qint64 got = f.read(buffer.data(), buffer.size());
        if (got < 0)
            fileError(describe(action, path) + QStringLiteral(" cannot be read: ") +
                      f.errorString());
        if (got == 0)
            break;
        scan(buffer.constData(), got);
    }
    LineTail tail;
    tail.lineCount = lineEnds + (offset > 0 && last != '\n' ? 1 : 0);
    const qint64 first = std::max<qint64>(0, tail.lineCount - keep); // first line of the tail
    const qint64 from = first == 0 ? 0 : starts[size_t(first % ring)];
    if (!f.seek(from))
        fileError(describe(action, path) + QStringLiteral(" cannot be read: ") + f.errorString());
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        fileError(describe(action, path) + QStringLiteral(" cannot be read: ") + f.errorString());
    tail.lines = splitLines(bytes);
    return tail;
}

void writeBytesAt(const QString &path, const QByteArray &bytes, const QString &action) {
    writeBytes(path, bytes, action);
}

void writeLinesAt(const QString &path, const QStringList &lines, const QString &action) {
    writeBytes(path, joinLines(lines), action);
}

void writeLines(const QString &dir, const QString &name, const QStringList &lines,
                const QString &action) {
    writeLinesAt(findFile(dir, name), lines, action);
}

void appendLines(const QString &dir, const QString &name, const QStringList &lines,
                 const QString &action) {
    const QString path = findFile(dir, name);
    QByteArray bytes;
    if (QFileInfo::exists(path)) {
        bytes = readBytes(path, action);
        if (!bytes.isEmpty() && !bytes.endsWith('\n'))
            bytes += "\r\n";
    }
    bytes += joinLines(lines);
    writeBytes(path, bytes, action);
}

void removeFile(const QString &dir, const QString &name) {
    const QString path = findFile(dir, name);
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return;
    if (info.isDir() || !QFile::remove(path))
        fileError(QStringLiteral("The file ") + QDir::toNativeSeparators(path) +
                  QStringLiteral(" cannot be deleted."));
}

int deleteMatching(const QString &dir, const QString &pattern) {
    QDir d(dir);
    if (!d.exists())
        fileError(QStringLiteral("The directory ") + QDir::toNativeSeparators(dir) +
                  QStringLiteral(" does not exist (deleting ") + pattern + QStringLiteral(")."));
    const QRegularExpression rx = QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive);
    int count = 0;
    const QStringList entries = d.entryList(
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &entry : entries) {
        if (!rx.match(entry).hasMatch())
            continue;
        const QFileInfo info(dir + entry);
        if (info.isDir() && !info.isSymLink())
            fileError(QStringLiteral("The file ") +
                      printable(QDir::toNativeSeparators(dir + entry)) +
                      QStringLiteral(" cannot be deleted: it is a directory."));
        if (!QFile::remove(dir + entry))
            fileError(QStringLiteral("The file ") + QDir::toNativeSeparators(dir + entry) +
                      QStringLiteral(" cannot be deleted."));
        ++count;
    }
    return count;
}

int removeLeftoverTemporaries(const QString &dir) {
    // The temporary name is the target's name and six random characters of
    // [A-Za-z0-9]; a name of one kind of character only (".backup") is
    // not taken for one.
    static const QRegularExpression temporary(QStringLiteral("^(.+)\\.([A-Za-z0-9]{6})$"));
    const QDir d(dir);
    const QDateTime settled = QDateTime::currentDateTime().addSecs(-60);
    int removed = 0;
    for (const QFileInfo &info : d.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch m = temporary.match(info.fileName());
        if (!m.hasMatch() || info.isSymLink() || info.lastModified() > settled)
            continue;
        const QString random = m.captured(2);
        const int kinds = int(random.contains(QRegularExpression(QStringLiteral("[a-z]")))) +
                          int(random.contains(QRegularExpression(QStringLiteral("[A-Z]")))) +
                          int(random.contains(QRegularExpression(QStringLiteral("[0-9]"))));
        if (kinds < 2 || !QFileInfo(d.filePath(m.captured(1))).isFile())
            continue;
        if (QFile::remove(info.filePath()))
            ++removed;
    }
    return removed;
}

QString checkedPlainName(const QString &name, const QString &sourceFile, const QString &what) {
    const QString plain = name.trimmed();
    auto isSeparator = [](QChar c) { return c == u'/' || c == u'\\'; };
    const QStringList parts = QString(plain).replace(u'\\', u'/').split(u'/');
    QString problem;
    if (plain.isEmpty())
        problem = QStringLiteral("is empty");
    else if (plain.contains(QChar(0)))
        problem = QStringLiteral("contains a zero character");
    else if (isSeparator(plain.front()) || (plain.size() > 1 && plain[1] == u':'))
        problem = QStringLiteral("is a full path");
    else if (parts.contains(QStringLiteral("..")))
        problem = QStringLiteral("leads out of the crop-model directory (\"..\")");
    else if (parts.size() > 1)
        problem = QStringLiteral("names a file in another directory");
    else if (plain == u'.')
        problem = QStringLiteral("names the directory itself");
    else if (plain.contains(QStringLiteral("..")))
        problem = QStringLiteral("contains \"..\"");
    else if (plain.contains(u':'))
        problem = QStringLiteral("contains \":\"");
    if (!problem.isEmpty())
        fileError(
            QStringLiteral("The ") + what + QStringLiteral(" \"") + printable(plain) +
            QStringLiteral("\" read from ") + sourceFile + QStringLiteral(" ") + problem +
            QStringLiteral("; only a plain file name in the crop-model directory is accepted."));
    return plain;
}

void requireDirectory(const QString &dir, const QString &what) {
    if (!QFileInfo(dir).isDir())
        fileError(QStringLiteral("The ") + what + u' ' + printable(QDir::toNativeSeparators(dir)) +
                  QStringLiteral(" does not exist."));
}

QString column(const QString &line, int start, int width) {
    if (start < 1 || width <= 0 || start > line.size())
        return QString();
    return line.mid(start - 1, width);
}

} // namespace zarn
