#include "cropmodel/runs.h"

#include "base/csvfile.h"
#include "base/textfiles.h"
#include "cropmodel/experiments.h"
#include "cropmodel/filelayout.h"
#include "cropmodel/modelrun.h"
#include "cropmodel/runfiles.h"
#include "data/database.h"
#include "data/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <optional>

namespace zarn::cropmodel {

namespace {

template <std::size_t N> QStringList layoutNames(const std::array<std::string_view, N> &names) {
    QStringList out;
    for (const std::string_view name : names)
        out << layoutText(name);
    return out;
}

const QStringList kOutputs = layoutNames(cropfiles::outputs::kFiles);

// Inputs the model reads besides the files the experiment names.
const QStringList kFixedInputs = layoutNames(cropfiles::kUsualInputs);

// The precision of the season's quantities as the model writes them: biomass
// in t/ha to 0.01, water (rain, irrigation, evaporation, transpiration) in mm
// to 0.1. Sums of the water balance rows are shown at that precision.
constexpr int kBiomassDecimals = 2;
constexpr int kWaterDecimals = 1;

[[noreturn]] void runsError(const QString &text) {
    throw UserError(kRunsErrorTitle, text);
}

QString irrigationName(int option) {
    switch (option) {
    case 1:
        return QStringLiteral("1 None");
    case 2:
        return QStringLiteral("2 User Defined (irrigate.sg6)");
    case 3:
        return QStringLiteral("3 Automatic");
    case 4:
        return QStringLiteral("4 No Stress");
    }
    return QString();
}

// "1996-03-15" or "1996/03/15" at the start of a text.
QDate leadingDate(const QString &text) {
    static const QRegularExpression re(QStringLiteral("^(\\d{4})[-/](\\d{2})[-/](\\d{2})"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return {};
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

double leadingNumber(const QString &text) {
    static const QRegularExpression re(QStringLiteral("^\\s*(-?\\d+(?:\\.\\d*)?|-?\\.\\d+)"));
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : kNoValue;
}

// The date of day of year `doy` on or after `from`.
QDate dayOnOrAfter(const QDate &from, int doy) {
    if (!from.isValid() || doy < 1 || doy > 366)
        return {};
    QDate d = QDate(from.year(), 1, 1).addDays(doy - 1);
    if (d < from)
        d = QDate(from.year() + 1, 1, 1).addDays(doy - 1);
    return d;
}

QString isoOrEmpty(const QDate &d) {
    return csvDate(d);
}

QVariant numberOrNull(double v) {
    return std::isfinite(v) ? QVariant(v) : QVariant(QMetaType(QMetaType::Double));
}

double numberOf(const QVariant &v) {
    return v.isNull() ? kNoValue : v.toDouble();
}

struct Db {
    db::Database base;
    explicit Db(const QString &path) : base(db::Database::open(path)) {}
    QSqlQuery query() const { return QSqlQuery(base.connection()); }
    void exec(QSqlQuery &q) const {
        if (!q.exec())
            runsError(QStringLiteral("The table %1 of %2 could not be used: %3")
                          .arg(kRunsTable, base.path(), q.lastError().text()));
    }
};

// The table as the schema script declares it, for a database made before the
// run history.
void createTable(const Db &d) {
    try {
        db::EnsureSchemaTable(d.base, kRunsTable);
    } catch (const UserError &e) {
        runsError(QStringLiteral("The table %1 could not be added to %2: %3")
                      .arg(kRunsTable, d.base.path(), e.text()));
    }
}

QStringList recordLines(const RunRecord &r) {
    const RunSummary &s = r.summary;
    return {QStringLiteral("number=%1").arg(r.number),
            QStringLiteral("time=") + r.time.toString(Qt::ISODate),
            QStringLiteral("experiment=") + s.experimentCode,
            QStringLiteral("title=") + s.experimentTitle,
            QStringLiteral("variety=") + s.variety,
            QStringLiteral("sowing=") + isoOrEmpty(s.sowingDate),
            QStringLiteral("irrigation=") + s.irrigation,
            QStringLiteral("weather=") + s.weatherFile,
            QStringLiteral("biomass_t_ha=") + csvNumber(s.biomass, kBiomassDecimals),
            QStringLiteral("flowering=") + isoOrEmpty(s.floweringDate),
            QStringLiteral("maturity=") + isoOrEmpty(s.maturityDate),
            QStringLiteral("season_days=") + csvNumber(s.seasonDays, 0),
            QStringLiteral("rain_mm=") + csvNumber(s.rain, kWaterDecimals),
            QStringLiteral("irrigation_mm=") + csvNumber(s.irrigationMm, kWaterDecimals),
            QStringLiteral("water_use_mm=") + csvNumber(s.waterUse, kWaterDecimals),
            QStringLiteral("failed=") + (r.failed ? QStringLiteral("yes") : QStringLiteral("no")),
            QStringLiteral("message=") +
                QString(r.message).replace(QLatin1Char('\n'), QLatin1Char(' '))};
}

// The files to keep from `ceresDir`: the files of the run (ListRunFiles) and
// the outputs, each found whatever its case and kept once; only plain files
// that exist. An experiment directory that cannot be read keeps the inputs
// of their usual names.
QStringList filesToKeep(const QString &ceresDir) {
    QStringList names;
    try {
        names = ListRunFiles(ceresDir).presentNames();
    } catch (const UserError &) {
        names = kFixedInputs;
    }
    names << kOutputs;
    QStringList found, seen;
    for (const QString &n : names) {
        const QString path = findFile(ceresDir, n);
        const QString actual = QFileInfo(path).fileName();
        if (seen.contains(actual, Qt::CaseInsensitive) || !QFileInfo(path).isFile())
            continue;
        seen << actual;
        found << actual;
    }
    return found;
}

const char *const kSelectRuns =
    "SELECT \"RunNumber\", \"Label\", \"RunTime\", \"Experiment\", \"Title\", \"Variety\", "
    "\"SowingDate\", \"Irrigation\", \"WeatherFile\", \"Biomass\", \"Flowering\", "
    "\"Maturity\", \"SeasonDays\", \"Rain\", \"Irrigated\", \"WaterUse\", \"Failed\", "
    "\"Message\" FROM \"ModelRuns\" ";

// Writes a new file of the run folder without forcing it to disk: the record
// of the run lists each copy with its size and ends with a line of its own,
// so a copy or record that a crash cut short shows as damaged.
void copyBytes(const QByteArray &bytes, const QString &to) {
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) || out.write(bytes) != bytes.size() ||
        !out.flush())
        runsError(
            QStringLiteral("The file %1 could not be written: %2").arg(to, out.errorString()));
}

void copyPlain(const QString &from, const QString &to) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        runsError(QStringLiteral("The file %1 could not be copied into the run folder: %2")
                      .arg(from, in.errorString()));
    copyBytes(in.readAll(), to);
}

RunRecord recordFrom(const QSqlQuery &q) {
    RunRecord r;
    // Texts at the widths of the run's fields, however long the stored ones are.
    const auto text = [&q](int column, int width) {
        return q.value(column).toString().left(width);
    };
    r.number = q.value(0).toInt();
    r.label = text(1, kRunLabelWidth);
    r.time = QDateTime::fromString(q.value(2).toString(), Qt::ISODate);
    RunSummary &s = r.summary;
    s.experimentCode = text(3, kRunCodeWidth);
    s.experimentTitle = text(4, kRunTitleWidth);
    s.variety = text(5, kRunTextWidth);
    s.sowingDate = QDate::fromString(q.value(6).toString(), Qt::ISODate);
    s.irrigation = text(7, kRunTextWidth);
    s.weatherFile = text(8, kRunTextWidth);
    s.biomass = numberOf(q.value(9));
    s.floweringDate = QDate::fromString(q.value(10).toString(), Qt::ISODate);
    s.maturityDate = QDate::fromString(q.value(11).toString(), Qt::ISODate);
    s.seasonDays = numberOf(q.value(12));
    s.rain = numberOf(q.value(13));
    s.irrigationMm = numberOf(q.value(14));
    s.waterUse = numberOf(q.value(15));
    r.failed = q.value(16).toInt() != 0;
    r.message = q.value(17).toString();
    return r;
}

} // namespace

RunSummary ReadRunSummary(const QStringList &lines) {
    RunSummary s;
    static const QRegularExpression stageRow(QStringLiteral(
        "^\\s*(\\d{1,2}) ([A-Za-z]{3})\\s+(\\d{1,3})\\s+([A-Z][A-Z ]*[A-Z])\\s+(-?[\\d.]+)\\s+"
        "(-?[\\d.]+)\\s+(-?\\d+)"));
    struct Stage {
        int doy;
        double biomass;
        int dap;
    };
    std::optional<Stage> flowering, maturity;
    double maturityBiomassLine = kNoValue;
    bool inBalance = false;
    QStringList balanceColumns;    // RAIN ... DRAIN, in header order
    double sums[4] = {0, 0, 0, 0}; // rain, irrigation, evaporation, transpiration
    bool balanceFound = false;

    for (const QString &line : lines) {
        if (inBalance) {
            if (line.trimmed().isEmpty()) {
                inBalance = false;
                continue;
            }
            // The numbers stand at the end of the row, one per column title.
            const QStringList tokens = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (tokens.size() < balanceColumns.size())
                continue;
            const qsizetype first = tokens.size() - balanceColumns.size();
            const QString names[4] = {"RAIN", "IRRIG", "EVAP", "TRANSP"};
            for (int k = 0; k < 4; ++k) {
                const qsizetype col = balanceColumns.indexOf(names[k]);
                if (col >= 0)
                    sums[k] += tokens[first + col].toDouble();
            }
            balanceFound = true;
            continue;
        }
        if (line.contains(QStringLiteral("RAIN")) && line.contains(QStringLiteral("TRANSP")) &&
            line.trimmed().startsWith(QStringLiteral("From"))) {
            const QStringList tokens = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const qsizetype to = tokens.indexOf(QStringLiteral("To"));
            balanceColumns = tokens.mid(to + 1);
            inBalance = !balanceColumns.isEmpty();
            continue;
        }
        const auto m = stageRow.match(line);
        if (m.hasMatch()) {
            const Stage st{m.captured(3).toInt(), m.captured(5).toDouble(), m.captured(7).toInt()};
            const QString stage = m.captured(4);
            if (stage == QStringLiteral("FLOWERING"))
                flowering = st;
            else if (stage == QStringLiteral("PHYSIOLOGICAL MATURITY"))
                maturity = st;
            continue;
        }
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString label = line.left(colon).trimmed();
        const QString value = line.mid(colon + 1).trimmed();
        if (label == QStringLiteral("Experiment")) {
            s.experimentCode = value.section(QLatin1Char(' '), 0, 0);
            s.experimentTitle = value.section(QLatin1Char(' '), 1).trimmed();
        } else if (label == QStringLiteral("Weather file")) {
            s.weatherFile = value.section(QLatin1Char(','), 0, 0).trimmed();
        } else if (label == QStringLiteral("Variety")) {
            s.variety = value;
        } else if (label == QStringLiteral("Irrigation")) {
            s.irrigation = value;
        } else if (label == QStringLiteral("Planting date")) {
            s.sowingDate = leadingDate(value);
        } else if (label.startsWith(QStringLiteral("Above-ground dry biomass at maturity"))) {
            maturityBiomassLine = leadingNumber(value);
        }
    }

    if (flowering)
        s.floweringDate = dayOnOrAfter(s.sowingDate, flowering->doy);
    if (maturity) {
        s.maturityDate = dayOnOrAfter(s.sowingDate, maturity->doy);
        s.seasonDays = maturity->dap;
        s.biomass = maturity->biomass / 100.0;
    }
    if (std::isfinite(maturityBiomassLine))
        s.biomass = maturityBiomassLine;
    if (balanceFound) {
        s.rain = sums[0];
        s.irrigationMm = sums[1];
        s.waterUse = sums[2] + sums[3];
    }
    return s;
}

RunSummary ReadRunInputs(const QString &ceresDir) {
    RunSummary s;
    int year = 0;
    // The files the run read: those the experiment names, else their usual names.
    QString management = layoutText(cropfiles::cropman::kFile);
    QString genetics = layoutText(cropfiles::genetics::kFile);
    try {
        const RunFiles files = ListRunFiles(ceresDir);
        const ExperimentRecord &e = files.experiment;
        s.experimentCode = e.code().trimmed();
        s.experimentTitle = e.title().trimmed();
        s.weatherFile = files.weather();
        management = files.management();
        genetics = files.genetics();
        bool ok = false;
        namespace x = cropfiles::experiment;
        const int yy = fieldText(e.line1, x::kLine1, x::Year).toInt(&ok);
        if (ok)
            year = cropfiles::fullYear(yy);
    } catch (const UserError &) {
    }
    try {
        const QStringList man = readLines(ceresDir, management);
        if (man.size() >= 2) {
            namespace c = cropfiles::cropman;
            const QString &l = man[1];
            const int start = fieldText(l, c::kValues, c::StartDay).trimmed().toInt();
            const int planting = fieldText(l, c::kValues, c::PlantingDay).trimmed().toInt();
            s.irrigation =
                irrigationName(fieldText(l, c::kValues, c::IrrigationOption).trimmed().toInt());
            if (year > 0 && start >= 1 && planting >= 1)
                s.sowingDate = dayOnOrAfter(QDate(year, 1, 1).addDays(start - 1), planting);
        }
    } catch (const UserError &) {
    }
    try {
        for (const QString &l : readLines(ceresDir, genetics)) {
            static const QRegularExpression re(
                QStringLiteral("^\\s*(\\d+)\\s+(.*?)\\s*\\d{0,3}\\.\\d"));
            const auto m = re.match(l);
            if (m.hasMatch()) {
                s.variety = m.captured(1) + QLatin1Char(' ') + m.captured(2);
                break;
            }
        }
    } catch (const UserError &) {
    }
    return s;
}

QString RunRecord::displayLabel() const {
    return label.isEmpty() ? QStringLiteral("Run %1").arg(number) : label;
}

QString runFolder(const QString &ceresDir, int number) {
    return ceresDir + kRunsFolder + QLatin1Char('/') +
           QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0')) + QLatin1Char('/');
}

RunFolderState runFolderState(const QString &ceresDir, const RunRecord &run) {
    const QString dir = runFolder(ceresDir, run.number);
    QFile record(dir + kRunRecordFile);
    if (!record.open(QIODevice::ReadOnly))
        return RunFolderState::Missing;
    QStringList files;
    const QStringList lines = splitLines(record.readAll());
    if (lines.isEmpty() || lines.back() != QStringLiteral("complete=yes"))
        return RunFolderState::Missing;
    for (const QString &line : lines) {
        if (!line.startsWith(QStringLiteral("file=")))
            continue;
        const QString name = line.mid(5).section(QLatin1Char(','), 0, 0);
        bool ok = false;
        const qint64 size = line.section(QLatin1Char(','), -1).toLongLong(&ok);
        const QFileInfo copy(dir + name);
        if (!ok || !copy.isFile() || copy.size() != size)
            return RunFolderState::Missing;
        files << name;
    }
    if (!run.failed)
        for (const QString &out : kOutputs)
            if (!files.contains(out, Qt::CaseInsensitive))
                return RunFolderState::Missing;
    return RunFolderState::Complete;
}

void ensureRunsTable(const QString &dbPath) {
    const Db d(dbPath);
    if (!d.base.hasTable(kRunsTable))
        createTable(d);
}

RunRecord KeepRun(const QString &ceresDir, const QString &dbPath, bool failed,
                  const QString &message, const QDateTime &time) {
    const Db d(dbPath);
    if (!d.base.hasTable(kRunsTable))
        createTable(d);

    RunRecord run;
    run.time = time.addMSecs(-time.time().msec());
    run.failed = failed;
    run.message = message;
    run.summary = ReadRunInputs(ceresDir);
    const QString out1 = findFile(ceresDir, QStringLiteral("OUT1.SG"));
    if (!failed && QFileInfo(out1).isFile()) {
        try {
            const RunSummary fromOutput = ReadRunSummary(readLinesAt(out1));
            const RunSummary inputs = run.summary;
            run.summary = fromOutput;
            // The inputs fill in what the output does not say.
            auto fill = [](QString &field, const QString &input) {
                if (field.isEmpty())
                    field = input;
            };
            fill(run.summary.experimentCode, inputs.experimentCode);
            fill(run.summary.experimentTitle, inputs.experimentTitle);
            fill(run.summary.variety, inputs.variety);
            fill(run.summary.irrigation, inputs.irrigation);
            fill(run.summary.weatherFile, inputs.weatherFile);
            if (!run.summary.sowingDate.isValid())
                run.summary.sowingDate = inputs.sowingDate;
        } catch (const UserError &) {
            // an unreadable output keeps the summary of the inputs
        }
    }

    QSqlQuery q = d.query();
    q.prepare(QStringLiteral("SELECT MAX(\"RunNumber\") FROM \"ModelRuns\""));
    d.exec(q);
    int number = q.next() ? q.value(0).toInt() + 1 : 1;

    const QString runsDir = ceresDir + kRunsFolder + QLatin1Char('/');
    if (!QDir().mkpath(runsDir))
        runsError(QStringLiteral("The runs folder %1 could not be made.").arg(runsDir));
    // A folder left by hand under the next number is never overwritten.
    while (QFileInfo::exists(runFolder(ceresDir, number)))
        ++number;
    run.number = number;

    const QString temp =
        runsDir + QStringLiteral(".part-%1-%2").arg(QCoreApplication::applicationPid()).arg(number);
    QDir(temp).removeRecursively();
    if (!QDir().mkpath(temp))
        runsError(QStringLiteral("The run folder %1 could not be made.").arg(temp));
    const auto discard = [&temp] { QDir(temp).removeRecursively(); };
    try {
        QStringList record = recordLines(run);
        for (const QString &name : filesToKeep(ceresDir)) {
            copyPlain(ceresDir + name, temp + QLatin1Char('/') + name);
            record << QStringLiteral("file=%1,%2").arg(name).arg(QFileInfo(ceresDir + name).size());
        }
        // The last line says the record is whole; like the copies, it is not
        // forced to disk (the table row is), so keeping a run costs no more
        // than the model's own writes.
        record << QStringLiteral("complete=yes");
        copyBytes(joinLines(record), temp + QLatin1Char('/') + kRunRecordFile);
        const QString final = withoutTrailingSlash(runFolder(ceresDir, number));
        if (!QDir().rename(temp, final))
            runsError(QStringLiteral("The run folder %1 could not be made.").arg(final));
    } catch (...) {
        discard();
        throw;
    }

    try {
        const RunSummary &s = run.summary;
        q.prepare(QStringLiteral(
            "INSERT INTO \"ModelRuns\" (\"RunNumber\", \"Label\", \"RunTime\", \"Experiment\", "
            "\"Title\", \"Variety\", \"SowingDate\", \"Irrigation\", \"WeatherFile\", \"Biomass\", "
            "\"Flowering\", \"Maturity\", \"SeasonDays\", \"Rain\", \"Irrigated\", \"WaterUse\", "
            "\"Failed\", \"Message\") VALUES (?, '', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?)"));
        q.addBindValue(run.number);
        q.addBindValue(run.time.toString(Qt::ISODate));
        q.addBindValue(s.experimentCode);
        q.addBindValue(s.experimentTitle);
        q.addBindValue(s.variety);
        q.addBindValue(isoOrEmpty(s.sowingDate));
        q.addBindValue(s.irrigation);
        q.addBindValue(s.weatherFile);
        q.addBindValue(numberOrNull(s.biomass));
        q.addBindValue(isoOrEmpty(s.floweringDate));
        q.addBindValue(isoOrEmpty(s.maturityDate));
        q.addBindValue(std::isfinite(s.seasonDays)
                           ? QVariant(static_cast<qlonglong>(std::lround(s.seasonDays)))
                           : QVariant(QMetaType(QMetaType::LongLong)));
        q.addBindValue(numberOrNull(s.rain));
        q.addBindValue(numberOrNull(s.irrigationMm));
        q.addBindValue(numberOrNull(s.waterUse));
        q.addBindValue(run.failed ? 1 : 0);
        q.addBindValue(run.message);
        d.exec(q);
    } catch (...) {
        QDir(runFolder(ceresDir, number)).removeRecursively();
        throw;
    }
    return run;
}

std::vector<RunRecord> ReadRuns(const QString &dbPath) {
    const std::vector<int> numbers = ReadRunNumbers(dbPath);
    return numbers.empty() ? std::vector<RunRecord>()
                           : ReadRunPage(dbPath, numbers.front(), static_cast<int>(numbers.size()));
}

std::vector<int> ReadRunNumbers(const QString &dbPath) {
    const Db d(dbPath);
    std::vector<int> numbers;
    if (!d.base.hasTable(kRunsTable))
        return numbers;
    QSqlQuery q = d.query();
    q.setForwardOnly(true);
    q.prepare(
        QStringLiteral("SELECT \"RunNumber\" FROM \"ModelRuns\" ORDER BY \"RunNumber\" DESC"));
    d.exec(q);
    while (q.next())
        numbers.push_back(q.value(0).toInt());
    return numbers;
}

std::vector<RunRecord> ReadRunPage(const QString &dbPath, int fromNumber, int count) {
    const Db d(dbPath);
    std::vector<RunRecord> runs;
    if (!d.base.hasTable(kRunsTable))
        return runs;
    QSqlQuery q = d.query();
    q.setForwardOnly(true);
    q.prepare(QString::fromLatin1(kSelectRuns) +
              QStringLiteral("WHERE \"RunNumber\" <= ? ORDER BY \"RunNumber\" DESC LIMIT ?"));
    q.addBindValue(fromNumber);
    q.addBindValue(count);
    d.exec(q);
    while (q.next())
        runs.push_back(recordFrom(q));
    return runs;
}

void RenameRun(const QString &dbPath, int number, const QString &label) {
    const Db d(dbPath);
    if (!d.base.hasTable(kRunsTable))
        createTable(d);
    if (label.trimmed().size() > kRunLabelWidth)
        runsError(QStringLiteral("The label of a run takes at most %1 characters; the label given "
                                 "has %2, so run %3 keeps its label. Shorten it to %1 characters.")
                      .arg(kRunLabelWidth)
                      .arg(label.trimmed().size())
                      .arg(number));
    QSqlQuery q = d.query();
    q.prepare(QStringLiteral("UPDATE \"ModelRuns\" SET \"Label\" = ? WHERE \"RunNumber\" = ?"));
    q.addBindValue(label.trimmed());
    q.addBindValue(number);
    d.exec(q);
    if (q.numRowsAffected() != 1)
        runsError(QStringLiteral("Run %1 is not in the table %2 of %3.")
                      .arg(number)
                      .arg(kRunsTable, dbPath));
}

void DeleteRun(const QString &ceresDir, const QString &dbPath, int number) {
    const Db d(dbPath);
    if (!d.base.hasTable(kRunsTable))
        createTable(d);
    QSqlQuery q = d.query();
    q.prepare(QStringLiteral("DELETE FROM \"ModelRuns\" WHERE \"RunNumber\" = ?"));
    q.addBindValue(number);
    d.exec(q);
    const QString dir = runFolder(ceresDir, number);
    if (QFileInfo::exists(dir) && !QDir(dir).removeRecursively())
        runsError(QStringLiteral("The run was taken off the list, but its folder %1 could not be "
                                 "removed.")
                      .arg(dir));
}

void RestoreRunOutputs(const QString &ceresDir, const RunRecord &run) {
    if (run.failed)
        runsError(
            QStringLiteral("%1 failed and has no outputs to restore.").arg(run.displayLabel()));
    const QString dir = runFolder(ceresDir, run.number);
    if (runFolderState(ceresDir, run) != RunFolderState::Complete)
        runsError(QStringLiteral("The folder %1 of %2 is missing or damaged, so no output was "
                                 "restored.")
                      .arg(dir, run.displayLabel()));
    std::vector<QByteArray> contents;
    for (const QString &name : kOutputs) {
        QFile f(findFile(dir, name));
        if (!f.open(QIODevice::ReadOnly))
            runsError(QStringLiteral("The output %1 of %2 is missing from its folder %3, so no "
                                     "output was restored.")
                          .arg(name, run.displayLabel(), dir));
        contents.push_back(f.readAll());
    }
    // OUT1.SG last: a reader that finds the new OUT1.SG finds the rest complete.
    for (std::size_t k = kOutputs.size(); k-- > 0;)
        writeBytesAt(findFile(ceresDir, kOutputs[static_cast<qsizetype>(k)]), contents[k],
                     QStringLiteral("restoring the outputs of a run"));
}

QString runTitle(const RunSummary &s) {
    QStringList parts;
    // "1 Amberstalk": the name after the variety's number.
    static const QRegularExpression numbered(QStringLiteral("^\\s*\\d+\\s+"));
    const QString variety = QString(s.variety).remove(numbered).trimmed();
    if (!variety.isEmpty())
        parts << variety;
    const int option = s.irrigation.section(u' ', 0, 0).toInt();
    switch (option) {
    case 1:
        parts << QStringLiteral("rainfed");
        break;
    case 2:
        parts << QStringLiteral("scheduled irrigation");
        break;
    case 3:
        parts << QStringLiteral("automatic irrigation");
        break;
    case 4:
        parts << QStringLiteral("irrigated without water stress");
        break;
    default:
        if (!s.irrigation.trimmed().isEmpty())
            parts << s.irrigation.trimmed();
    }
    if (s.sowingDate.isValid())
        parts << QStringLiteral("sown ") + csvDate(s.sowingDate);
    return parts.isEmpty() ? s.experimentTitle : parts.join(QStringLiteral(", "));
}

QStringList runColumnTitles() {
    return {QStringLiteral("Label"),          QStringLiteral("Run"),
            QStringLiteral("Time"),           QStringLiteral("State"),
            QStringLiteral("Experiment"),     QStringLiteral("Title"),
            QStringLiteral("Variety"),        QStringLiteral("Sowing date"),
            QStringLiteral("Irrigation"),     QStringLiteral("Weather file"),
            QStringLiteral("Biomass (t/ha)"), QStringLiteral("Flowering"),
            QStringLiteral("Maturity"),       QStringLiteral("Season (days)"),
            QStringLiteral("Rain (mm)"),      QStringLiteral("Irrigation (mm)"),
            QStringLiteral("Water use (mm)"), QStringLiteral("Message")};
}

QString runCellText(const RunRecord &run, int column, bool missing) {
    const RunSummary &s = run.summary;
    switch (column) {
    case 0:
        return run.displayLabel();
    case 1:
        return QString::number(run.number);
    case 2:
        return run.time.toString(Qt::ISODate);
    case 3:
        return missing ? QStringLiteral("missing")
                       : (run.failed ? QStringLiteral("failed") : QStringLiteral("ok"));
    case 4:
        return s.experimentCode;
    case 5:
        return runTitle(s);
    case 6:
        return s.variety;
    case 7:
        return csvDate(s.sowingDate);
    case 8:
        return s.irrigation;
    case 9:
        return s.weatherFile;
    case 10:
        return csvNumber(s.biomass, kBiomassDecimals);
    case 11:
        return csvDate(s.floweringDate);
    case 12:
        return csvDate(s.maturityDate);
    case 13:
        return csvNumber(s.seasonDays, 0);
    case 14:
        return csvNumber(s.rain, kWaterDecimals);
    case 15:
        return csvNumber(s.irrigationMm, kWaterDecimals);
    case 16:
        return csvNumber(s.waterUse, kWaterDecimals);
    case 17:
        return run.message;
    }
    return QString();
}

QStringList runRowTexts(const RunRecord &run, bool missing) {
    QStringList texts;
    for (int c = 0; c < kRunColumns; ++c)
        texts << runCellText(run, c, missing);
    return texts;
}

QString runInputsText(const RunRecord &run) {
    const RunSummary &s = run.summary;
    return QStringLiteral("%1\nExperiment: %2 %3\nVariety: %4\nSowing date: %5\nIrrigation: "
                          "%6\nWeather file: %7")
        .arg(run.displayLabel(), s.experimentCode, s.experimentTitle, s.variety,
             csvDate(s.sowingDate), s.irrigation, s.weatherFile);
}

RunOutcome runOutcome(const ModelRunReport &report, const QString &ceresDir) {
    if (!report.started)
        return {true,
                QStringLiteral("The crop model could not be started: ") + report.startProblem};
    QString message;
    if (report.stopped)
        message = QStringLiteral("The crop model was stopped before it ended.");
    else if (report.crashed)
        message = QStringLiteral("The crop model ended abnormally.");
    else if (report.exitCode != 0)
        message = QStringLiteral("The crop model ended with exit status %1.").arg(report.exitCode);
    else if (!QFileInfo(findFile(ceresDir, QStringLiteral("OUT1.SG"))).isFile())
        message = QStringLiteral("The crop model left no OUT1.SG.");
    if (message.isEmpty())
        return {false, QStringLiteral("ended normally")};
    if (!report.errorOutput.isEmpty())
        message += QLatin1Char(' ') + report.errorOutput;
    return {true, message};
}

} // namespace zarn::cropmodel
