#pragma once
// The files that make up a run of the crop model: the one list that "Run
// Model", the run history, the seasonal analysis and any batch of runs take
// from the crop-model directory, so that each of them runs (or keeps) exactly
// the files the model reads.
//
// The last experiment of SGEXP.DIR names the files. A file the experiment
// leaves blank is the file of its usual name (CROPMAN.sg8, sprofile.sg2,
// genetics.sg9, irrigate.sg6, fert.sg7), as the model reads it. The weather
// file (File 1), the crop-management file (File 2), the soil profile (File 4),
// the initial conditions (File 5) and the variety file (File 6) are needed by
// every run: one that cannot be found is an error naming it, never a silent
// default. The others go with the run when they exist.

#include "cropmodel/experiments.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace zarn::cropmodel {

// One file of a run.
struct RunFile {
    int field = 0;       // the experiment's field: 1, 2, 4 ... 9; 10 File A, 11 File B; 0 SGEXP.DIR
    QString role;        // "weather file", "soil profile", ...
    QString name;        // the name in the crop-model directory (as found when present)
    bool named = false;  // the experiment names it (else it has its usual name)
    bool needed = false; // every run reads it
    bool present = false; // a plain file of that name exists
};

struct RunFiles {
    QString ceresDir;
    ExperimentRecord experiment; // the last experiment of SGEXP.DIR
    std::vector<RunFile> files;  // SGEXP.DIR first, then in field order

    // The names of the files that exist, SGEXP.DIR first: what a copy of the
    // run takes.
    QStringList presentNames() const;
    // The needed files that cannot be found.
    std::vector<RunFile> missing() const;
    // The name of the file of `field` (1, 2, 4 ... 9), as the model reads it.
    QString nameOf(int field) const;

    QString weather() const { return nameOf(1); }
    QString management() const { return nameOf(2); }
    QString soil() const { return nameOf(4); }
    QString initial() const { return nameOf(5); }
    QString genetics() const { return nameOf(6); }
};

// The files of a run of the crop model in `ceresDir`, found whatever their
// case. A missing or unreadable SGEXP.DIR, one with no experiment, or a
// name that is not a plain file name throws UserError naming it; needed files
// that are missing are listed (missing()), not thrown.
RunFiles ListRunFiles(const QString &ceresDir);

// Throws UserError naming every needed file of `files` that cannot be found.
void CheckRunFiles(const RunFiles &files);

// ListRunFiles, then CheckRunFiles: the files of a run that can start.
RunFiles RequiredRunFiles(const QString &ceresDir);

} // namespace zarn::cropmodel
