#include "processing/batchrun.h"

#include "processing/supplyrun.h"

#include "base/csvfile.h"
#include "base/scratch.h"
#include "base/usererror.h"
#include "data/database.h"

#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <functional>
#include <thread>
#include <unistd.h>

namespace zarn::processing {

// ---- dispenser -----------------------------------------------------------------------

SeasonDispenser::SeasonDispenser(std::vector<int> seasons, int workers)
    : m_seasons(std::move(seasons)), m_workers(std::max(1, workers)) {}

std::vector<int> SeasonDispenser::next() {
    const std::lock_guard lock(m_mutex);
    const std::size_t left = m_seasons.size() - m_next;
    // A share of what is left, between 1 and 32 seasons: large chunks while
    // much is left (few hand-overs), single seasons at the end.
    const std::size_t size =
        std::clamp<std::size_t>(left / (4 * static_cast<std::size_t>(m_workers)), 1, 32);
    const std::size_t take = std::min(size, left);
    std::vector<int> chunk(m_seasons.begin() + static_cast<std::ptrdiff_t>(m_next),
                           m_seasons.begin() + static_cast<std::ptrdiff_t>(m_next + take));
    m_next += take;
    return chunk;
}

// ---- store ---------------------------------------------------------------------------

namespace {

QSqlQuery query(const db::Database &database, const QString &sql, const QVariantList &binds,
                const QString &what) {
    return db::runQuery(database, sql, binds,
                        QStringLiteral("%1 in %2 failed").arg(what, database.path()));
}

} // namespace

BatchStore::BatchStore(const BatchPlan &plan, const SeasonWork &work, bool resume)
    : m_plan(plan), m_work(work) {
    m_db = new db::Database(db::Database::open(plan.database));
    std::vector<char> stored(static_cast<std::size_t>(work.count()), 0);
    {
        db::Transaction transaction(*m_db);
        CreateSeasonalTables(*m_db);
        if (resume) {
            QSqlQuery q = query(*m_db,
                                QStringLiteral("SELECT \"AnalysisID\" FROM \"BatchRun\" WHERE "
                                               "\"PlanDigest\" = ? AND \"Complete\" = 0 ORDER BY "
                                               "\"AnalysisID\" DESC LIMIT 1"),
                                {QString::fromLatin1(plan.digest)},
                                QStringLiteral("Finding the analysis to resume"));
            if (q.next()) {
                m_id = q.value(0).toInt();
                m_resumed = true;
            }
        }
        if (m_resumed) {
            QHash<int, int> yearIndex;
            for (int i = 0; i < work.weather.years.size(); ++i)
                yearIndex.insert(work.weather.years[i], i);
            QSqlQuery q = query(*m_db,
                                QStringLiteral("SELECT \"TreatmentNumber\", \"Year\" FROM "
                                               "\"SeasonalRun\" WHERE \"AnalysisID\" = ?"),
                                {m_id}, QStringLiteral("Reading the stored seasons"));
            while (q.next()) {
                const int t = q.value(0).toInt();
                const auto y = yearIndex.constFind(q.value(1).toInt());
                if (t >= 0 && t < work.treatments.size() && y != yearIndex.constEnd())
                    stored[static_cast<std::size_t>(work.seasonOf(t, *y))] = 1;
            }
        } else {
            SeasonalAnalysis head;
            head.created = QDateTime::currentDateTime().toString(Qt::ISODate);
            head.experiment = work.setup.experiment.code();
            head.name = plan.name.isEmpty()
                            ? QStringLiteral("%1, %2").arg(work.setup.experiment.code().trimmed(),
                                                           work.weather.description)
                            : plan.name;
            head.weather = work.weather.description;
            head.seed = plan.seed;
            head.treatments = work.treatments;
            m_id = InsertSeasonalAnalysis(*m_db, head);
            query(
                *m_db,
                QStringLiteral("INSERT INTO \"BatchRun\" (\"AnalysisID\", \"PlanFile\", "
                               "\"PlanDigest\", \"Seasons\", \"Complete\") VALUES (?, ?, ?, ?, 0)"),
                {m_id, plan.file, QString::fromLatin1(plan.digest), work.count()},
                QStringLiteral("Storing the analysis"));
        }
        transaction.commit();
    }
    for (int i = 0; i < work.count(); ++i)
        if (!stored[static_cast<std::size_t>(i)])
            m_toDo.push_back(i);
}

BatchStore::~BatchStore() {
    if (m_db) {
        m_db->close();
        delete m_db;
    }
}

void BatchStore::add(SeasonRecord record) {
    if (m_pending.isEmpty())
        m_sinceFlush.start();
    m_pending << std::move(record);
    if (m_pending.size() >= m_plan.batchSize || m_sinceFlush.elapsed() >= 2000)
        flush();
}

void BatchStore::flush() {
    if (m_pending.isEmpty())
        return;
    db::Transaction transaction(*m_db);
    InsertSeasons(*m_db, m_id, m_work.treatments, m_pending);
    transaction.commit();
    m_pending.clear();
}

void BatchStore::finish() {
    flush();
    db::Transaction transaction(*m_db);
    query(*m_db,
          QStringLiteral("UPDATE \"BatchRun\" SET \"Complete\" = 1 WHERE \"AnalysisID\" = ?"),
          {m_id}, QStringLiteral("Marking the analysis complete"));
    transaction.commit();
}

// ---- a supply plan's seasons ----------------------------------------------------------

namespace {
const QString kSupplyRunSeasonTable = QStringLiteral("SupplyRunSeason");
} // namespace

SupplySeasonStore::SupplySeasonStore(const BatchPlan &plan, const SeasonWork &work, bool resume)
    : m_plan(plan), m_work(work), m_seasons(EmptySupplySeasons(work)) {
    m_db = new db::Database(db::Database::open(plan.database));
    const QString digest = QString::fromLatin1(plan.digest);
    std::vector<char> stored(static_cast<std::size_t>(work.count()), 0);
    db::Transaction transaction(*m_db);
    query(*m_db,
          QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (\"PlanDigest\" TEXT NOT NULL, "
                         "\"Field\" INTEGER NOT NULL, \"Year\" INTEGER NOT NULL, \"Simulated\" "
                         "INTEGER NOT NULL, \"Message\" TEXT, \"MaturityDay\" INTEGER, "
                         "\"DryYield\" REAL, \"IrrigationMm\" REAL, \"NitrogenKgPerHa\" REAL, "
                         "PRIMARY KEY (\"PlanDigest\", \"Field\", \"Year\"))")
              .arg(kSupplyRunSeasonTable),
          {}, QStringLiteral("Creating the table of a supply plan's seasons"));
    if (resume) {
        QHash<int, int> yearIndex;
        for (int i = 0; i < work.weather.years.size(); ++i)
            yearIndex.insert(work.weather.years[i], i);
        QSqlQuery q = query(*m_db,
                            QStringLiteral("SELECT \"Field\", \"Year\", \"Simulated\", "
                                           "\"Message\", \"MaturityDay\", \"DryYield\", "
                                           "\"IrrigationMm\", \"NitrogenKgPerHa\" FROM \"%1\" "
                                           "WHERE \"PlanDigest\" = ?")
                                .arg(kSupplyRunSeasonTable),
                            {digest}, QStringLiteral("Reading the kept seasons"));
        while (q.next()) {
            const int field = q.value(0).toInt();
            const auto y = yearIndex.constFind(q.value(1).toInt());
            if (field < 0 || field >= work.treatments.size() || y == yearIndex.constEnd())
                continue;
            FieldSeason &s = m_seasons.seasons[*y][field];
            s.simulated = q.value(2).toInt() != 0;
            s.message = q.value(3).toString();
            s.maturityDay = q.value(4).toInt();
            s.dryYield = q.value(5).toDouble();
            s.irrigationMm = q.value(6).toDouble();
            s.nitrogenKgPerHa = q.value(7).toDouble();
            stored[static_cast<std::size_t>(work.seasonOf(field, *y))] = 1;
            m_resumed = true;
        }
    } else {
        query(*m_db,
              QStringLiteral("DELETE FROM \"%1\" WHERE \"PlanDigest\" = ?")
                  .arg(kSupplyRunSeasonTable),
              {digest}, QStringLiteral("Dropping the seasons of an earlier run"));
    }
    transaction.commit();
    for (int i = 0; i < work.count(); ++i)
        if (!stored[static_cast<std::size_t>(i)])
            m_toDo.push_back(i);
}

SupplySeasonStore::~SupplySeasonStore() {
    m_db->close();
    delete m_db;
}

void SupplySeasonStore::add(const SeasonRecord &record) {
    KeepSupplySeason(m_seasons, record);
    if (m_pending.isEmpty())
        m_sinceFlush.start();
    m_pending << record;
    if (m_pending.size() >= m_plan.batchSize || m_sinceFlush.elapsed() >= 2000)
        flush();
}

void SupplySeasonStore::flush() {
    if (m_pending.isEmpty())
        return;
    db::Transaction transaction(*m_db);
    const QString digest = QString::fromLatin1(m_plan.digest);
    const QString sql =
        QStringLiteral("INSERT OR REPLACE INTO \"%1\" VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(kSupplyRunSeasonTable);
    for (const SeasonRecord &r : m_pending) {
        const FieldSeason s = FieldSeasonOf(r.outcome, r.year);
        query(*m_db, sql,
              {digest, r.treatment, r.year, s.simulated ? 1 : 0, s.message, s.maturityDay,
               s.dryYield, s.irrigationMm, s.nitrogenKgPerHa},
              QStringLiteral("Keeping a season of the supply plan"));
    }
    transaction.commit();
    m_pending.clear();
}

void SupplySeasonStore::finish() {
    db::Transaction transaction(*m_db);
    query(*m_db,
          QStringLiteral("DELETE FROM \"%1\" WHERE \"PlanDigest\" = ?").arg(kSupplyRunSeasonTable),
          {QString::fromLatin1(m_plan.digest)},
          QStringLiteral("Removing the kept seasons of the stored plan"));
    transaction.commit();
}

// ---- progress ------------------------------------------------------------------------

BatchProgress::BatchProgress(int total, int already, std::FILE *out)
    : m_total(total), m_already(already), m_out(out), m_terminal(::isatty(fileno(out)) != 0) {
    m_clock.start();
}

void BatchProgress::update(int done, bool last) {
    const qint64 now = m_clock.elapsed();
    if (!last && now - m_lastShown < (m_terminal ? 250 : 5000))
        return;
    m_lastShown = now;
    const int ranNow = done - m_already;
    const double seconds = std::max(1e-3, now / 1000.0);
    const double rate = ranNow / seconds;
    const int left = m_total - done;
    QString line = QStringLiteral("%1 of %2 seasons, %3 seasons/s")
                       .arg(done)
                       .arg(m_total)
                       .arg(QString::number(rate, 'f', rate < 10 ? 1 : 0));
    if (left > 0 && rate > 0) {
        const qint64 s = static_cast<qint64>(left / rate + 0.5);
        line += s >= 60 ? QStringLiteral(", %1 min %2 s left").arg(s / 60).arg(s % 60)
                        : QStringLiteral(", %1 s left").arg(s);
    }
    const QByteArray text = line.toUtf8();
    if (m_terminal)
        std::fprintf(m_out, "\r%s\033[K%s", text.constData(), last ? "\n" : "");
    else
        std::fprintf(m_out, "%s\n", text.constData());
    std::fflush(m_out);
}

// ---- signals -------------------------------------------------------------------------

void WorkSeasons(const SeasonWork &work, bool inProcess, SeasonDispenser &dispenser,
                 const std::function<void(SeasonRecord &&)> &take) {
    std::atomic<bool> &interrupted = BatchInterruptFlag();
    SeasonWorkspace workspace;
    for (;;) {
        const std::vector<int> chunk = interrupted ? std::vector<int>{} : dispenser.next();
        if (chunk.empty())
            return;
        for (int season : chunk) {
            SeasonRecord r = RunSeason(work, inProcess, season, workspace, &interrupted);
            if (interrupted && !r.outcome.simulated)
                continue; // stopped part-way: run again on resume
            take(std::move(r));
        }
    }
}

std::atomic<bool> &BatchInterruptFlag() {
    static std::atomic<bool> flag{false};
    return flag;
}

namespace {
extern "C" void onBatchSignal(int) {
    BatchInterruptFlag().store(true);
}
} // namespace

void InstallBatchSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = onBatchSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// ---- CSV -----------------------------------------------------------------------------

void WriteSeasonCsv(const QString &databasePath, int id, const QString &path) {
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        throw UserError(
            kBatchTitle,
            QStringLiteral("The CSV file %1 cannot be written: %2").arg(path, out.errorString()));
    const auto line = [](const QStringList &fields) {
        QString text;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i > 0)
                text += QLatin1Char(',');
            text += csvField(fields[i]);
        }
        text += QStringLiteral("\r\n");
        return text.toUtf8();
    };
    out.write(line(SeasonCsvHeader()));
    db::Database database = db::Database::open(databasePath);
    {
        // One season at a time through the window's own rows.
        SeasonalAnalysis one = LoadSeasonalAnalysisHead(database, id);
        QSqlQuery rows = QuerySeasons(database, id);
        while (rows.next()) {
            one.seasons = {SeasonRecordOfRow(rows)};
            for (const QStringList &row : SeasonCsvRows(one))
                out.write(line(row));
        }
    }
    database.close();
    if (!out.commit())
        throw UserError(
            kBatchTitle,
            QStringLiteral("The CSV file %1 cannot be written: %2").arg(path, out.errorString()));
}

// ---- the local pool ------------------------------------------------------------------

QByteArray SeasonRecordBytes(const QList<SeasonRecord> &records) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setFloatingPointPrecision(QDataStream::DoublePrecision);
    out << static_cast<qint32>(records.size());
    for (const SeasonRecord &r : records) {
        out << static_cast<qint32>(r.treatment) << static_cast<qint32>(r.year)
            << r.outcome.simulated << r.outcome.message << r.outcome.biomass
            << (r.outcome.maturity ? r.outcome.maturity->toJulianDay() : qint64(-1))
            << r.products.dryYield << r.products.ethanolLitres << r.products.electricityMWh
            << r.products.revenue << r.products.costs << r.products.balance
            << r.outcome.irrigationMm << r.outcome.nitrogenKgPerHa << r.products.fullCost
            << r.products.margin;
    }
    return bytes;
}

QList<SeasonRecord> SeasonRecordsOfBytes(const QByteArray &bytes) {
    QDataStream in(bytes);
    in.setFloatingPointPrecision(QDataStream::DoublePrecision);
    qint32 count = 0;
    in >> count;
    QList<SeasonRecord> records;
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        SeasonRecord r;
        qint32 treatment = 0, year = 0;
        qint64 maturity = -1;
        in >> treatment >> year >> r.outcome.simulated >> r.outcome.message >> r.outcome.biomass >>
            maturity >> r.products.dryYield >> r.products.ethanolLitres >>
            r.products.electricityMWh >> r.products.revenue >> r.products.costs >>
            r.products.balance >> r.outcome.irrigationMm >> r.outcome.nitrogenKgPerHa >>
            r.products.fullCost >> r.products.margin;
        r.treatment = treatment;
        r.year = year;
        if (maturity >= 0)
            r.outcome.maturity = QDate::fromJulianDay(maturity);
        records << r;
    }
    if (in.status() != QDataStream::Ok)
        throw UserError(kBatchTitle, QStringLiteral("A worker sent seasons that cannot be read."));
    return records;
}

namespace {

void say(const QString &text) {
    std::fprintf(stderr, "zarn-batch: %s\n", text.toUtf8().constData());
}

// An outside model's seasons run in a locked scratch root (those of batches
// killed before are removed first); false, said, when none can be made.
bool makeBatchScratch(SeasonWork &work, std::unique_ptr<ScratchFolder> &scratch) {
    RemoveScratchLeftovers(QDir::tempPath(), kBatchScratch);
    scratch = std::make_unique<ScratchFolder>(QDir::tempPath(), kBatchScratch);
    if (!scratch->isValid()) {
        say(QStringLiteral("no scratch directory can be made in %1: %2")
                .arg(QDir::tempPath(), scratch->errorString()));
        return false;
    }
    work.scratchRoot = scratch->path();
    return true;
}

// Runs the seasons `toDo` on `workers` threads of this process, handing
// every record to `keep` on this thread and telling `progress`. Returns the
// seasons done (`done` and those kept here); ends early when interrupted. A
// UserError of `keep` stops the threads and goes on to the caller.
int runSeasonsHere(const SeasonWork &work, bool inProcess, const std::vector<int> &toDo,
                   int workers, BatchProgress &progress, int done,
                   const std::function<void(SeasonRecord &&)> &keep) {
    SeasonDispenser dispenser(toDo, workers);
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<SeasonRecord> results;
    std::atomic<int> running{workers};
    std::vector<std::thread> pool;
    for (int i = 0; i < workers; ++i)
        pool.emplace_back([&] {
            WorkSeasons(work, inProcess, dispenser, [&](SeasonRecord &&r) {
                const std::lock_guard lock(mutex);
                results.push_back(std::move(r));
                ready.notify_one();
            });
            --running;
            ready.notify_one();
        });
    try {
        for (;;) {
            std::deque<SeasonRecord> taken;
            {
                std::unique_lock lock(mutex);
                ready.wait_for(lock, std::chrono::milliseconds(200),
                               [&] { return !results.empty() || running == 0; });
                taken.swap(results);
            }
            for (SeasonRecord &r : taken) {
                keep(std::move(r));
                ++done;
            }
            progress.update(done);
            if (running == 0) {
                const std::lock_guard lock(mutex);
                if (results.empty())
                    break;
            }
        }
    } catch (const UserError &) {
        BatchInterruptFlag() = true;
        for (std::thread &t : pool)
            t.join();
        throw;
    }
    for (std::thread &t : pool)
        t.join();
    return done;
}

} // namespace

int RunBatchLocally(const BatchPlan &plan, SeasonWork work, bool resume, int threads) {
    const bool inProcess = work.inProcess();
    std::unique_ptr<ScratchFolder> scratch;
    if (!inProcess && !makeBatchScratch(work, scratch))
        return BatchFailed;
    BatchStore store(plan, work, resume);
    const std::vector<int> toDo = store.seasonsToDo();
    const int workers =
        std::max(1, std::min<int>(threads > 0 ? threads : QThread::idealThreadCount(),
                                  std::max<int>(1, static_cast<int>(toDo.size()))));
    say(QStringLiteral("analysis %1%2: %3 seasons (%4 treatments x %5 years), %6 to run, %7 "
                       "worker%8, model %9")
            .arg(store.analysisId())
            .arg(store.resumed() ? QStringLiteral(" resumed") : QString())
            .arg(work.count())
            .arg(work.treatments.size())
            .arg(work.weather.years.size())
            .arg(toDo.size())
            .arg(workers)
            .arg(workers == 1 ? QString() : QStringLiteral("s"))
            .arg(inProcess ? QStringLiteral("in-process") : plan.modelProgram));

    std::atomic<bool> &interrupted = BatchInterruptFlag();
    BatchProgress progress(work.count(), store.alreadyStored());
    int done = store.alreadyStored();
    int status = BatchDone;
    try {
        done = runSeasonsHere(work, inProcess, toDo, workers, progress, done,
                              [&](SeasonRecord &&r) { store.add(std::move(r)); });
        store.flush();
        progress.update(done, true);
        if (interrupted) {
            say(QStringLiteral("stopped: %1 of %2 seasons stored; `zarn-batch run %3 --resume` "
                               "runs the rest")
                    .arg(done)
                    .arg(work.count())
                    .arg(plan.file));
            status = BatchInterrupted;
        } else {
            store.finish();
            if (!plan.csv.isEmpty())
                WriteSeasonCsv(plan.database, store.analysisId(), plan.csv);
            say(QStringLiteral("done: analysis %1 stored in %2")
                    .arg(store.analysisId())
                    .arg(plan.database));
        }
    } catch (const UserError &e) {
        say(e.text());
        return BatchFailed;
    }
    return status;
}

int RunSupplyBatchLocally(const BatchPlan &plan, SeasonWork work, bool resume, int threads) {
    const bool inProcess = work.inProcess();
    std::unique_ptr<ScratchFolder> scratch;
    if (!inProcess && !makeBatchScratch(work, scratch))
        return BatchFailed;
    SupplySeasonStore store(plan, work, resume);
    const std::vector<int> toDo = store.seasonsToDo();
    const int workers =
        std::max(1, std::min<int>(threads > 0 ? threads : QThread::idealThreadCount(),
                                  std::max<int>(1, static_cast<int>(toDo.size()))));
    say(QStringLiteral("supply plan%1: %2 fields x %3 years = %4 seasons, %5 to run, %6 worker%7")
            .arg(store.resumed() ? QStringLiteral(" resumed") : QString())
            .arg(plan.fields.size())
            .arg(work.weather.years.size())
            .arg(work.count())
            .arg(toDo.size())
            .arg(workers)
            .arg(workers == 1 ? QString() : QStringLiteral("s")));

    std::atomic<bool> &interrupted = BatchInterruptFlag();
    BatchProgress progress(work.count(), store.alreadyStored());
    int done = runSeasonsHere(work, inProcess, toDo, workers, progress, store.alreadyStored(),
                              [&](SeasonRecord &&r) { store.add(r); });
    store.flush();
    progress.update(done, true);
    if (interrupted) {
        say(QStringLiteral("stopped: %1 of %2 seasons kept, no plan stored; `zarn-batch run %3 "
                           "--resume` runs the rest")
                .arg(done)
                .arg(work.count())
                .arg(plan.file));
        return BatchInterrupted;
    }
    const int status = StoreSupplyBatch(plan, work, store.seasons());
    store.finish();
    return status;
}

int StoreSupplyBatch(const BatchPlan &plan, const SeasonWork &work, const SupplySeasons &seasons) {
    SupplyPlan stored;
    stored.created = QDateTime::currentDateTime().toString(Qt::ISODate);
    stored.weather = work.weather.description;
    stored.name = !plan.name.isEmpty() ? plan.name
                                       : QStringLiteral("%1 fields, days %2-%3, %4")
                                             .arg(plan.fields.size())
                                             .arg(plan.mill.firstDay)
                                             .arg(plan.mill.lastDay)
                                             .arg(stored.weather);
    stored.seed = plan.seed;
    stored.mill = plan.mill;
    stored.fields = plan.fields;
    stored.years = ScheduleSupplyPlan(plan.mill, plan.fields, work.chains, seasons);
    stored.id = SaveSupplyPlan(plan.database, stored);
    if (!plan.csv.isEmpty())
        writeCsv(plan.csv, SupplyCsvHeader(), SupplyCsvRows(stored, plan.idleLimit));
    std::fprintf(stderr, "zarn-batch: %s\n",
                 QStringLiteral("done: supply plan %1 stored in %2")
                     .arg(stored.id)
                     .arg(plan.database)
                     .toUtf8()
                     .constData());
    return BatchDone;
}

int RunSupplySearchLocally(const BatchPlan &plan, const SeasonWork &work, int threads,
                           std::FILE *out) {
    const SupplySearch &search = plan.search;
    std::fprintf(stderr, "zarn-batch: %s\n",
                 QStringLiteral("supply search: %1 areas x %2 spacings of %3 fields, %4 years "
                                "(%5 seasons)")
                     .arg(search.areas.size())
                     .arg(search.spacings.size())
                     .arg(search.count)
                     .arg(work.weather.years.size())
                     .arg(search.spacings.size() * search.count * work.weather.years.size())
                     .toUtf8()
                     .constData());
    std::atomic<bool> &interrupted = BatchInterruptFlag();
    const QList<SupplyCandidate> found =
        SearchSupplyPlans(plan.mill, search, work, BatchSupplyWeather(plan), plan.database,
                          BatchSharedState(plan), BatchFigures(plan), threads, &interrupted);
    if (interrupted) {
        std::fprintf(stderr, "zarn-batch: stopped: nothing written\n");
        return BatchInterrupted;
    }
    const QStringList header = SupplySearchCsvHeader(search.idleLimit);
    const QList<QStringList> rows = SupplySearchCsvRows(found);
    std::fprintf(out, "%s\n", header.join(QStringLiteral(" | ")).toUtf8().constData());
    for (const QStringList &row : rows)
        std::fprintf(out, "%s\n", row.join(QStringLiteral(" | ")).toUtf8().constData());
    std::fflush(out);
    if (!plan.csv.isEmpty())
        writeCsv(plan.csv, header, rows);
    return BatchDone;
}

} // namespace zarn::processing
