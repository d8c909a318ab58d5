#pragma once
// The run history of the crop model.
//
// Every "Run Model" keeps a copy of the run in the folder "runs/" of the
// crop-model directory, one numbered folder per run ("runs/0007/"): the input
// files the last experiment of SGEXP.DIR names (with SGEXP.DIR, CROPMAN.sg8,
// genetics.sg9, sprofile.sg2 and the schedules that exist), OUT1.SG to OUT5.SG
// when the model wrote them, and RUN.TXT, the record of the run as
// "key=value" lines. The same record is a row of table ModelRuns of
// Sorghum.mdb, which the runs window lists.
//
// A failed run is kept too, marked failed with the model's message; it has no
// outputs to restore, and the folders of earlier runs stay as they were, so
// the last good run can always be put back with RestoreRunOutputs.
//
// A run folder is first filled under a hidden temporary name and renamed to
// its number when complete; the table row is added after that, and the folder
// is removed again when the row cannot be added. The copies are not forced to
// disk one by one (that would cost more than the model run); RUN.TXT records
// each copy's size, so a copy a crash cut short shows as damaged instead. A folder deleted or
// damaged by hand shows as missing (RunFolderState) and never stops the listing.

#include "base/usererror.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cmath>
#include <limits>
#include <vector>

namespace zarn::cropmodel {

inline const QString kRunsFolder = QStringLiteral("runs");
inline const QString kRunsTable = QStringLiteral("ModelRuns");
inline const QString kRunRecordFile = QStringLiteral("RUN.TXT");
inline const QString kRunsErrorTitle = QStringLiteral("Model Runs");

inline constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

// What OUT1.SG of a run says about its season. Values OUT1.SG does not hold
// stay NaN (numbers) or invalid (dates) or empty (texts).
struct RunSummary {
    QString experimentCode;    // "HCHF9601"
    QString experimentTitle;   // "Highfield spring sowing, auto irrigation"
    QString variety;           // "1 Amberstalk"
    QString irrigation;        // "3 Automatic"
    QString weatherFile;       // "HCHF0408.W96"
    QDate sowingDate;          // the planting date
    double biomass = kNoValue; // above-ground dry biomass at maturity, t/ha
    QDate floweringDate;
    QDate maturityDate;
    double seasonDays = kNoValue; // days from planting to physiological maturity
    double rain = kNoValue;       // mm, simulation start to maturity
    double irrigationMm = kNoValue;
    double waterUse = kNoValue; // soil evaporation + transpiration, mm
};

// Reads the season summary from the lines of OUT1.SG: the header lines
// ("Experiment", "Variety", "Irrigation", "Weather file", "Planting date", each
// a label, ":" and its value), the growth-stage rows (date, day of year,
// stage, biomass, LAI, days after planting; the year is counted on from the
// planting date) and the water balance by stage (the columns RAIN, IRRIG,
// EVAP and TRANSP summed over its rows). Lines it does not know are skipped;
// it never throws.
RunSummary ReadRunSummary(const QStringList &out1Lines);

// Runs without a summary read the inputs instead: the last experiment of
// SGEXP.DIR (code, title, weather file), CROPMAN.sg8 (planting day and year,
// irrigation option) and genetics.sg9 (variety). Unreadable inputs leave the
// fields empty.
RunSummary ReadRunInputs(const QString &ceresDir);

// One kept run: a row of ModelRuns.
struct RunRecord {
    int number = 0; // the folder number, 1, 2, ...
    QString label;  // the user's name for the run, empty until renamed
    QDateTime time; // when it ended (local time, whole seconds)
    RunSummary summary;
    bool failed = false;
    QString message; // the model's exit state and message ("ended normally", ...)

    // The label, or "Run <number>" while it has none.
    QString displayLabel() const;
};

// Whether the folder of a run is as it was kept.
enum class RunFolderState { Complete, Missing };

// The folder of run `number` in `ceresDir` ("<ceresDir>runs/0007/").
QString runFolder(const QString &ceresDir, int number);

// Complete when the folder holds a whole RUN.TXT (its last line
// "complete=yes") and every file it lists with the size it had when kept (so
// a copy cut short or emptied shows) and, for a run that did not fail,
// OUT1.SG to OUT5.SG; else Missing.
RunFolderState runFolderState(const QString &ceresDir, const RunRecord &run);

// Creates table ModelRuns in the database at `dbPath` when it has none (a
// database made before the run history). Throws UserError when the database
// cannot be opened or changed.
void ensureRunsTable(const QString &dbPath);

// Keeps the run that just ended: copies the inputs and outputs of `ceresDir`
// into the next numbered folder, writes its RUN.TXT and adds its row to
// ModelRuns of `dbPath` (created when missing). `failed` and `message` say how
// the model ended; an output that is no plausible season (CheckSeasonOutput)
// keeps the run as failed, with the reason. Returns the record kept. Throws
// UserError naming the run, leaving no folder and no row, when the copy or
// the row cannot be written, or when the run numbers are used up.
RunRecord KeepRun(const QString &ceresDir, const QString &dbPath, bool failed,
                  const QString &message, const QDateTime &time = QDateTime::currentDateTime());

// Every kept run, newest (highest number) first.
std::vector<RunRecord> ReadRuns(const QString &dbPath);

// The numbers of every kept run, newest first (no table: none).
std::vector<int> ReadRunNumbers(const QString &dbPath);

// At most `count` runs whose number is `fromNumber` or lower, newest first:
// one page of a long history.
std::vector<RunRecord> ReadRunPage(const QString &dbPath, int fromNumber, int count);

// The widths of the texts of a run: the label the user gives, and the texts
// read from the run's files at the widths those files hold them (experiment
// code and title as in SGEXP.DIR). Texts read from the table are shortened to
// these widths, so a damaged or foreign row never floods the runs window.
inline constexpr int kRunLabelWidth = 60;
inline constexpr int kRunCodeWidth = 8;
inline constexpr int kRunTitleWidth = 40;
inline constexpr int kRunTextWidth = 255; // variety, irrigation, weather file, message

// Gives run `number` the label `label` (blanks around it dropped). A label
// longer than kRunLabelWidth is refused (UserError naming the field and its
// width) and nothing changes.
void RenameRun(const QString &dbPath, int number, const QString &label);

// Removes the row of run `number` and its folder. Only what lies inside the
// runs folder is removed: a link in the place of the folder is removed as a
// link, never followed.
void DeleteRun(const QString &ceresDir, const QString &dbPath, int number);

// Copies OUT1.SG to OUT5.SG of the run's folder back into `ceresDir` as one
// set: every output is staged beside its place and forced to disk, a journal
// commits the set, and only then is each renamed into place, so that a
// failure or a kill leaves the old five or (completed by RecoverRunHistory)
// the new five, never a mixture. A failed run, or a folder that misses an
// output, holds a link, or whose copies are damaged (runFolderState), throws
// UserError naming the run before any file is changed.
void RestoreRunOutputs(const QString &ceresDir, const RunRecord &run);

// What RecoverRunHistory found and mended.
struct RunRecovery {
    int partsRemoved = 0;      // folders of runs whose keeping was cut short
    int adopted = 0;           // complete run folders given their missing row
    int deletesCompleted = 0;  // folders of deleted runs removed
    int deletesUndone = 0;     // folders put back: the delete had not reached the table
    int restoresCompleted = 0; // restores of outputs carried through
};

// At the start of the program: finds what a program ended mid-way (killed,
// power lost) left of the run history in `ceresDir` and mends it. A restore
// of outputs that had staged its whole set is carried through, one that had
// not leaves the old outputs and its staged files are removed; the temporary
// folder of a run being kept (by a program no longer running) is removed; a
// complete run folder without its row gets the row its RUN.TXT records; a
// run whose delete was cut short is removed, or put back when its row is
// still there. Never throws.
RunRecovery RecoverRunHistory(const QString &ceresDir, const QString &dbPath);

struct ModelRunReport;

// How a run ended, as it is kept: failed unless the model was started, ended
// with status 0 and left an OUT1.SG; the message says so, with the end of
// what the model wrote to standard error.
struct RunOutcome {
    bool failed = false;
    QString message;
};
RunOutcome runOutcome(const ModelRunReport &report, const QString &ceresDir);

// A row of the runs table as exported and shown: the column titles with their
// units, and the texts of one run (numbers in plain form, dates ISO).
// The label comes first, the run's number second, the state ("ok", "failed",
// "missing") fourth.
inline constexpr int kRunColumns = 18;
QStringList runColumnTitles();
// The title of a run as the runs window shows it, from what the run itself
// used (variety, irrigation, sowing date: "Amberstalk, rainfed, sown
// 1996-04-16"), not the experiment's free title, which may say otherwise; the
// experiment's title when the run says none of these.
QString runTitle(const RunSummary &summary);
QString runCellText(const RunRecord &run, int column, bool missing);
QStringList runRowTexts(const RunRecord &run, bool missing);

// The summary of the inputs of a run in a few lines (the tooltip of its bar).
QString runInputsText(const RunRecord &run);

} // namespace zarn::cropmodel
