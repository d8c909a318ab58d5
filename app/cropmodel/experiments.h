#pragma once
// The experiment directory SGEXP.DIR of the crop-model directory.
//
// A sequence of experiments of exactly three lines each, recognised by
// counting lines from the start of the file (1, 2, 3, 1, 2, 3, ...). Blank
// lines at the end of the file are not records. Line 1 starts with the
// experiment code: institute, site, year, experiment number. File 5 (line 2)
// names the initial-conditions file, File 1 (line 1) the weather file. The
// lines and columns are those of cropfiles/layouts.h (experiment), which the
// crop model reads the file by.

#include "cropmodel/filelayout.h"

#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

namespace zarn {
class LineReader;
}

namespace zarn::cropmodel {

inline const QString kExperimentFile = layoutText(cropfiles::experiment::kFile);
inline const QString kExperimentCopy = QStringLiteral("sgexp.dat");

// The three lines of one experiment record.
struct ExperimentRecord {
    QString line1;
    QString line2;
    QString line3;

    QString code() const;      // line 1, the experiment code
    QString title() const;     // line 1
    QString file1() const;     // weather file, line 1
    QString file2() const;     // line 1
    QString file(int n) const; // File 4 ... File 9 (n = 4..9): line 2
    QString fileA() const;     // line 3
    QString fileB() const;     // line 3
    QString out(int n) const;  // Out n, n = 1..6: line 3
};

// The list line that stands for an experiment: line-1 columns 1-8, a blank,
// line-1 columns 10-49.
QString ExperimentListLine(const QString &line1);

// The list lines of every experiment of SGEXP.DIR in `ceresDir`, in file
// order. A missing SGEXP.DIR gives an empty list; one that cannot be read
// throws UserError.
QStringList ReadExperimentList(const QString &ceresDir);

// The same list lines read a part at a time, for a window that shows the
// first lines at once and adds the rest while the user looks at them: the
// lines of the whole list, in order, whatever the parts. A missing SGEXP.DIR
// gives no lines; one that cannot be read throws UserError.
class ExperimentListReader {
public:
    explicit ExperimentListReader(const QString &ceresDir);
    ~ExperimentListReader();
    ExperimentListReader(const ExperimentListReader &) = delete;
    ExperimentListReader &operator=(const ExperimentListReader &) = delete;
    // Up to `count` further lines (fewer only at the end of the list).
    QStringList next(int count);
    bool atEnd() const { return m_atEnd && m_ready.isEmpty(); }

private:
    std::unique_ptr<LineReader> m_reader;
    qsizetype m_index = 0; // lines read
    QStringList m_ready;   // lines of records up to the last line that is not blank
    QStringList m_blank;   // lines of records after it (blank so far)
    bool m_atEnd = true;
};

// Every experiment of SGEXP.DIR; a last record with fewer than three lines is
// completed with empty lines.
std::vector<ExperimentRecord> ReadExperiments(const QString &ceresDir);

// The experiment whose line 1 starts with `code` (when several match, the
// last one). `found` tells whether there was one; otherwise the lines are empty.
struct FoundExperiment {
    bool found = false;
    ExperimentRecord record;
};
FoundExperiment ReadExperiment(const QString &ceresDir, const QString &code);

// The field texts of the experiment amendment window.
struct ExperimentFields {
    QString institute; // chosen institute name
    QString site;      // chosen site name
    QString year;      // "Year (yy)"
    QString number;    // "Experiment Number(99)"
    QString title;
    QString file1, file2;
    std::array<QString, 6> files; // File 4 ... File 9
    QString fileA, fileB;
    std::array<QString, 6> outs; // Out 1 ... Out 6
};

// The fields that are compared with their width, in window order.
enum class ExperimentField {
    Year,
    Number,
    Title,
    File1,
    File2,
    File4,
    File5,
    File6,
    File7,
    File8,
    File9,
    FileA,
    FileB,
    Out1,
    Out2,
    Out3,
    Out4,
    Out5,
    Out6,
};
inline constexpr int kExperimentFieldCount = 19;

struct ExperimentFit {
    ExperimentRecord record;                           // the three lines
    std::array<bool, kExperimentFieldCount> tooLong{}; // per ExperimentField
    bool error = false;                                // some field was too long
    QString instituteCode;
    QString siteCode;

    bool isTooLong(ExperimentField f) const { return tooLong[static_cast<int>(f)]; }
};

// Builds the three lines from the fields and the institute and site codes
// already looked up: year and number padded with "0" in front, every other
// field with blanks behind; a field longer than its width is cut to it and
// flagged. The caller writes nothing when `error` is set.
ExperimentFit FitExperimentFieldsWithCodes(const ExperimentFields &fields,
                                           const QString &instituteCode, const QString &siteCode);

// The same, with the codes looked up in Sorghum.mdb of `programDir`: the
// `Inst` (lower case) of the last Institutes row whose `Institute` equals the
// chosen name, else the first two characters of the chosen name unchanged;
// likewise `ShortSite` (lower case) from table Sites. A database that cannot be read throws
// UserError.
ExperimentFit FitExperimentFields(const QString &programDir, const ExperimentFields &fields);

// File `fileNumber` (1, or 4 to 9) of the last experiment of SGEXP.DIR in
// `ceresDir`, blanks around it dropped and checked to be a plain file name;
// `what` names it in messages ("weather file"). A missing SGEXP.DIR, no
// experiment, or a name checkedExperimentFileName refuses throws UserError.
QString LastExperimentFileName(const QString &ceresDir, int fileNumber, const QString &what);

// Starts reading the last experiment of SGEXP.DIR in `ceresDir` on a thread
// of its own, for a caller that asks for it soon (start-up reads the whole
// file to count its lines while the main menu is built). The next
// LastExperimentFileName() for that directory takes the record read, when
// SGEXP.DIR is still the file it was read from (same inode, size,
// modification and change time), instead of reading it again.
void ReadLastExperimentAhead(const QString &ceresDir);

// File `fileNumber` (1, or 4 to 9) of `record`, checked before it is read or
// rewritten: a plain file name (checkedPlainName) that names neither
// SGEXP.DIR, its working copy sgexp.dat, the crop-model program, nor a file
// that another field of the same experiment names (compared ignoring case, and
// through links by the file they lead to). Anything else throws UserError
// naming the value and the file it would reach.
QString checkedExperimentFileName(const QString &ceresDir, const ExperimentRecord &record,
                                  int fileNumber, const QString &what);

// The daily weather file of the weather-file viewer: File 1 (line 1 columns
// 51-62) of the last experiment of SGEXP.DIR in `ceresDir`, blanks around it
// dropped and checked to be a plain file name. A missing SGEXP.DIR, no
// experiment, an empty name or a name with a directory in it throws UserError.
QString WeatherFileName(const QString &ceresDir);

// Adds the three lines at the end of SGEXP.DIR (created when missing).
void AppendExperiment(const QString &ceresDir, const ExperimentRecord &record);

// Rewrites SGEXP.DIR with the experiment whose code equals columns 1-8 of
// record.line1 replaced by `record`. Every line is compared while searching
// (not only first lines of records); with no match the file is rewritten
// unchanged. The new content is written to sgexp.dat first, then put in place
// of SGEXP.DIR by a rename; sgexp.dat stays as a copy. A failure at any step
// leaves SGEXP.DIR as it was and throws UserError.
void ReplaceExperiment(const QString &ceresDir, const ExperimentRecord &record);

// Rewrites SGEXP.DIR without the experiment of `code`, as ReplaceExperiment.
void DeleteExperiment(const QString &ceresDir, const QString &code);

// The copy rule shared by replace and delete, over lines already read:
// `replacement` null deletes.
QStringList CopyExperimentLines(const QStringList &lines, const QString &code,
                                const ExperimentRecord *replacement);

} // namespace zarn::cropmodel
