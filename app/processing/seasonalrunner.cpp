#include "processing/seasonalrunner.h"

#include "base/usererror.h"

#include <QDir>
#include <QProcess>
#include <QThread>
#include <QTimer>

namespace zarn::processing {

SeasonalRunner::SeasonalRunner(QObject *parent) : QObject(parent) {}

SeasonalRunner::~SeasonalRunner() {
    stopAll();
}

void SeasonalRunner::start(const SeasonalPlan &plan) {
    stopAll();
    m_plan = plan;
    m_jobs.clear();
    m_records.clear();
    for (int t = 0; t < plan.treatments.size(); ++t)
        for (int year : plan.weather.years)
            m_jobs << Job{t, year};
    m_records.resize(m_jobs.size());
    m_next = 0;
    m_done = 0;
    const QString parent = plan.scratchParent.isEmpty() ? QDir::tempPath() : plan.scratchParent;
    m_scratch = std::make_unique<QTemporaryDir>(parent + QStringLiteral("/zarn-seasons-XXXXXX"));
    if (!m_scratch->isValid())
        throw UserError(kSeasonalTitle,
                        QStringLiteral("No scratch directory for the seasons could be made in "
                                       "%1: %2")
                            .arg(parent, m_scratch->errorString()));
    const int parallel =
        plan.parallel > 0 ? plan.parallel : std::max(1, QThread::idealThreadCount());
    for (int i = 0; i < parallel; ++i)
        m_slots.push_back(std::make_unique<Slot>());
    m_running = true;
    m_clock.start();
    // Seasons start from the event loop, so start() returns at once.
    QTimer::singleShot(0, this, [this] { fill(); });
}

void SeasonalRunner::fill() {
    if (!m_running)
        return;
    for (auto &slot : m_slots) {
        while (slot->job < 0 && m_next < m_jobs.size() && m_running)
            launch(*slot, m_next++);
    }
    if (m_done == m_jobs.size() && m_running) {
        m_running = false;
        m_scratch.reset();
        m_slots.clear();
        emit finished();
    }
}

void SeasonalRunner::launch(Slot &slot, int job) {
    const Job &j = m_jobs[job];
    const QString dir = m_scratch->path() + QStringLiteral("/season-%1/").arg(job);
    try {
        if (!QDir().mkpath(dir))
            throw UserError(kSeasonalTitle,
                            QStringLiteral("The scratch directory %1 cannot be made.").arg(dir));
        PrepareSeason(m_plan.setup, m_plan.treatments[j.treatment], m_plan.weather, j.year, dir);
    } catch (const UserError &e) {
        // A season whose files cannot be written is not simulated; the
        // others go on.
        SeasonOutcome o;
        o.message = e.text();
        QDir(dir).removeRecursively();
        finishSeason(job, o);
        return;
    }
    slot.job = job;
    slot.dir = dir;
    slot.timedOut = false;
    slot.failedToStart = false;
    if (!slot.process) {
        slot.process = new QProcess(this);
        slot.process->setProcessChannelMode(QProcess::SeparateChannels);
        slot.timer = new QTimer(this);
        slot.timer->setSingleShot(true);
        Slot *s = &slot;
        connect(slot.process, &QProcess::finished, this, [this, s] { seasonEnded(*s); });
        connect(slot.process, &QProcess::errorOccurred, this, [this, s](QProcess::ProcessError e) {
            if (e == QProcess::FailedToStart) {
                s->failedToStart = true;
                seasonEnded(*s);
            }
        });
        connect(slot.timer, &QTimer::timeout, this, [s] {
            s->timedOut = true;
            s->process->kill();
        });
    }
    slot.process->setWorkingDirectory(dir);
    slot.process->setStandardInputFile(QProcess::nullDevice());
    slot.process->setStandardOutputFile(QProcess::nullDevice());
    slot.process->start(m_plan.modelProgram, {});
    slot.timer->start(m_plan.timeLimitMs);
}

void SeasonalRunner::seasonEnded(Slot &slot) {
    if (slot.job < 0)
        return;
    slot.timer->stop();
    const int job = slot.job;
    slot.job = -1;
    SeasonOutcome o;
    if (slot.timedOut) {
        o.message = QStringLiteral("The model did not end within %1 s and was stopped.")
                        .arg(m_plan.timeLimitMs / 1000.0);
    } else if (slot.failedToStart) {
        o.message = QStringLiteral("The model %1 could not be started: %2")
                        .arg(m_plan.modelProgram, slot.process->errorString());
    } else {
        const QString errors = QString::fromLocal8Bit(slot.process->readAllStandardError());
        const int labelYear = m_plan.setup.experimentYear;
        try {
            o = ReadSeasonOutcome(slot.dir, m_jobs[job].year, labelYear, slot.process->exitCode(),
                                  slot.process->exitStatus() == QProcess::CrashExit, errors);
        } catch (const UserError &e) {
            o = SeasonOutcome{};
            o.message = e.text();
        }
    }
    QDir(slot.dir).removeRecursively();
    finishSeason(job, o);
    QTimer::singleShot(0, this, [this] { fill(); });
}

void SeasonalRunner::finishSeason(int job, SeasonOutcome outcome) {
    SeasonRecord &r = m_records[job];
    r.treatment = m_jobs[job].treatment;
    r.year = m_jobs[job].year;
    r.outcome = std::move(outcome);
    if (r.outcome.simulated)
        r.products = CarrySeason(m_plan.chains.value(r.treatment), r.outcome);
    ++m_done;
    emit progressed(m_done, static_cast<int>(m_jobs.size()));
}

void SeasonalRunner::cancel() {
    stopAll();
}

void SeasonalRunner::stopAll() {
    m_running = false;
    for (auto &slot : m_slots) {
        if (slot->process) {
            slot->process->disconnect(this);
            slot->timer->stop();
            if (slot->process->state() != QProcess::NotRunning) {
                slot->process->kill();
                slot->process->waitForFinished(5000);
            }
            // deleteLater: cancel() may be called from a signal of this process.
            slot->process->deleteLater();
            slot->timer->deleteLater();
        }
    }
    m_slots.clear();
    m_scratch.reset(); // removes every season's directory
}

} // namespace zarn::processing
