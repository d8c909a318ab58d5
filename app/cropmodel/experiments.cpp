#include "cropmodel/experiments.h"

#include "base/filememo.h"
#include "base/messages.h"
#include "base/paths.h"
#include "base/textfiles.h"
#include "base/usererror.h"
#include "cropmodel/filelayout.h"
#include "cropmodel/modelrun.h"
#include "data/database.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <future>
#include <limits>
#include <mutex>
#include <optional>
#include <utility>

namespace zarn::cropmodel {

namespace {

const QString kReading = QStringLiteral("reading the experiment directory");
const QString kWriting = QStringLiteral("writing the experiment directory");

// The lines of SGEXP.DIR without the blank lines at its end, which are not
// records (an editor often leaves one).
QStringList experimentLines(const QString &ceresDir) {
    QStringList lines = readLines(ceresDir, kExperimentFile, kReading);
    while (!lines.isEmpty() && lines.back().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

// Pads `text` to `width` (zeros in front or blanks behind); a longer text is
// cut to its first `width` characters and flagged.
QString fit(const QString &text, int width, bool zeros, bool &tooLong) {
    tooLong = text.size() > width;
    if (tooLong)
        return text.left(width);
    return zeros ? text.rightJustified(width, u'0') : text.leftJustified(width, u' ');
}

namespace x = cropfiles::experiment;

bool codeMatches(const QString &line, const QString &code) {
    return !code.isEmpty() && line.left(x::kCodeWidth) == code.left(x::kCodeWidth);
}

// The code found by scanning a table for its last row whose `keyField`
// equals `name`; with no match the first two characters of the name.
QString lookUpCode(const db::Database &db, const QString &table, const QString &keyField,
                   const QString &codeField, const QString &name, bool lower) {
    QString code = name.left(2);
    db::Cursor c = db.openDynaset(table);
    for (c.moveFirst(); !c.eof(); c.moveNext())
        if (c.text(keyField) == name)
            code = lower ? c.text(codeField).toLower() : c.text(codeField);
    return code;
}

// The last experiment of an existing SGEXP.DIR, as ReadExperiments() would
// give it, read from the end of the file: records are counted from the first
// line, so the file's lines are counted, but only its last lines are decoded.
std::optional<ExperimentRecord> countLastExperiment(const QString &ceresDir, const QString &path) {
    constexpr int kTail = 64;
    const LineTail tail = readLineTailAt(path, kTail, kReading);
    QStringList lines = tail.lines;
    qint64 count = tail.lineCount;
    while (!lines.isEmpty() && lines.back().trimmed().isEmpty()) {
        lines.removeLast();
        --count;
    }
    if (count == 0)
        return std::nullopt;
    const qint64 first = (count - 1) / x::kRecordLines * x::kRecordLines; // the last record
    const qint64 tailStart = count - lines.size();
    if (first < tailStart) { // more blank lines at the end than the tail holds
        const std::vector<ExperimentRecord> records = ReadExperiments(ceresDir);
        return records.empty() ? std::nullopt : std::optional(records.back());
    }
    ExperimentRecord r;
    const auto line = [&](qint64 i) { return i < count ? lines[i - tailStart] : QString(); };
    r.line1 = line(first);
    r.line2 = line(first + 1);
    r.line3 = line(first + 2);
    return r;
}

// The name the last experiment of a SGEXP.DIR is remembered under between runs.
const QString kLastExperimentMemo = QStringLiteral("last experiment");

QByteArray encodeLastExperiment(const std::optional<ExperimentRecord> &record) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << record.has_value();
    if (record)
        out << record->line1 << record->line2 << record->line3;
    return bytes;
}

// The remembered last experiment; nothing when the memo does not decode.
std::optional<std::optional<ExperimentRecord>> decodeLastExperiment(const QByteArray &bytes) {
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    bool present = false;
    in >> present;
    ExperimentRecord r;
    if (present)
        in >> r.line1 >> r.line2 >> r.line3;
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return present ? std::optional(r) : std::nullopt;
}

// Whether `record` (nothing: no experiment) is what the end of SGEXP.DIR at
// `path` holds: its lines, without the empty ones a short last record lacks,
// are the last lines of the file before its blank ones. Only the end of the
// file is read, so a remembered last experiment is checked cheaply before
// anything is written from it.
bool endsTheFile(const QString &path, const std::optional<ExperimentRecord> &record) {
    constexpr qint64 kEnd = qint64(64) << 10;
    QFile f;
    if (!openRegularFile(f, path, false))
        return false;
    const qint64 size = f.size();
    const qint64 from = std::max<qint64>(0, size - kEnd);
    if (!f.seek(from))
        return false;
    QStringList lines = splitLines(f.read(kEnd));
    if (from > 0 && !lines.isEmpty())
        lines.removeFirst(); // may begin inside a line
    while (!lines.isEmpty() && lines.back().trimmed().isEmpty())
        lines.removeLast();
    if (!record)
        return from == 0 && lines.isEmpty();
    QStringList wanted = {record->line1, record->line2, record->line3};
    while (!wanted.isEmpty() && wanted.back().isEmpty())
        wanted.removeLast();
    return !wanted.isEmpty() && lines.size() >= wanted.size() &&
           lines.mid(lines.size() - wanted.size()) == wanted;
}

std::optional<ExperimentRecord> lastExperiment(const QString &ceresDir) {
    const QString path = findFile(ceresDir, kExperimentFile);
    // A large SGEXP.DIR unchanged since an earlier run is not counted again:
    // its last experiment was remembered under the file's stamp. What the
    // memo says is checked against the end of the file; a memo that does not
    // agree is ignored.
    if (const auto memo = recallFileMemo(path, kLastExperimentMemo))
        if (auto remembered = decodeLastExperiment(*memo);
            remembered && endsTheFile(path, *remembered))
            return *remembered;
    const FileStamp stamp = stampOf(path);
    std::optional<ExperimentRecord> last = countLastExperiment(ceresDir, path);
    rememberFileMemo(path, kLastExperimentMemo, stamp, encodeLastExperiment(last));
    return last;
}

// The last experiment read ahead on a thread of its own, with the stamp of
// SGEXP.DIR it was read from (unchanged while it was read).
struct ReadAhead {
    FileStamp stamp;
    std::optional<ExperimentRecord> record;
};
std::mutex g_readAheadMutex;
QString g_readAheadDir;
std::future<std::optional<ReadAhead>> g_readAhead;

// The record read ahead for ceresDir, when SGEXP.DIR is still the file it was
// read from; taken once. Nothing when there is none to take.
std::optional<std::optional<ExperimentRecord>> takeReadAhead(const QString &ceresDir) {
    std::future<std::optional<ReadAhead>> pending;
    {
        const std::lock_guard<std::mutex> lock(g_readAheadMutex);
        if (g_readAheadDir != ceresDir || !g_readAhead.valid())
            return std::nullopt;
        pending = std::move(g_readAhead);
        g_readAheadDir.clear();
    }
    const std::optional<ReadAhead> read = pending.get();
    if (!read || !(stampOf(findFile(ceresDir, kExperimentFile)) == read->stamp))
        return std::nullopt;
    return read->record;
}

// Whether a line reads as blank: nothing but white space once decoded.
bool isBlankLine(const char *begin, const char *end) {
    for (const char *p = begin; p < end; ++p) {
        const auto b = static_cast<unsigned char>(*p);
        if (b == ' ' || (b >= '\t' && b <= '\r'))
            continue;
        if (b < 0x80)
            return false;
        // Decoded, a byte above 127 may still be white space (0xA0).
        return fromWindows1252(QByteArray::fromRawData(begin, end - begin)).trimmed().isEmpty();
    }
    return true;
}

void rewriteThroughCopy(const QString &ceresDir, const QStringList &newLines) {
    // sgexp.dat takes the new content first; SGEXP.DIR is then replaced by a
    // rename of a copy of it, so at every moment SGEXP.DIR is whole.
    // A failure names SGEXP.DIR, the file the user saves; the working copy is
    // only the detail of where it failed.
    try {
        writeLines(ceresDir, kExperimentCopy, newLines, kWriting);
        writeLines(ceresDir, kExperimentFile, newLines, kWriting);
    } catch (const UserError &e) {
        fileError(QStringLiteral("The experiment directory %1 could not be saved; it is left as "
                                 "it was. %2")
                      .arg(printable(QDir::toNativeSeparators(findFile(ceresDir, kExperimentFile))),
                           e.text()));
    }
}

QStringList linesForRewrite(const QString &ceresDir) {
    requireDirectory(ceresDir);
    removeFile(ceresDir, kExperimentCopy);
    return readLines(ceresDir, kExperimentFile, kReading);
}

} // namespace

QString ExperimentRecord::code() const {
    return line1.left(x::kCodeWidth);
}
QString ExperimentRecord::title() const {
    return fieldText(line1, x::kLine1, x::Title);
}
QString ExperimentRecord::file1() const {
    return fieldText(line1, x::kLine1, x::File1);
}
QString ExperimentRecord::file2() const {
    return fieldText(line1, x::kLine1, x::File2);
}
QString ExperimentRecord::file(int n) const {
    return n >= 4 && n <= 9 ? fieldText(line2, x::kLine2, x::File4 + std::size_t(n - 4))
                            : QString();
}
QString ExperimentRecord::fileA() const {
    return fieldText(line3, x::kLine3, x::FileA);
}
QString ExperimentRecord::fileB() const {
    return fieldText(line3, x::kLine3, x::FileB);
}
QString ExperimentRecord::out(int n) const {
    return n >= 1 && n <= 6 ? fieldText(line3, x::kLine3, x::Out1 + std::size_t(n - 1)) : QString();
}

QString ExperimentListLine(const QString &line1) {
    return column(line1, x::kCodeStart, x::kCodeWidth) + u' ' +
           fieldText(line1, x::kLine1, x::Title);
}

std::vector<ExperimentRecord> ReadExperiments(const QString &ceresDir) {
    requireDirectory(ceresDir);
    std::vector<ExperimentRecord> records;
    if (!fileExists(ceresDir, kExperimentFile))
        return records;
    const QStringList lines = experimentLines(ceresDir);
    for (qsizetype i = 0; i < lines.size(); i += x::kRecordLines) {
        ExperimentRecord r;
        r.line1 = lines[i];
        r.line2 = i + 1 < lines.size() ? lines[i + 1] : QString();
        r.line3 = i + 2 < lines.size() ? lines[i + 2] : QString();
        records.push_back(r);
    }
    return records;
}

ExperimentListReader::ExperimentListReader(const QString &ceresDir) {
    requireDirectory(ceresDir);
    if (!fileExists(ceresDir, kExperimentFile))
        return;
    m_reader = std::make_unique<LineReader>(findFile(ceresDir, kExperimentFile), kReading);
    m_atEnd = false;
}

ExperimentListReader::~ExperimentListReader() = default;

QStringList ExperimentListReader::next(int count) {
    // The same lines as ExperimentListLine() of every record's line 1, made
    // from the bytes without decoding the lines a list shows nothing of: a
    // large directory lists in one pass over its lines, read in blocks, keeping
    // nothing but the list.
    // ExperimentListLine() in place: the code, a blank, the title, which
    // follows the code after one blank.
    static_assert(x::kCodeStart == 1 && cropfiles::start(x::kLine1, x::Title) == x::kCodeWidth + 2);
    constexpr qsizetype kTitleEnd = cropfiles::end(x::kLine1, x::Title);
    QByteArrayView line;
    while (!m_atEnd && m_ready.size() < count) {
        if (!m_reader->next(line)) {
            // Blank lines at the end are no records.
            m_atEnd = true;
            m_blank.clear();
            m_reader.reset();
            break;
        }
        if (m_index++ % x::kRecordLines == 0) {
            QString text = fromWindows1252(
                QByteArray::fromRawData(line.data(), std::min<qsizetype>(line.size(), kTitleEnd)));
            if (text.size() > x::kCodeWidth)
                text[x::kCodeWidth] = u' ';
            else
                text += u' ';
            m_blank << text;
        }
        if (!isBlankLine(line.data(), line.data() + line.size())) {
            m_ready += m_blank;
            m_blank.clear();
        }
    }
    if (m_ready.size() <= count)
        return std::exchange(m_ready, {});
    QStringList part = m_ready.mid(0, count);
    m_ready.remove(0, count);
    return part;
}

QStringList ReadExperimentList(const QString &ceresDir) {
    ExperimentListReader reader(ceresDir);
    QStringList list;
    while (!reader.atEnd())
        list += reader.next(1 << 16);
    return list;
}

FoundExperiment ReadExperiment(const QString &ceresDir, const QString &code) {
    FoundExperiment result;
    requireDirectory(ceresDir);
    if (!fileExists(ceresDir, kExperimentFile) || code.isEmpty())
        return result;
    // Decoded lines hold only what Windows-1252 can hold, so a code it cannot
    // hold matches no line; any other code is compared as bytes.
    const QString key = code.left(x::kCodeWidth);
    const QByteArray bytes = toWindows1252(key);
    if (fromWindows1252(bytes) != key)
        return result;
    // One pass over the lines: the last record whose line 1 starts with the
    // code, among the lines before the blank ones at the end.
    struct Match {
        qsizetype index = -1;
        QByteArray lines[x::kRecordLines];
    };
    Match lastMatch, match;
    qsizetype count = 0; // lines up to the last one that is not blank
    LineReader reader(findFile(ceresDir, kExperimentFile), kReading);
    QByteArrayView line;
    for (qsizetype index = 0; reader.next(line); ++index) {
        if (index % x::kRecordLines == 0 &&
            line.first(std::min<qsizetype>(line.size(), x::kCodeWidth)) == bytes)
            lastMatch = {index, {line.toByteArray()}};
        else if (lastMatch.index >= 0 && index - lastMatch.index < x::kRecordLines)
            lastMatch.lines[index - lastMatch.index] = line.toByteArray();
        if (!isBlankLine(line.data(), line.data() + line.size())) {
            count = index + 1;
            match = lastMatch;
        }
    }
    if (match.index < 0)
        return result;
    result.found = true;
    QString *const lines[] = {&result.record.line1, &result.record.line2, &result.record.line3};
    for (qsizetype k = 0; k < x::kRecordLines && match.index + k < count; ++k)
        *lines[k] = fromWindows1252(match.lines[k]);
    return result;
}

ExperimentFit FitExperimentFieldsWithCodes(const ExperimentFields &f, const QString &instituteCode,
                                           const QString &siteCode) {
    ExperimentFit out;
    out.instituteCode = instituteCode;
    out.siteCode = siteCode;
    auto field = [&out](ExperimentField which, const QString &text, int width, bool zeros) {
        bool tooLong = false;
        QString fitted = fit(text, width, zeros, tooLong);
        out.tooLong[static_cast<int>(which)] = tooLong;
        out.error = out.error || tooLong;
        return fitted;
    };
    using F = ExperimentField;
    const auto width = [](const auto &line, std::size_t i) { return line[i].width; };
    const QString year = field(F::Year, f.year, width(x::kLine1, x::Year), true);
    const QString number = field(F::Number, f.number, width(x::kLine1, x::Number), true);
    const QString title = field(F::Title, f.title, width(x::kLine1, x::Title), false);
    const QString file1 = field(F::File1, f.file1, width(x::kLine1, x::File1), false);
    const QString file2 = field(F::File2, f.file2, width(x::kLine1, x::File2), false);
    std::array<QString, x::kLine2.size()> files;
    static_assert(files.size() == std::tuple_size_v<decltype(f.files)>);
    for (std::size_t k = 0; k < files.size(); ++k)
        files[k] = field(static_cast<F>(static_cast<int>(F::File4) + int(k)), f.files[k],
                         width(x::kLine2, x::File4 + k), false);
    const QString fileA = field(F::FileA, f.fileA, width(x::kLine3, x::FileA), false);
    const QString fileB = field(F::FileB, f.fileB, width(x::kLine3, x::FileB), false);
    std::array<QString, x::kLine3.size()> line3{fileA, fileB};
    static_assert(x::kLine3.size() - x::Out1 == std::tuple_size_v<decltype(f.outs)>);
    for (std::size_t k = 0; k < f.outs.size(); ++k)
        line3[x::Out1 + k] = field(static_cast<F>(static_cast<int>(F::Out1) + int(k)), f.outs[k],
                                   width(x::kLine3, x::Out1 + k), false);

    out.record.line1 =
        composeLine(x::kLine1, {instituteCode, siteCode, year, number, title, file1, file2});
    out.record.line2 = composeLine(x::kLine2, files);
    out.record.line3 = composeLine(x::kLine3, line3);
    return out;
}

ExperimentFit FitExperimentFields(const QString &programDir, const ExperimentFields &fields) {
    const db::Database db = db::Database::open(referenceDatabase(programDir));
    const QString inst = lookUpCode(db, QStringLiteral("Institutes"), QStringLiteral("Institute"),
                                    QStringLiteral("Inst"), fields.institute, true);
    const QString site = lookUpCode(db, QStringLiteral("Sites"), QStringLiteral("Sites"),
                                    QStringLiteral("ShortSite"), fields.site, true);
    return FitExperimentFieldsWithCodes(fields, inst, site);
}

void ReadLastExperimentAhead(const QString &ceresDir) {
    auto read = [ceresDir]() -> std::optional<ReadAhead> {
        try {
            if (!fileExists(ceresDir, kExperimentFile))
                return std::nullopt;
            const QString path = findFile(ceresDir, kExperimentFile);
            ReadAhead ahead{stampOf(path), lastExperiment(ceresDir)};
            if (!(stampOf(path) == ahead.stamp))
                return std::nullopt; // changed while read: read it again when asked
            return ahead;
        } catch (...) {
            return std::nullopt; // the reader asked later says what is wrong
        }
    };
    const std::lock_guard<std::mutex> lock(g_readAheadMutex);
    g_readAheadDir = ceresDir;
    g_readAhead = std::async(std::launch::async, read);
}

QString LastExperimentFileName(const QString &ceresDir, int fileNumber, const QString &what) {
    requireDirectory(ceresDir);
    if (!fileExists(ceresDir, kExperimentFile))
        fileError(QStringLiteral("The experiment directory %1 does not exist, so no %2 is named.")
                      .arg(QDir::toNativeSeparators(ceresDir + kExperimentFile), what));
    const auto ahead = takeReadAhead(ceresDir);
    const std::optional<ExperimentRecord> found = ahead ? *ahead : lastExperiment(ceresDir);
    if (!found)
        fileError(QStringLiteral("The experiment directory %1 holds no experiment, so no %2 is "
                                 "named.")
                      .arg(QDir::toNativeSeparators(findFile(ceresDir, kExperimentFile)), what));
    const ExperimentRecord &last = *found;
    return checkedExperimentFileName(ceresDir, last, fileNumber, what);
}

QString checkedExperimentFileName(const QString &ceresDir, const ExperimentRecord &record,
                                  int fileNumber, const QString &what) {
    const QString described = QStringLiteral("%1 name (File %2)").arg(what).arg(fileNumber);
    const QString name = checkedPlainName(
        fileNumber == 1 ? record.file1() : record.file(fileNumber), kExperimentFile, described);

    // The files the name must not reach: the program's own files, and the
    // files this experiment names for another purpose.
    struct Other {
        QString name;
        QString role;
    };
    std::vector<Other> others{
        {kExperimentFile, QStringLiteral("the experiment directory")},
        {kExperimentCopy, QStringLiteral("the working copy of the experiment directory")},
        {kModelProgramName, QStringLiteral("the crop-model program")},
    };
    auto addField = [&](const QString &field, const QString &role) {
        if (!field.trimmed().isEmpty())
            others.push_back({field.trimmed(), role});
    };
    if (fileNumber != 1)
        addField(record.file1(), QStringLiteral("File 1 of the same experiment"));
    addField(record.file2(), QStringLiteral("File 2 of the same experiment"));
    for (int n = 4; n <= 9; ++n)
        if (n != fileNumber)
            addField(record.file(n), QStringLiteral("File %1 of the same experiment").arg(n));
    addField(record.fileA(), QStringLiteral("File A of the same experiment"));
    addField(record.fileB(), QStringLiteral("File B of the same experiment"));
    for (int n = 1; n <= 6; ++n)
        addField(record.out(n), QStringLiteral("Out %1 of the same experiment").arg(n));

    // Compared by name ignoring case, and through links by the file reached.
    const QString target = QFileInfo(findFile(ceresDir, name)).canonicalFilePath();
    for (const Other &other : others) {
        const QString otherTarget = QFileInfo(findFile(ceresDir, other.name)).canonicalFilePath();
        if (name.compare(other.name, Qt::CaseInsensitive) == 0 ||
            (!target.isEmpty() && target == otherTarget))
            fileError(QStringLiteral("The %1 \"%2\" read from %3 names %4 (%5); it is not used, "
                                     "so that file is not overwritten. Correct the experiment in "
                                     "%3.")
                          .arg(described, printable(name), kExperimentFile, other.role,
                               printable(other.name)));
    }
    return name;
}

QString WeatherFileName(const QString &ceresDir) {
    return LastExperimentFileName(ceresDir, 1, QStringLiteral("weather file"));
}

void AppendExperiment(const QString &ceresDir, const ExperimentRecord &record) {
    requireDirectory(ceresDir);
    const QStringList added{record.line1, record.line2, record.line3};
    if (fileExists(ceresDir, kExperimentFile)) {
        const QStringList lines = readLines(ceresDir, kExperimentFile, kReading);
        if (!lines.isEmpty() && lines.back().trimmed().isEmpty()) {
            // The new record goes after the last record, not after the blank
            // lines that end the file.
            writeLines(ceresDir, kExperimentFile, experimentLines(ceresDir) + added, kWriting);
            return;
        }
    }
    appendLines(ceresDir, kExperimentFile, added, kWriting);
}

QStringList CopyExperimentLines(const QStringList &lines, const QString &code,
                                const ExperimentRecord *replacement) {
    QStringList out;
    int state = 0;
    for (const QString &line : lines) {
        switch (state) {
        case 0:
            if (codeMatches(line, code)) {
                if (replacement)
                    out << replacement->line1;
                state = 1;
            } else {
                out << line;
            }
            break;
        case 1:
            if (replacement)
                out << replacement->line2;
            state = 2;
            break;
        case 2:
            if (replacement)
                out << replacement->line3;
            state = 3;
            break;
        default:
            out << line;
            break;
        }
    }
    // A match on one of the last two lines: the new record is still written whole.
    if (replacement && state == 1)
        out << replacement->line2;
    if (replacement && (state == 1 || state == 2))
        out << replacement->line3;
    return out;
}

void ReplaceExperiment(const QString &ceresDir, const ExperimentRecord &record) {
    const QStringList lines = linesForRewrite(ceresDir);
    rewriteThroughCopy(ceresDir, CopyExperimentLines(lines, record.code(), &record));
}

void DeleteExperiment(const QString &ceresDir, const QString &code) {
    const QStringList lines = linesForRewrite(ceresDir);
    rewriteThroughCopy(ceresDir, CopyExperimentLines(lines, code, nullptr));
}

} // namespace zarn::cropmodel
