#include "cropmodel/runfiles.h"

#include "base/messages.h"
#include "base/textfiles.h"
#include "base/usererror.h"
#include "cropmodel/filelayout.h"

#include <QFileInfo>

#include <algorithm>

namespace zarn::cropmodel {

namespace {

// The fields of an experiment in the order a run lists them, with the usual
// name the model reads when the field is blank (none: the field must name it
// or the file is not part of the run).
struct FieldRule {
    int field;
    const char *role;
    std::string_view usual;
    bool needed;
};
const FieldRule kFields[] = {
    {1, "weather file", {}, true},
    {2, "crop-management file", cropfiles::cropman::kFile, true},
    {4, "soil profile", cropfiles::soil::kFile, true},
    {5, "initial-conditions file", {}, true},
    {6, "variety file", cropfiles::genetics::kFile, true},
    {7, "nitrogen balance file", {}, false},
    {8, "irrigation schedule", cropfiles::schedule::kIrrigationFile, false},
    {9, "fertiliser schedule", cropfiles::schedule::kFertiliserFile, false},
    {10, "File A", {}, false},
    {11, "File B", {}, false},
};

QString fieldText(const ExperimentRecord &e, int field) {
    switch (field) {
    case 1:
        return e.file1();
    case 2:
        return e.file2();
    case 10:
        return e.fileA();
    case 11:
        return e.fileB();
    default:
        return e.file(field);
    }
}

QString fieldName(int field) {
    if (field == 10)
        return QStringLiteral("File A");
    if (field == 11)
        return QStringLiteral("File B");
    return QStringLiteral("File %1").arg(field);
}

} // namespace

QStringList RunFiles::presentNames() const {
    QStringList names;
    for (const RunFile &f : files)
        if (f.present && !names.contains(f.name, Qt::CaseInsensitive))
            names << f.name; // a file two fields name is one file
    return names;
}

std::vector<RunFile> RunFiles::missing() const {
    std::vector<RunFile> out;
    for (const RunFile &f : files)
        if (f.needed && !f.present && std::none_of(out.begin(), out.end(), [&](const RunFile &o) {
                return o.name == f.name;
            }))
            out.push_back(f);
    return out;
}

QString RunFiles::nameOf(int field) const {
    for (const RunFile &f : files)
        if (f.field == field)
            return f.name;
    return QString();
}

RunFiles ListRunFiles(const QString &ceresDir) {
    RunFiles run;
    run.ceresDir = ceresDir;
    const std::vector<ExperimentRecord> all = ReadExperiments(ceresDir);
    if (all.empty())
        throw UserError(kFileErrorTitle,
                        QStringLiteral("The experiment directory %1 holds no experiment, so the "
                                       "crop model has nothing to run.")
                            .arg(ceresDir + kExperimentFile));
    run.experiment = all.back();

    const auto add = [&](RunFile f) {
        const QString path = findFile(ceresDir, f.name);
        f.present = QFileInfo(path).isFile();
        if (f.present)
            f.name = QFileInfo(path).fileName();
        run.files.push_back(f);
    };
    add(RunFile{0, QStringLiteral("experiment directory"), kExperimentFile, false, true, false});

    const QString code = run.experiment.code().trimmed();
    for (const FieldRule &rule : kFields) {
        RunFile f;
        f.field = rule.field;
        f.role = QString::fromLatin1(rule.role);
        f.needed = rule.needed;
        const QString given = fieldText(run.experiment, rule.field).trimmed();
        if (!given.isEmpty()) {
            f.named = true;
            f.name = checkedPlainName(given, kExperimentFile,
                                      QStringLiteral("%1 (%2 of experiment %3)")
                                          .arg(f.role, fieldName(rule.field), printable(code)));
        } else if (!rule.usual.empty()) {
            f.name = layoutText(rule.usual);
        } else {
            if (rule.needed)
                throw UserError(kFileErrorTitle,
                                QStringLiteral("The experiment %1 of %2 names no %3 (%4); every "
                                               "run of the crop model needs one.")
                                    .arg(printable(code), ceresDir + kExperimentFile, f.role,
                                         fieldName(rule.field)));
            continue;
        }
        add(f);
    }
    return run;
}

void CheckRunFiles(const RunFiles &files) {
    const std::vector<RunFile> missing = files.missing();
    if (missing.empty())
        return;
    QStringList lines;
    for (const RunFile &f : missing)
        lines << (f.named ? QStringLiteral("the %1 %2 (%3 of the experiment)")
                                .arg(f.role, printable(f.name), fieldName(f.field))
                          : QStringLiteral("the %1 %2 (%3 of the experiment is blank, so the "
                                           "file of the usual name)")
                                .arg(f.role, printable(f.name), fieldName(f.field)));
    throw UserError(kFileErrorTitle,
                    QStringLiteral("The crop model cannot run experiment %1: %2 cannot be found "
                                   "in %3.")
                        .arg(printable(files.experiment.code().trimmed()),
                             lines.join(QStringLiteral("; ")), files.ceresDir));
}

RunFiles RequiredRunFiles(const QString &ceresDir) {
    RunFiles files = ListRunFiles(ceresDir);
    CheckRunFiles(files);
    return files;
}

} // namespace zarn::cropmodel
