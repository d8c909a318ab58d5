#pragma once
// Running a plan headless (zarn-batch): the seasons still to do handed out
// to workers in small chunks as they ask (dynamic balancing), their records
// gathered by one writer that stores them in batches, each in one
// transaction, and says on standard error how far it has come. A run killed
// at any point leaves whole seasons stored and an analysis marked
// unfinished, which `--resume` completes by running only the seasons not
// stored. The local pool of threads lives here; the MPI front end of
// zarn-batch uses the same dispenser, records and writer across ranks.

#include "processing/batchplan.h"
#include "processing/supplyrun.h"

#include <QElapsedTimer>
#include <QString>
#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <vector>

namespace zarn::processing {

// The kind of scratch folder a batch runs an outside model in
// ("zarn-batch-..." in the system's temporary directory).
inline const QString kBatchScratch = QStringLiteral("batch");

// Exit statuses of zarn-batch (docs/batch.md).
enum BatchExit {
    BatchDone = 0,         // every season run and stored
    BatchUsage = 2,        // the command line is wrong
    BatchPlanRefused = 3,  // the plan was refused; nothing ran
    BatchFailed = 4,       // the run failed (database, a worker or rank lost); whole seasons kept
    BatchInterrupted = 130 // stopped by Ctrl-C or a termination signal; resumable
};

// The seasons of a run still to do, handed out in chunks from many threads.
class SeasonDispenser {
public:
    explicit SeasonDispenser(std::vector<int> seasons, int workers);
    // The next chunk (empty when none is left); its size shrinks as the end
    // nears, so that workers finish together.
    std::vector<int> next();
    int total() const { return static_cast<int>(m_seasons.size()); }

private:
    std::mutex m_mutex;
    std::vector<int> m_seasons;
    std::size_t m_next = 0;
    int m_workers = 1;
};

// The stored side of a run: the analysis row, the seasons already stored,
// batches of new ones, the end.
class BatchStore {
public:
    // Opens the plan's database; with `resume` finds the unfinished analysis
    // of the same plan (none: a new one is begun).
    BatchStore(const BatchPlan &plan, const SeasonWork &work, bool resume);
    ~BatchStore();

    int analysisId() const { return m_id; }
    bool resumed() const { return m_resumed; }
    // The seasons not stored yet, in order.
    std::vector<int> seasonsToDo() const { return m_toDo; }
    int alreadyStored() const { return m_work.count() - static_cast<int>(m_toDo.size()); }

    // Keeps a season; stores the kept ones once there are a batch of them
    // or the oldest has waited two seconds.
    void add(SeasonRecord record);
    // Stores what is kept (one transaction).
    void flush();
    // Marks the analysis complete.
    void finish();

private:
    const BatchPlan &m_plan;
    const SeasonWork &m_work;
    db::Database *m_db = nullptr;
    int m_id = 0;
    bool m_resumed = false;
    std::vector<int> m_toDo;
    QList<SeasonRecord> m_pending;
    QElapsedTimer m_sinceFlush;
};

// Progress on standard error: seasons done of all, rate, time left; at most
// a few lines a second (a line each time when not on a terminal, every few
// seconds).
class BatchProgress {
public:
    BatchProgress(int total, int already, std::FILE *out = stderr);
    void update(int done, bool last = false);

private:
    int m_total, m_already;
    std::FILE *m_out;
    bool m_terminal;
    QElapsedTimer m_clock;
    qint64 m_lastShown = -1000000;
};

// Set from a signal handler: the run stops taking new seasons, stores those
// done and ends with BatchInterrupted.
std::atomic<bool> &BatchInterruptFlag();

// The work of one thread of a batch: chunks of seasons from `dispenser` until
// none is left or the batch is interrupted, each season run and its record
// handed to `take` (called on this thread). A season an interruption stopped
// part-way is not handed on: it runs again on resume.
void WorkSeasons(const SeasonWork &work, bool inProcess, SeasonDispenser &dispenser,
                 const std::function<void(SeasonRecord &&)> &take);
// Installs handlers of SIGINT and SIGTERM that set it.
void InstallBatchSignalHandlers();

// Writes the CSV of analysis `id` of the plan's database to `path`, row by
// row (the columns of the window's "Export CSV...").
void WriteSeasonCsv(const QString &databasePath, int id, const QString &path);

// A season's record as bytes and back, exactly (what ranks send each other).
QByteArray SeasonRecordBytes(const QList<SeasonRecord> &records);
QList<SeasonRecord> SeasonRecordsOfBytes(const QByteArray &bytes);

// Runs the seasons of `work` (PrepareBatchWork of `plan`) on `threads` local
// threads (0: every core). Returns the exit status; messages go to standard
// error.
int RunBatchLocally(const BatchPlan &plan, SeasonWork work, bool resume, int threads);

// The fields' seasons of a supply plan's run, kept in table
// SupplyRunSeason under the plan's digest while the run goes on, so that a
// run stopped or killed is resumed with only the seasons it lacks. The plan
// itself is stored whole at the end (StoreSupplyBatch), after which its kept
// seasons are removed.
class SupplySeasonStore {
public:
    // Opens the plan's database, creating the table when it lacks it. With
    // `resume` the seasons kept for the same plan are read back; without,
    // any kept before are dropped and the run starts whole.
    SupplySeasonStore(const BatchPlan &plan, const SeasonWork &work, bool resume);
    ~SupplySeasonStore();

    bool resumed() const { return m_resumed; }
    std::vector<int> seasonsToDo() const { return m_toDo; }
    int alreadyStored() const { return m_work.count() - static_cast<int>(m_toDo.size()); }
    // Those kept and those added, in their years and fields.
    const SupplySeasons &seasons() const { return m_seasons; }

    // Keeps a season; stores the kept ones once there are a batch of them
    // or the oldest has waited two seconds.
    void add(const SeasonRecord &record);
    // Stores what is kept (one transaction).
    void flush();
    // Removes the plan's kept seasons (its plan is stored).
    void finish();

private:
    const BatchPlan &m_plan;
    const SeasonWork &m_work;
    db::Database *m_db = nullptr;
    bool m_resumed = false;
    std::vector<int> m_toDo;
    SupplySeasons m_seasons;
    QList<SeasonRecord> m_pending;
    QElapsedTimer m_sinceFlush;
};

// Runs a supply plan (plan.supply; `work` its PrepareBatchWork) on `threads`
// local threads: every field's season of every year (with `resume` those
// the unfinished run of the same plan lacks), kept as they end, then each
// year scheduled and costed and stored as the window stores a plan (and
// its CSV written when the plan names one). A run stopped by a signal stores
// no plan; --resume completes it. Returns the exit status.
int RunSupplyBatchLocally(const BatchPlan &plan, SeasonWork work, bool resume, int threads);

// Runs the search of a supply plan (plan.searching; `work` its
// PrepareBatchWork) on `threads` local threads: every spacing's block of
// fields through the engine, every area scheduled and costed on its
// seasons, as the window's "Search" does. Writes the candidates, best
// first, to `out` and to the plan's CSV when it names one; the database is
// not written (the window stores no search either). A run stopped by a
// signal writes nothing. Returns the exit status.
int RunSupplySearchLocally(const BatchPlan &plan, const SeasonWork &work, int threads,
                           std::FILE *out = stdout);

// Schedules and costs every year of a supply plan's seasons (run by the
// local pool or gathered from the ranks of an MPI run), stores the plan in
// one transaction and writes its CSV when the plan names one.
int StoreSupplyBatch(const BatchPlan &plan, const SeasonWork &work, const SupplySeasons &seasons);

// Runs a calibration plan on `threads` local threads (0: the plan's workers,
// else every core), with progress on standard error, stores it in table
// Calibration and writes the coefficients before and after with their spread
// to `out`. Returns the exit status (BatchInterrupted when stopped: nothing is
// stored).
int RunCalibrationPlan(const CalibrationPlan &plan, int threads, std::FILE *out = stdout);

} // namespace zarn::processing
