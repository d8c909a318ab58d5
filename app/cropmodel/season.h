#pragma once
// The daily outputs of a run through the season (OUT2.SG daily growth, OUT3.SG
// daily water balance, OUT4.SG daily nitrogen), observed field data read from
// a CSV file, and how well a run agrees with the observations.

#include <QDate>
#include <QString>
#include <QStringList>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <vector>

namespace zarn::cropmodel {

inline const QString kObservedErrorTitle = QStringLiteral("Observed Data");

// A day without days after planting (before planting).
inline constexpr int kNoDap = std::numeric_limits<int>::min();

struct SeasonPoint {
    QDate date;
    int dap = kNoDap;
    double value = 0;
};

// One numeric column of a daily output.
struct SeasonVariable {
    QString name; // the column header, "LAI", "SOILW"
    QString unit; // "mm", "g/m2", "" when it has none
    QString file; // "OUT3.SG"
    std::vector<SeasonPoint> points;

    // "SOILW (mm)", or the name alone without a unit.
    QString caption() const;
};

// The numeric columns of one daily output's lines: the header line starting
// with "DATE" (names), the line under it when it holds units, then the day
// rows ("15 MAR   75   -    0.0 ..."): date and day of year, days after
// planting ("-" before it) and one value per column. The year of each day is
// counted on from the "Simulation start" (else "Planting date") of the file's
// head. Columns that are not numbers on every row (STAGE) are left out; rows
// that do not fit are skipped.
std::vector<SeasonVariable> ReadDailyOutputLines(const QStringList &lines, const QString &file);

// Every numeric column of OUT2.SG, OUT3.SG and OUT4.SG in `dir` (a run folder
// or the crop-model directory), in file and column order; a column already
// read from an earlier file (WSTRESS, NSTRESS) is kept once. Missing or
// unreadable files, and files that are not regular or larger than 16 MB (a
// season's daily rows are far smaller), give no columns.
std::vector<SeasonVariable> ReadSeasonOutputs(const QString &dir);

// Observed data: one row per day, keyed by date or by days after planting.
struct ObservedData {
    QString file;
    QString readAs;     // "read as semicolon-separated with decimal commas"
    bool byDate = true; // first column "date", else "dap"
    QStringList variables;
    struct Row {
        QDate date;
        int dap = kNoDap;
        std::vector<double> values; // per variable; NaN where the cell is empty
    };
    std::vector<Row> rows;
};

// The largest observed-data file read: years of daily observations of many
// variables fit well within it.
inline constexpr qint64 kObservedLimit = qint64(64) << 20;

// How far a long reading has come: called now and then with the work done
// of the total; returning false stops the reading. Called on the reading's
// own thread.
using ReadProgress = std::function<bool(qint64 done, qint64 total)>;

// Reads an observed-data CSV file (RFC 4180, UTF-8, a header row; fields
// separated by commas, semicolons or tabs, numbers with a decimal point or,
// when not comma-separated, a decimal comma, told by DetectCsvConvention and
// said in `readAs`): the first
// column "date" (ISO dates) or "dap" (whole days after planting), then one
// column per variable named as in the outputs; empty cells are missing
// values. The file must be a regular file (a FIFO is not waited on) of at
// most kObservedLimit bytes; it is read in time linear in its size, telling
// `progress`, and may run off the window thread. A file that cannot be read,
// a bad header, a row with another number of fields, a bad date, day or
// number, or a day given on two rows (the statistics count each day once)
// throws UserError naming the file, line and column, as does a reading that
// `progress` stopped; nothing of the file is then returned.
ObservedData ReadObservedData(const QString &path, const ReadProgress &progress = {});

// Agreement of simulated with observed values over the days both have.
struct FitStatistics {
    int n = 0;
    double rmse = std::numeric_limits<double>::quiet_NaN();
    double nrmse = std::numeric_limits<double>::quiet_NaN();    // RMSE / mean observed, %
    double meanBias = std::numeric_limits<double>::quiet_NaN(); // mean of simulated - observed
    double d = std::numeric_limits<double>::quiet_NaN();        // Willmott's index of agreement
};

// The statistics of simulated `sim` (P) against observed column `variable`
// of `observed` (O), pairing days by date or days after planting as the file
// is keyed (in time linear in the days of both): RMSE = sqrt(sum (P-O)^2 / n), nRMSE = 100 RMSE /
// mean(O), mean bias = sum (P-O) / n, d = 1 - sum (P-O)^2 / sum (|P - mean(O)| + |O - mean(O)|)^2.
// With no day in common n is 0 and the rest NaN; nRMSE is NaN when mean(O) is 0, d is 1 when every
// P and O equal mean(O).
FitStatistics CompareWithObserved(const SeasonVariable &sim, const ObservedData &observed,
                                  const QString &variable);

// One plotted line: a variable of one run.
struct PlotSeries {
    QString run; // the run's label
    SeasonVariable variable;

    // "Run 3: LAI (m2/m2)"
    QString caption() const { return run + QStringLiteral(": ") + variable.caption(); }
};

// The plotted series as a table: columns "date", "dap", then one per series
// (its caption); one row per day that any series has, in day order; a series
// without that day leaves its cell empty. Numbers in plain form, dates ISO.
void SeasonTable(const std::vector<PlotSeries> &series, QStringList &header,
                 QList<QStringList> &rows);

} // namespace zarn::cropmodel
