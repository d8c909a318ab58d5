// zarn-batch across the ranks of an MPI run. Every rank reads and checks the
// plan and makes the same seasons (the weather is generated from the plan's
// seed); rank 0 alone opens the database. It hands out chunks of seasons to
// the ranks that ask (dynamic balancing: a rank asks again when its chunk is
// done), runs seasons on its own threads too, and stores every record it
// receives in batches inside transactions. A rank that dies ends the run
// (mpirun stops the others and names the rank); what was stored is whole
// seasons of an analysis marked unfinished, which --resume completes. A
// supply plan's seasons are handed out the same way; rank 0 keeps them (for
// --resume too) and alone schedules, costs and stores the plan once every
// season is in.
#include "batchmpi.h"

#include "base/scratch.h"
#include "base/usererror.h"
#include "processing/batchplan.h"
#include "processing/batchrun.h"
#include "processing/supplyrun.h"

#include <QDir>
#include <QThread>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mpi.h>
#include <thread>
#include <unistd.h>

using namespace zarn;
using namespace zarn::processing;

namespace {

constexpr int kWorkTag = 1;   // rank 0 -> rank: season numbers (none: stop)
constexpr int kResultTag = 2; // rank -> rank 0: records of the last chunk (first: none)

void say(const QString &text) {
    std::fprintf(stderr, "zarn-batch: %s\n", text.toUtf8().constData());
    std::fflush(stderr);
}

int environmentNumber(const char *name, int fallback) {
    const char *v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// Threads of one rank: those asked for, else the node's cores shared among
// the ranks on it.
int threadsPerRank(int asked) {
    if (asked > 0)
        return asked;
    const int local = std::max(1, environmentNumber("OMPI_COMM_WORLD_LOCAL_SIZE",
                                                    environmentNumber("SLURM_NTASKS_PER_NODE", 1)));
    return std::max(1, QThread::idealThreadCount() / local);
}

// Runs `seasons` on `threads` threads, in order of the list.
QList<SeasonRecord> runChunk(const SeasonWork &work, bool inProcess,
                             const std::vector<int> &seasons,
                             std::vector<SeasonWorkspace> &workspaces) {
    QList<SeasonRecord> records(static_cast<qsizetype>(seasons.size()));
    const int threads = static_cast<int>(workspaces.size());
    if (threads <= 1 || seasons.size() <= 1) {
        for (std::size_t i = 0; i < seasons.size(); ++i)
            records[static_cast<qsizetype>(i)] =
                RunSeason(work, inProcess, seasons[i], workspaces[0], &BatchInterruptFlag());
        return records;
    }
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            for (std::size_t i = next++; i < seasons.size(); i = next++)
                records[static_cast<qsizetype>(i)] =
                    RunSeason(work, inProcess, seasons[i], workspaces[static_cast<std::size_t>(t)],
                              &BatchInterruptFlag());
        });
    for (std::thread &t : pool)
        t.join();
    return records;
}

void sendSeasons(const std::vector<int> &chunk, int rank) {
    MPI_Send(chunk.data(), static_cast<int>(chunk.size()), MPI_INT, rank, kWorkTag, MPI_COMM_WORLD);
}

int worker(const SeasonWork &work, bool inProcess, int threads) {
    std::vector<SeasonWorkspace> workspaces(static_cast<std::size_t>(threads));
    QByteArray result = SeasonRecordBytes({});
    for (;;) {
        MPI_Send(result.constData(), static_cast<int>(result.size()), MPI_BYTE, 0, kResultTag,
                 MPI_COMM_WORLD);
        MPI_Status status;
        MPI_Probe(0, kWorkTag, MPI_COMM_WORLD, &status);
        int count = 0;
        MPI_Get_count(&status, MPI_INT, &count);
        std::vector<int> chunk(static_cast<std::size_t>(count));
        MPI_Recv(chunk.data(), count, MPI_INT, 0, kWorkTag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
        if (chunk.empty())
            return BatchDone;
        QList<SeasonRecord> records = runChunk(work, inProcess, chunk, workspaces);
        if (BatchInterruptFlag())
            records.removeIf([](const SeasonRecord &r) { return !r.outcome.simulated; });
        result = SeasonRecordBytes(records);
    }
}

// Runs the seasons `toDo` over the other ranks (a chunk to each rank that
// asks) and rank 0's own threads, handing every record that comes back to
// `keep` on this thread and telling `progress`. Returns the seasons done
// (`done` and those kept here); ends early when interrupted. A UserError of
// `keep` stops the threads and goes on to the caller.
int spreadSeasons(const SeasonWork &work, bool inProcess, const std::vector<int> &toDo, int threads,
                  int ranks, BatchProgress &progress, int done,
                  const std::function<void(SeasonRecord &&)> &keep) {
    SeasonDispenser dispenser(toDo, ranks * threads);
    std::atomic<bool> &interrupted = BatchInterruptFlag();
    std::mutex mutex;
    std::deque<SeasonRecord> local;
    std::atomic<int> localRunning{threads};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            WorkSeasons(work, inProcess, dispenser, [&](SeasonRecord &&r) {
                const std::lock_guard lock(mutex);
                local.push_back(std::move(r));
            });
            --localRunning;
        });
    const auto take = [&](SeasonRecord &&r) {
        keep(std::move(r));
        ++done;
    };
    int workersLeft = ranks - 1;
    try {
        while ((workersLeft > 0 || localRunning > 0 || !local.empty()) && !interrupted) {
            int flag = 0;
            MPI_Status status;
            MPI_Iprobe(MPI_ANY_SOURCE, kResultTag, MPI_COMM_WORLD, &flag, &status);
            if (flag) {
                int count = 0;
                MPI_Get_count(&status, MPI_BYTE, &count);
                QByteArray bytes(count, Qt::Uninitialized);
                MPI_Recv(bytes.data(), count, MPI_BYTE, status.MPI_SOURCE, kResultTag,
                         MPI_COMM_WORLD, MPI_STATUS_IGNORE);
                for (SeasonRecord &r : SeasonRecordsOfBytes(bytes))
                    take(std::move(r));
                const std::vector<int> chunk = dispenser.next();
                sendSeasons(chunk, status.MPI_SOURCE);
                if (chunk.empty())
                    --workersLeft;
            }
            std::deque<SeasonRecord> taken;
            {
                const std::lock_guard lock(mutex);
                taken.swap(local);
            }
            for (SeasonRecord &r : taken)
                take(std::move(r));
            progress.update(done);
            if (!flag && taken.empty())
                ::usleep(500);
        }
        for (std::thread &t : pool)
            t.join();
        pool.clear();
        for (SeasonRecord &r : local)
            take(std::move(r));
        local.clear();
    } catch (const UserError &) {
        interrupted = true;
        for (std::thread &t : pool)
            t.join();
        throw;
    }
    return done;
}

int coordinator(const BatchPlan &plan, const SeasonWork &work, bool inProcess, bool resume,
                int threads, int ranks) {
    BatchStore store(plan, work, resume);
    const std::vector<int> toDo = store.seasonsToDo();
    say(QStringLiteral("analysis %1%2: %3 seasons, %4 to run on %5 ranks x %6 thread%7, model %8")
            .arg(store.analysisId())
            .arg(store.resumed() ? QStringLiteral(" resumed") : QString())
            .arg(work.count())
            .arg(toDo.size())
            .arg(ranks)
            .arg(threads)
            .arg(threads == 1 ? QString() : QStringLiteral("s"))
            .arg(inProcess ? QStringLiteral("in-process") : plan.modelProgram));
    std::atomic<bool> &interrupted = BatchInterruptFlag();
    BatchProgress progress(work.count(), store.alreadyStored());
    int done = store.alreadyStored();
    try {
        done = spreadSeasons(work, inProcess, toDo, threads, ranks, progress, done,
                             [&](SeasonRecord &&r) { store.add(std::move(r)); });
        store.flush();
        progress.update(done, true);
    } catch (const UserError &e) {
        say(e.text());
        MPI_Abort(MPI_COMM_WORLD, BatchFailed);
        return BatchFailed;
    }
    if (interrupted) {
        say(QStringLiteral("stopped (interrupted, or a rank of the run was lost): %1 of %2 seasons "
                           "stored; `zarn-batch run %3 --resume` runs the rest")
                .arg(done)
                .arg(work.count())
                .arg(plan.file));
        MPI_Abort(MPI_COMM_WORLD, BatchInterrupted);
        return BatchInterrupted;
    }
    try {
        store.finish();
        if (!plan.csv.isEmpty())
            WriteSeasonCsv(plan.database, store.analysisId(), plan.csv);
    } catch (const UserError &e) {
        say(e.text());
        return BatchFailed;
    }
    say(QStringLiteral("done: analysis %1 stored in %2")
            .arg(store.analysisId())
            .arg(plan.database));
    return BatchDone;
}

// A supply plan's rank 0: hands out the seasons as the coordinator does,
// runs seasons on its own threads too, and keeps every field's season (in
// memory and, for --resume, in the database); when all are in it alone
// schedules, costs and stores the plan. A run stopped or a rank lost stores
// no plan.
int supplyCoordinator(const BatchPlan &plan, const SeasonWork &work, bool inProcess, bool resume,
                      int threads, int ranks) {
    SupplySeasonStore store(plan, work, resume);
    const std::vector<int> toDo = store.seasonsToDo();
    say(QStringLiteral("supply plan%1: %2 fields x %3 years = %4 seasons, %5 to run on %6 ranks "
                       "x %7 thread%8")
            .arg(store.resumed() ? QStringLiteral(" resumed") : QString())
            .arg(plan.fields.size())
            .arg(work.weather.years.size())
            .arg(work.count())
            .arg(toDo.size())
            .arg(ranks)
            .arg(threads)
            .arg(threads == 1 ? QString() : QStringLiteral("s")));
    std::atomic<bool> &interrupted = BatchInterruptFlag();
    BatchProgress progress(work.count(), store.alreadyStored());
    int done = store.alreadyStored();
    try {
        done = spreadSeasons(work, inProcess, toDo, threads, ranks, progress, done,
                             [&](SeasonRecord &&r) { store.add(r); });
        store.flush();
        progress.update(done, true);
        if (!interrupted && done != work.count())
            throw UserError(kBatchTitle,
                            QStringLiteral("%1 of %2 seasons came back from the ranks.")
                                .arg(done)
                                .arg(work.count()));
    } catch (const UserError &e) {
        interrupted = true;
        say(e.text());
        MPI_Abort(MPI_COMM_WORLD, BatchFailed);
        return BatchFailed;
    }
    if (interrupted) {
        say(QStringLiteral("stopped (interrupted, or a rank of the run was lost): %1 of %2 seasons "
                           "kept, no plan stored; `zarn-batch run %3 --resume` runs the rest")
                .arg(done)
                .arg(work.count())
                .arg(plan.file));
        MPI_Abort(MPI_COMM_WORLD, BatchInterrupted);
        return BatchInterrupted;
    }
    const int status = StoreSupplyBatch(plan, work, store.seasons());
    store.finish();
    return status;
}

} // namespace

int MpiThreadsPerRank(int asked) {
    return threadsPerRank(asked);
}

bool MpiReadPlanOnEveryRank(const std::function<void()> &read, int &rank, int &ranks) {
    int provided = 0;
    MPI_Init_thread(nullptr, nullptr, MPI_THREAD_FUNNELED, &provided);
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    MPI_Comm_size(MPI_COMM_WORLD, &ranks);
    int ok = 1;
    QString refusal;
    try {
        read();
    } catch (const UserError &e) {
        ok = 0;
        refusal = e.text();
    }
    int allOk = 0;
    MPI_Allreduce(&ok, &allOk, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD);
    if (allOk)
        return true;
    if (rank == 0)
        say(ok ? QStringLiteral("another rank refused the plan") : refusal);
    MPI_Finalize();
    return false;
}

bool LaunchedByMpi() {
    return std::getenv("OMPI_COMM_WORLD_SIZE") || std::getenv("PMIX_RANK") ||
           std::getenv("PMI_RANK");
}

int RunBatchMpi(const QString &planPath, const QString &programDir, bool resume, int threads) {
    // Every rank checks the plan and makes the seasons; all refuse together.
    int rank = 0, ranks = 1;
    BatchPlan plan;
    SeasonWork work;
    if (!MpiReadPlanOnEveryRank(
            [&] {
                plan = ReadBatchPlan(planPath, programDir);
                work = PrepareBatchWork(plan);
            },
            rank, ranks))
        return BatchPlanRefused;
    const int perRank = threadsPerRank(threads > 0 ? threads : plan.workers);
    if (plan.searching) {
        // A search runs block by block on the first rank's cores; the other
        // ranks end at once.
        int status = BatchDone;
        if (rank == 0) {
            InstallBatchSignalHandlers();
            try {
                status = RunSupplySearchLocally(plan, work, perRank);
            } catch (const UserError &e) {
                say(e.text());
                status = BatchFailed;
            }
        }
        MPI_Finalize();
        return status;
    }
    const bool inProcess = work.inProcess();
    std::unique_ptr<ScratchFolder> scratch;
    if (!inProcess) {
        // Each rank its own locked scratch root on its own node.
        RemoveScratchLeftovers(QDir::tempPath(), kBatchScratch);
        scratch = std::make_unique<ScratchFolder>(QDir::tempPath(), kBatchScratch);
        if (!scratch->isValid()) {
            say(QStringLiteral("rank %1: no scratch directory can be made in %2: %3")
                    .arg(rank)
                    .arg(QDir::tempPath(), scratch->errorString()));
            MPI_Abort(MPI_COMM_WORLD, BatchFailed);
        }
        work.scratchRoot = scratch->path();
    }
    InstallBatchSignalHandlers();
    int status = BatchDone;
    if (rank == 0) {
        try {
            status = plan.supply ? supplyCoordinator(plan, work, inProcess, resume, perRank, ranks)
                                 : coordinator(plan, work, inProcess, resume, perRank, ranks);
        } catch (const UserError &e) {
            say(e.text());
            MPI_Abort(MPI_COMM_WORLD, BatchFailed);
            return BatchFailed;
        }
    } else {
        status = worker(work, inProcess, perRank);
    }
    MPI_Finalize();
    return status;
}
