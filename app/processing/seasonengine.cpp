#include "processing/seasonengine.h"

#include "base/textfiles.h"
#include "base/usererror.h"
#include "cropfiles/layouts.h"
#include "sorghumsim/simulation.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstring>
#include <mutex>

namespace zarn::processing {

namespace {

const char *const kOutputNames[5] = {"OUT1.SG", "OUT2.SG", "OUT3.SG", "OUT4.SG", "OUT5.SG"};

// Programs already looked at, by path, size and modification time: the file
// is read once per analysis at most.
struct IdentityMemo {
    std::mutex mutex;
    QString path;
    qint64 size = -1;
    QDateTime modified;
    bool standIn = false;
};

IdentityMemo &identityMemo() {
    static IdentityMemo memo;
    return memo;
}

} // namespace

bool IsBundledStandIn(const QString &program) {
    const QFileInfo info(program);
    if (!info.isFile())
        return false;
    IdentityMemo &memo = identityMemo();
    const std::lock_guard lock(memo.mutex);
    if (memo.path == info.absoluteFilePath() && memo.size == info.size() &&
        memo.modified == info.lastModified())
        return memo.standIn;
    QFile f(program);
    bool found = false;
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray identity(sorghumsim::modelIdentity());
        found = f.readAll().contains(identity);
    }
    memo.path = info.absoluteFilePath();
    memo.size = info.size();
    memo.modified = info.lastModified();
    memo.standIn = found;
    return found;
}

ModelRunResult RunModelInProcess(const SeasonFiles &files, ModelOutputs wanted) {
    sorghumsim::MemorySource source;
    for (const SeasonFile &f : files)
        source.add(f.name.toStdString(), std::string(f.bytes.constData(), f.bytes.size()));
    const unsigned mask = wanted == ModelOutputs::All ? sorghumsim::kAllOutputs : 0x11u;
    const sorghumsim::SeasonRun run = sorghumsim::runSeason(source, mask);
    ModelRunResult r;
    r.exitCode = run.status;
    if (run.status != sorghumsim::RunDone) {
        r.errorOutput =
            QString::fromLocal8Bit(run.message.data(), static_cast<qsizetype>(run.message.size())) +
            u'\n';
        return r;
    }
    for (std::size_t i = 0; i < r.outputs.size(); ++i)
        if (mask & (1u << i))
            r.outputs[i] =
                QByteArray(run.outputs[i].data(), static_cast<qsizetype>(run.outputs[i].size()));
    return r;
}

ModelRunResult RunModelProgram(const QString &program, const SeasonFiles &files,
                               const QString &scratchRoot, int timeLimitMs,
                               const std::atomic<bool> *stop) {
    ModelRunResult r;
    QTemporaryDir dir(scratchRoot + QStringLiteral("/season-XXXXXX"));
    if (!dir.isValid()) {
        r.failedToStart = true;
        r.errorOutput = QStringLiteral("No scratch directory could be made in %1: %2")
                            .arg(scratchRoot, dir.errorString());
        return r;
    }
    const QString path = dir.path() + u'/';
    for (const SeasonFile &f : files) {
        QFile out(path + f.name);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(f.bytes) != f.bytes.size() || !out.flush()) {
            r.failedToStart = true;
            r.errorOutput = QStringLiteral("The season's file %1 cannot be written: %2")
                                .arg(out.fileName(), out.errorString());
            return r;
        }
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setWorkingDirectory(path);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, {});
    if (!process.waitForStarted(-1)) {
        r.failedToStart = true;
        r.errorOutput = process.errorString();
        return r;
    }
    QElapsedTimer clock;
    clock.start();
    // Waits in short steps, so that a cancel or the time limit stops the
    // model at once.
    while (!process.waitForFinished(20)) {
        if (process.state() == QProcess::NotRunning)
            break;
        if (stop && stop->load()) {
            r.stopped = true;
            break;
        }
        if (clock.elapsed() >= timeLimitMs) {
            r.timedOut = true;
            break;
        }
    }
    if (r.stopped || r.timedOut) {
        process.kill();
        process.waitForFinished(5000);
        return r;
    }
    r.exitCode = process.exitCode();
    r.crashed = process.exitStatus() == QProcess::CrashExit;
    r.errorOutput = QString::fromLocal8Bit(process.readAllStandardError());
    for (std::size_t i = 0; i < r.outputs.size(); ++i) {
        const QString name = QString::fromLatin1(kOutputNames[i]);
        if (fileExists(path, name)) {
            QFile f(findFile(path, name));
            if (f.open(QIODevice::ReadOnly))
                r.outputs[i] = f.readAll();
        }
    }
    return r;
}

SeasonOutcome SeasonOutcomeOfRun(const ModelRunResult &run, int sourceYear, int timeLimitMs,
                                 const QString &program) {
    SeasonOutcome o;
    if (run.timedOut) {
        o.message = QStringLiteral("The model did not end within %1 s and was stopped.")
                        .arg(timeLimitMs / 1000.0);
        return o;
    }
    if (run.stopped) {
        o.message = QStringLiteral("The model was stopped.");
        return o;
    }
    if (run.failedToStart) {
        o.message =
            QStringLiteral("The model %1 could not be started: %2").arg(program, run.errorOutput);
        return o;
    }
    std::optional<QStringList> out1, out5;
    if (!run.crashed && run.exitCode == 0 && run.outputs[0])
        out1 = splitLines(*run.outputs[0]);
    if (out1 && run.outputs[4])
        out5 = splitLines(*run.outputs[4]);
    return SeasonOutcomeOf(out1, out5, sourceYear, run.exitCode, run.crashed, run.errorOutput);
}

bool SeasonWork::inProcess() const {
    switch (way) {
    case ModelWay::InProcess:
        return true;
    case ModelWay::OutsideProcess:
        return false;
    case ModelWay::Automatic:
        break;
    }
    return IsBundledStandIn(modelProgram);
}

namespace {

// Gives a season the soil of its place: the profile and initial conditions
// of the soil, and its number in the management header.
void PutSoil(const SeasonSetup &setup, const SeasonWork::Place &place, SeasonFiles &files) {
    const auto put = [&files](const QString &name, const QByteArray &bytes) {
        for (SeasonFile &f : files)
            if (f.name == name) {
                f.bytes = bytes;
                return;
            }
        files.push_back({name, bytes});
    };
    put(setup.runFiles.soil(), place.soilProfile);
    put(setup.runFiles.initial(), place.initialConditions);
    namespace cm = cropfiles::cropman;
    const int at = cropfiles::start(cm::kHeader, cm::HeaderSoil) - 1;
    const int width = static_cast<int>(cm::kHeader[cm::HeaderSoil].width);
    for (SeasonFile &f : files)
        if (f.name == setup.runFiles.management()) {
            QList<QByteArray> lines = f.bytes.split('\n');
            QByteArray &header = lines[0];
            if (header.size() < at + width)
                header = header.leftJustified(at + width, ' ');
            header.replace(at, width, place.soilNumber.rightJustified(width, u' ').toLatin1());
            f.bytes = lines.join('\n');
        }
}

} // namespace

SeasonFiles SeasonFilesOf(const SeasonWork &work, int season, SeasonWorkspace &workspace) {
    const int treatment = work.treatmentOf(season);
    const int year = work.yearOf(season);
    const SeasonWork::Place *place = work.places.isEmpty() ? nullptr : &work.places[treatment];
    const int site = place ? place->site : -1;
    if (workspace.weatherYear != year || workspace.weatherSite != site ||
        workspace.weatherBytes.isEmpty()) {
        workspace.weatherBytes.clear();
        if (site < 0) {
            workspace.weatherBytes = SeasonWeatherFile(work.setup, work.weather, year);
        } else {
            // The site's own weather lines under the experiment's years.
            const SeasonWork::SiteWeather &w = work.sites[site];
            SeasonSetup lines;
            lines.experimentYear = work.setup.experimentYear;
            lines.weatherCode = w.code;
            lines.weatherHeader = w.header;
            workspace.weatherBytes = SeasonWeatherFile(lines, w.weather, year);
        }
        workspace.weatherYear = year;
        workspace.weatherSite = site;
    }
    if (!workspace.haveExperimentFiles) {
        workspace.experimentFiles = ExperimentFiles(work.setup);
        workspace.haveExperimentFiles = true;
    }
    SeasonFiles files = SeasonInputFiles(work.setup, work.treatments[treatment], work.weather, year,
                                         &workspace.experimentFiles, &workspace.weatherBytes);
    if (place && !place->soilNumber.isEmpty())
        PutSoil(work.setup, *place, files);
    return files;
}

SeasonRecord RunSeason(const SeasonWork &work, bool inProcess, int season,
                       SeasonWorkspace &workspace, const std::atomic<bool> *stop) {
    SeasonRecord r;
    r.treatment = work.treatmentOf(season);
    r.year = work.yearOf(season);
    SeasonFiles files;
    try {
        files = SeasonFilesOf(work, season, workspace);
    } catch (const UserError &e) {
        // A season whose files cannot be made is not simulated; the others go on.
        r.outcome.message = e.text();
        return r;
    }
    const ModelRunResult run =
        inProcess
            ? RunModelInProcess(files, ModelOutputs::StagesAndSummary) // all a season reads
            : RunModelProgram(work.modelProgram, files, work.scratchRoot, work.timeLimitMs, stop);
    try {
        r.outcome = SeasonOutcomeOfRun(run, r.year, work.timeLimitMs, work.modelProgram);
    } catch (const UserError &e) {
        r.outcome = SeasonOutcome{};
        r.outcome.message = e.text();
    }
    if (r.outcome.simulated)
        r.products = CarrySeason(work.chains.value(r.treatment), r.outcome);
    return r;
}

} // namespace zarn::processing
