#pragma once
// The one engine every many-season analysis runs through, the seasonal
// analysis window and zarn-batch alike. The seasons of an analysis are
// independent work items, numbered 0..count()-1 (SeasonWork); RunSeason() does one whole: it gives
// the season its input files (SeasonInputFiles), runs the model, reads what the model left
// (SeasonOutcomeOf) and carries a simulated season through the calculation
// and its costs (CarrySeason). It is safe to call from many threads at once.
//
// The model runs in one of two ways. The stand-in model built with this
// program (sorghumsim) is called as a library: the files are handed over in
// memory, no scratch file is written and no process started. Any other model
// program (a user's own sorghum.exe) runs as today: a scratch copy of the
// season's files in a directory of its own, one process, a time limit.

#include "processing/seasonal.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <atomic>
#include <optional>

namespace zarn::processing {

enum class ModelWay {
    Automatic,     // in-process when the program is this build's stand-in
    InProcess,     // the stand-in as a library, whatever the program is
    OutsideProcess // the program as a process, in a scratch copy
};

// Whether the file `program` is the stand-in model built from the same
// sources as this program (it carries the library's identity).
bool IsBundledStandIn(const QString &program);

// What a model run left: its exit, its error output and OUT1.SG-OUT5.SG.
struct ModelRunResult {
    int exitCode = 0;
    bool crashed = false;
    bool timedOut = false;
    bool failedToStart = false;
    bool stopped = false; // cancelled before it ended
    QString errorOutput;
    std::array<std::optional<QByteArray>, 5> outputs;
};

// Which outputs a caller of the model in this process reads.
enum class ModelOutputs {
    All,             // OUT1.SG-OUT5.SG
    StagesAndSummary // OUT1.SG and OUT5.SG; the daily files are not made
};

// Runs the stand-in model on `files` in this process. Outputs not asked for
// are left out (nullopt).
ModelRunResult RunModelInProcess(const SeasonFiles &files, ModelOutputs wanted = ModelOutputs::All);

// Runs `program` in a new directory under `scratchRoot` holding `files`, for
// at most `timeLimitMs`; the directory is removed afterwards. `stop`, when
// set while the model runs, kills it.
ModelRunResult RunModelProgram(const QString &program, const SeasonFiles &files,
                               const QString &scratchRoot, int timeLimitMs,
                               const std::atomic<bool> *stop);

// The outcome of a season from what its model left (a model stopped by the
// time limit or not started says so).
SeasonOutcome SeasonOutcomeOfRun(const ModelRunResult &run, int sourceYear, int timeLimitMs,
                                 const QString &program);

// Everything the seasons of one analysis share.
struct SeasonWork {
    SeasonSetup setup;
    QString modelProgram; // full path of the model program
    ModelWay way = ModelWay::Automatic;
    QList<Treatment> treatments;
    SeasonWeather weather;
    QList<SeasonChain> chains; // one per treatment
    // Where each treatment grows, when the treatments are of several sites
    // or soils (the fields of a supply plan); empty: every treatment on
    // `weather` and the experiment's soil. The weathers of `sites` have the
    // years of `weather`.
    struct SiteWeather {
        QString code;   // institute + site, as the weather lines carry it
        QString header; // line 1 of the weather file
        SeasonWeather weather;
    };
    struct Place {
        int site = 0;           // into `sites`
        QString soilNumber;     // empty: the experiment's soil files as they are
        QByteArray soilProfile; // the soil profile file of the soil
        QByteArray initialConditions;
    };
    QList<SiteWeather> sites;
    QList<Place> places;     // none or one per treatment
    int timeLimitMs = 60000; // outside programs only
    QString scratchRoot;     // outside programs only: where their directories go

    // Seasons are numbered year by year, the treatments of a year one after
    // another: a worker taking neighbouring seasons reuses the year's weather.
    int count() const { return static_cast<int>(treatments.size() * weather.years.size()); }
    int treatmentOf(int season) const { return season % static_cast<int>(treatments.size()); }
    int yearIndexOf(int season) const { return season / static_cast<int>(treatments.size()); }
    int yearOf(int season) const { return weather.years[yearIndexOf(season)]; }
    int seasonOf(int treatment, int yearIndex) const {
        return yearIndex * static_cast<int>(treatments.size()) + treatment;
    }
    // Whether the model runs in this process (decided once: see ModelWay).
    bool inProcess() const;
};

// What one worker keeps between its seasons: the experiment's files, read
// once, and the weather file of the last source year (every treatment of a
// year has the same).
struct SeasonWorkspace {
    bool haveExperimentFiles = false;
    SeasonFiles experimentFiles;
    int weatherYear = 0;
    int weatherSite = -1; // of SeasonWork::sites; -1: the work's own weather
    QByteArray weatherBytes;
};

// The input files of season `season` of `work`: the experiment's files with
// the season's weather (of its treatment's site), management, variety and
// soil written in (what RunSeason hands the model).
SeasonFiles SeasonFilesOf(const SeasonWork &work, int season, SeasonWorkspace &workspace);

// Runs season `season` of `work` whole. A season whose files cannot be made
// or whose model fails is "not simulated" with the reason; nothing throws.
SeasonRecord RunSeason(const SeasonWork &work, bool inProcess, int season,
                       SeasonWorkspace &workspace, const std::atomic<bool> *stop = nullptr);

} // namespace zarn::processing
