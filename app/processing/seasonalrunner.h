#pragma once
// Runs the seasons of a seasonal analysis: each season in a scratch copy of
// the crop-model files (a directory of its own under one temporary root), a
// pool of model processes as large as the machine has cores, each season's
// biomass carried through the processing chain as it ends. Signals report
// progress; cancel() stops every model, removes the scratch root and reports
// nothing more. Everything happens on the thread that owns the runner (the
// model processes run beside it), so a window stays responsive.

#include "processing/seasonal.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <memory>

class QProcess;
class QTimer;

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
    QList<Treatment> treatments;
    SeasonWeather weather;
    QList<SeasonChain> chains; // one per treatment
    int parallel = 0;          // model processes at once; 0: the number of cores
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

    int total() const { return static_cast<int>(m_jobs.size()); }
    int done() const { return m_done; }
    qint64 elapsedMs() const { return m_clock.isValid() ? m_clock.elapsed() : 0; }
    // The seasons in the order they were planned (complete after finished()).
    const QList<SeasonRecord> &records() const { return m_records; }

signals:
    void progressed(int done, int total);
    void finished();

private:
    struct Job {
        int treatment = 0;
        int year = 0;
    };
    struct Slot {
        QProcess *process = nullptr;
        QTimer *timer = nullptr;
        int job = -1;
        QString dir;
        bool timedOut = false;
        bool failedToStart = false;
    };

    void fill();
    void launch(Slot &slot, int job);
    void seasonEnded(Slot &slot);
    void finishSeason(int job, SeasonOutcome outcome);
    void stopAll();

    SeasonalPlan m_plan;
    QList<Job> m_jobs;
    QList<SeasonRecord> m_records;
    std::vector<std::unique_ptr<Slot>> m_slots;
    std::unique_ptr<ScratchFolder> m_scratch;
    QElapsedTimer m_clock;
    int m_next = 0;
    int m_done = 0;
    bool m_running = false;
};

} // namespace zarn::processing
