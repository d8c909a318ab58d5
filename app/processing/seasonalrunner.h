#pragma once
// Runs the seasons of a seasonal analysis for a window: the seasons go
// through the analysis engine (seasonengine.h) on worker threads, as many as
// the machine has cores; each season's record comes back to the thread that
// owns the runner, with a progress signal. The stand-in model runs in-process;
// another model program runs in a scratch copy of the season's files (a
// directory of its own under one temporary root), one process per season.
// cancel() stops every model, removes the scratch root and reports nothing
// more. The owner's thread only collects results, so a window stays
// responsive.

#include "processing/seasonengine.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace zarn {
class ScratchFolder;
}

namespace zarn::processing {

// The kind of scratch folder the seasons run in ("zarn-seasons-..." in the
// system's temporary directory unless a plan says otherwise).
inline const QString kSeasonScratch = QStringLiteral("seasons");

struct SeasonalPlan {
    SeasonSetup setup;
    QString modelProgram; // full path of sorghum.exe
    ModelWay way = ModelWay::Automatic;
    QList<Treatment> treatments;
    SeasonWeather weather;
    QList<SeasonChain> chains; // one per treatment
    int parallel = 0;          // seasons at once; 0: the number of cores
    int timeLimitMs = 60000;   // a season whose model runs longer is stopped and marked
    QString
        scratchParent; // where the scratch root is made; empty: the system's temporary directory
};

class SeasonalRunner : public QObject {
    Q_OBJECT
public:
    explicit SeasonalRunner(QObject *parent = nullptr);
    ~SeasonalRunner() override;

    // Starts the seasons (treatment by treatment, year by year). A UserError
    // before any season starts (no scratch directory) is thrown from here.
    void start(const SeasonalPlan &plan);
    void cancel();
    bool isRunning() const { return m_running; }

    int total() const { return static_cast<int>(m_records.size()); }
    int done() const { return m_done; }
    qint64 elapsedMs() const { return m_clock.isValid() ? m_clock.elapsed() : 0; }
    // The seasons in the order they were planned (complete after finished()).
    const QList<SeasonRecord> &records() const { return m_records; }

signals:
    void progressed(int done, int total);
    void finished();

private:
    void seasonDone(int run, int season, SeasonRecord record);
    void stopAll();

    std::shared_ptr<const SeasonWork> m_work;
    QList<SeasonRecord> m_records;
    std::vector<std::thread> m_threads;
    std::shared_ptr<std::atomic<int>> m_next;
    std::shared_ptr<std::atomic<bool>> m_stop;
    std::unique_ptr<ScratchFolder> m_scratch;
    QElapsedTimer m_clock;
    int m_run = 0; // numbers the runs, so that results of a cancelled one are dropped
    int m_done = 0;
    bool m_running = false;
};

} // namespace zarn::processing
