#include "processing/seasonalrunner.h"

#include "base/scratch.h"
#include "base/usererror.h"

#include <QDir>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

namespace zarn::processing {

SeasonalRunner::SeasonalRunner(QObject *parent) : QObject(parent) {}

SeasonalRunner::~SeasonalRunner() {
    stopAll();
}

void SeasonalRunner::start(const SeasonalPlan &plan) {
    stopAll();
    auto work = std::make_shared<SeasonWork>();
    work->setup = plan.setup;
    work->modelProgram = plan.modelProgram;
    work->way = plan.way;
    work->treatments = plan.treatments;
    work->weather = plan.weather;
    work->chains = plan.chains;
    work->timeLimitMs = plan.timeLimitMs;
    const bool inProcess = work->inProcess();
    if (!inProcess) {
        const QString parent = plan.scratchParent.isEmpty() ? QDir::tempPath() : plan.scratchParent;
        // The scratch folder holds a lock while the analysis runs: one a kill
        // leaves behind is removed at the next start (RemoveScratchLeftovers).
        m_scratch = std::make_unique<ScratchFolder>(parent, kSeasonScratch);
        if (!m_scratch->isValid())
            throw UserError(kSeasonalTitle,
                            QStringLiteral("No scratch directory for the seasons could be made in "
                                           "%1: %2")
                                .arg(parent, m_scratch->errorString()));
        work->scratchRoot = m_scratch->path();
    }
    m_work = work;
    m_records.clear();
    m_records.resize(work->count());
    m_done = 0;
    ++m_run;
    m_next = std::make_shared<std::atomic<int>>(0);
    m_stop = std::make_shared<std::atomic<bool>>(false);
    m_running = true;
    m_clock.start();
    const int parallel =
        plan.parallel > 0 ? plan.parallel : std::max(1, QThread::idealThreadCount());
    const int workers = std::max(1, std::min(parallel, work->count()));
    if (work->count() == 0) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_running = false;
                emit finished();
            },
            Qt::QueuedConnection);
        return;
    }
    const QPointer<SeasonalRunner> self(this);
    const int run = m_run;
    for (int i = 0; i < workers; ++i) {
        m_threads.emplace_back([self, run, inProcess, work, next = m_next, stop = m_stop] {
            SeasonWorkspace workspace;
            for (;;) {
                if (stop->load())
                    return;
                const int season = next->fetch_add(1);
                if (season >= work->count())
                    return;
                SeasonRecord record = RunSeason(*work, inProcess, season, workspace, stop.get());
                if (stop->load())
                    return;
                // Back to the runner's thread; stopAll() joins this thread
                // before the runner goes, so `self` is alive when posted.
                QMetaObject::invokeMethod(
                    self.data(),
                    [self, run, season, record = std::move(record)]() mutable {
                        if (self)
                            self->seasonDone(run, season, std::move(record));
                    },
                    Qt::QueuedConnection);
            }
        });
    }
}

void SeasonalRunner::seasonDone(int run, int season, SeasonRecord record) {
    if (run != m_run || !m_running)
        return; // a result of a run cancelled since
    // Kept in the planned order: treatment by treatment, year by year.
    const qsizetype years = m_work->weather.years.size();
    m_records[m_work->treatmentOf(season) * years + m_work->yearIndexOf(season)] =
        std::move(record);
    ++m_done;
    emit progressed(m_done, static_cast<int>(m_records.size()));
    if (m_done == m_records.size() && m_running) {
        m_running = false;
        for (std::thread &t : m_threads)
            t.join();
        m_threads.clear();
        m_scratch.reset();
        emit finished();
    }
}

void SeasonalRunner::cancel() {
    stopAll();
}

void SeasonalRunner::stopAll() {
    m_running = false;
    ++m_run;
    if (m_stop)
        m_stop->store(true);
    for (std::thread &t : m_threads)
        t.join();
    m_threads.clear();
    m_scratch.reset(); // removes every season's directory
}

} // namespace zarn::processing
