// A calibration plan across the ranks of an MPI run. Every rank reads and
// checks the plan (the trials, their observations and the priors), so each
// can weigh any set of coefficients. Rank 0 runs the calibration: it draws
// every stage's sets from the seed, hands chunks of them to the ranks that
// ask (a rank asks again when its chunk is done) while its own threads take
// chunks too, refines the best set and stores the result. The other ranks
// only weigh sets, stage after stage, until rank 0 tells them the
// calibration has ended. A set's likelihood is the same on any rank, so the
// result is that of the same plan on one machine.
#include "batchmpi.h"

#include "base/usererror.h"
#include "processing/batchplan.h"
#include "processing/batchrun.h"
#include "processing/calibration.h"

#include <QStringList>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <limits>
#include <mpi.h>
#include <mutex>
#include <thread>
#include <unistd.h>

using namespace zarn;
using namespace zarn::processing;

namespace {

// rank 0 -> rank: a chunk of sets (stage, then per set its index and its
// coefficients); rank -> rank 0: the index and log-likelihood of each set of
// its last chunk (the first message, empty: ready); rank 0 -> rank: the end.
constexpr int kSetsTag = 11;
constexpr int kLikelihoodsTag = 12;
constexpr int kEndTag = 13;

void say(const QString &text) {
    std::fprintf(stderr, "zarn-batch: %s\n", text.toUtf8().constData());
    std::fflush(stderr);
}

constexpr std::size_t kSetDoubles = 1 + CoefficientCount; // index, coefficients

// Rank 0's side: spreads a stage's sets over the ranks and its own threads.
class SetsCoordinator {
public:
    SetsCoordinator(int ranks, int threads)
        : ranks_(ranks), threads_(threads), asking_(static_cast<std::size_t>(ranks), false),
          heard_(static_cast<std::size_t>(ranks), false), setsByRank_(ranks, 0) {}

    bool run(const StageLikelihood &stage, const std::vector<Coefficients> &sets,
             std::vector<double> &ll, const std::function<bool(int)> &progress) {
        ll.assign(sets.size(), -std::numeric_limits<double>::infinity());
        std::vector<int> items(sets.size());
        for (std::size_t i = 0; i < sets.size(); ++i)
            items[i] = static_cast<int>(i);
        SeasonDispenser dispenser(std::move(items), ranks_ * threads_);
        std::atomic<int> done{0};
        std::atomic<bool> stop{false};
        std::atomic<int> localRunning{threads_};
        std::atomic<bool> exhausted{false}; // every set handed out
        const auto nextChunk = [&] {
            std::vector<int> chunk = dispenser.next();
            if (chunk.empty())
                exhausted = true;
            return chunk;
        };
        std::vector<std::thread> pool;
        for (int t = 0; t < threads_; ++t)
            pool.emplace_back([&] {
                while (!stop) {
                    const std::vector<int> chunk = nextChunk();
                    if (chunk.empty())
                        break;
                    for (int i : chunk) {
                        const std::size_t k = static_cast<std::size_t>(i);
                        try {
                            ll[k] = stage(sets[k]);
                        } catch (...) {
                            ll[k] = -std::numeric_limits<double>::infinity();
                        }
                        ++done;
                    }
                }
                --localRunning;
            });
        int remote = 0; // chunks out on other ranks
        bool cancelled = false;
        while (localRunning > 0 || remote > 0 || !exhausted) {
            bool busy = false;
            int flag = 0;
            MPI_Status status;
            MPI_Iprobe(MPI_ANY_SOURCE, kLikelihoodsTag, MPI_COMM_WORLD, &flag, &status);
            if (flag) {
                busy = true;
                const int from = status.MPI_SOURCE;
                int count = 0;
                MPI_Get_count(&status, MPI_DOUBLE, &count);
                std::vector<double> pairs(static_cast<std::size_t>(count));
                MPI_Recv(pairs.data(), count, MPI_DOUBLE, from, kLikelihoodsTag, MPI_COMM_WORLD,
                         MPI_STATUS_IGNORE);
                if (heard_[static_cast<std::size_t>(from)])
                    --remote;
                heard_[static_cast<std::size_t>(from)] = true;
                for (std::size_t p = 0; p + 1 < pairs.size(); p += 2) {
                    ll[static_cast<std::size_t>(pairs[p])] = pairs[p + 1];
                    ++done;
                    ++setsByRank_[from];
                }
                asking_[static_cast<std::size_t>(from)] = true;
            }
            // Every rank that asks gets the next chunk while sets are left.
            for (int r = 1; r < ranks_ && !stop; ++r) {
                if (!asking_[static_cast<std::size_t>(r)])
                    continue;
                const std::vector<int> chunk = nextChunk();
                if (chunk.empty())
                    break;
                std::vector<double> message;
                message.reserve(1 + chunk.size() * kSetDoubles);
                message.push_back(stage.phenology() ? 1 : 0);
                for (int i : chunk) {
                    message.push_back(i);
                    const Coefficients &c = sets[static_cast<std::size_t>(i)];
                    message.insert(message.end(), c.begin(), c.end());
                }
                MPI_Send(message.data(), static_cast<int>(message.size()), MPI_DOUBLE, r, kSetsTag,
                         MPI_COMM_WORLD);
                asking_[static_cast<std::size_t>(r)] = false;
                ++remote;
                busy = true;
            }
            if (progress && !cancelled && !progress(done.load())) {
                // The calibration is not stored; the run ends at once.
                cancelled = true;
                stop = true;
                break;
            }
            if (!busy)
                ::usleep(500);
        }
        stop = true;
        for (std::thread &t : pool)
            t.join();
        if (!cancelled && progress)
            progress(done.load());
        return !cancelled;
    }

    // Tells every rank the calibration has ended, after hearing from each
    // (a rank still starting up says it is ready first).
    void end() {
        for (int r = 1; r < ranks_; ++r) {
            if (!heard_[static_cast<std::size_t>(r)]) {
                MPI_Recv(nullptr, 0, MPI_DOUBLE, r, kLikelihoodsTag, MPI_COMM_WORLD,
                         MPI_STATUS_IGNORE);
                heard_[static_cast<std::size_t>(r)] = true;
            }
            MPI_Send(nullptr, 0, MPI_DOUBLE, r, kEndTag, MPI_COMM_WORLD);
        }
    }

    // Sets weighed by each rank, rank 0 first (its threads' share is the rest).
    QString share(int total) const {
        QStringList parts;
        int others = 0;
        for (int r = 1; r < ranks_; ++r)
            others += setsByRank_[r];
        parts << QStringLiteral("rank 0: %1").arg(total - others);
        for (int r = 1; r < ranks_; ++r)
            parts << QStringLiteral("rank %1: %2").arg(r).arg(setsByRank_[r]);
        return parts.join(QStringLiteral(", "));
    }

private:
    int ranks_, threads_;
    std::vector<bool> asking_, heard_;
    QList<int> setsByRank_;
};

// Another rank's side: weighs the chunks rank 0 sends until it says the end.
void weighSets(const StageLikelihood &phenology, const StageLikelihood &growth, int threads) {
    std::vector<double> result; // empty: ready
    for (;;) {
        MPI_Send(result.data(), static_cast<int>(result.size()), MPI_DOUBLE, 0, kLikelihoodsTag,
                 MPI_COMM_WORLD);
        // Waits without spinning: rank 0 may refine a set for a while, and
        // this rank's core is better left to it.
        MPI_Status status;
        for (int flag = 0;;) {
            MPI_Iprobe(0, MPI_ANY_TAG, MPI_COMM_WORLD, &flag, &status);
            if (flag)
                break;
            ::usleep(1000);
        }
        int count = 0;
        MPI_Get_count(&status, MPI_DOUBLE, &count);
        std::vector<double> message(static_cast<std::size_t>(count));
        MPI_Recv(message.data(), count, MPI_DOUBLE, 0, status.MPI_TAG, MPI_COMM_WORLD,
                 MPI_STATUS_IGNORE);
        if (status.MPI_TAG == kEndTag || message.empty())
            return;
        const StageLikelihood &stage = message[0] != 0 ? phenology : growth;
        const std::size_t n = (message.size() - 1) / kSetDoubles;
        std::vector<Coefficients> sets(n);
        for (std::size_t s = 0; s < n; ++s)
            for (std::size_t k = 0; k < CoefficientCount; ++k)
                sets[s][k] = message[1 + s * kSetDoubles + 1 + k];
        std::vector<double> ll;
        RunStageSets(stage, sets, ll, threads, {});
        result.resize(2 * n);
        for (std::size_t s = 0; s < n; ++s) {
            result[2 * s] = message[1 + s * kSetDoubles];
            result[2 * s + 1] = ll[s];
        }
    }
}

} // namespace

int RunCalibrationMpi(const QString &planPath, const QString &programDir, int threads) {
    // Every rank reads and checks the plan; all refuse together.
    int rank = 0, ranks = 1;
    CalibrationPlan plan;
    if (!MpiReadPlanOnEveryRank(
            [&] {
                plan = ReadCalibrationPlan(planPath, programDir);
                CheckCalibration(plan.trials, plan.options);
            },
            rank, ranks))
        return BatchPlanRefused;
    const int perRank = MpiThreadsPerRank(threads > 0 ? threads : plan.workers);
    InstallBatchSignalHandlers();
    if (rank != 0) {
        const StageLikelihood phenology(plan.trials, plan.options.dateSd, plan.options.relativeSd,
                                        true);
        const StageLikelihood growth(plan.trials, plan.options.dateSd, plan.options.relativeSd,
                                     false);
        weighSets(phenology, growth, perRank);
        MPI_Finalize();
        return BatchDone;
    }

    say(QStringLiteral("calibration on %1 ranks x %2 thread%3")
            .arg(ranks)
            .arg(perRank)
            .arg(perRank == 1 ? QString() : QStringLiteral("s")));
    SetsCoordinator coordinator(ranks, perRank);
    int weighed = 0;
    plan.options.setsRunner = [&](const StageLikelihood &stage,
                                  const std::vector<Coefficients> &sets, std::vector<double> &ll,
                                  const std::function<bool(int)> &progress) {
        weighed += static_cast<int>(sets.size());
        return coordinator.run(stage, sets, ll, progress);
    };
    int status = BatchDone;
    try {
        status = RunCalibrationPlan(plan, perRank);
    } catch (const UserError &e) {
        say(e.text());
        MPI_Abort(MPI_COMM_WORLD, BatchFailed);
        return BatchFailed;
    }
    if (status != BatchDone) {
        // Stopped: the other ranks may be weighing a chunk; end them all.
        MPI_Abort(MPI_COMM_WORLD, status);
        return status;
    }
    coordinator.end();
    say(QStringLiteral("sets weighed by rank: %1").arg(coordinator.share(weighed)));
    MPI_Finalize();
    return status;
}
