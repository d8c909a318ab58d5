// Stored calibrations and the calibrated variety saved beside the others.
#include "base/messages.h"
#include "base/paths.h"
#include "base/usererror.h"
#include "cropmodel/inputfiles.h"
#include "data/database.h"
#include "data/schema.h"
#include "processing/calibration.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

namespace zarn::processing {

namespace {

QJsonArray arrayOf(const Coefficients &c) {
    QJsonArray a;
    for (double v : c)
        a.append(v);
    return a;
}

Coefficients coefficientsOf(const QJsonValue &v) {
    const QJsonArray a = v.toArray();
    if (a.size() != CoefficientCount)
        throw UserError(kCalibrationTitle, QStringLiteral("A stored calibration is damaged: a "
                                                          "set of coefficients has %1 values.")
                                               .arg(a.size()));
    Coefficients c{};
    for (int i = 0; i < CoefficientCount; ++i)
        c[static_cast<std::size_t>(i)] = a[i].toDouble();
    return c;
}

// NaN is kept as null.
QJsonValue number(double v) {
    return std::isfinite(v) ? QJsonValue(v) : QJsonValue();
}
double numberOf(const QJsonValue &v) {
    return v.isDouble() ? v.toDouble() : std::numeric_limits<double>::quiet_NaN();
}

QJsonObject stageJson(const StageResult &s) {
    QJsonArray coefficients;
    for (int c : s.coefficients)
        coefficients.append(c);
    return {{"ran", s.ran},
            {"coefficients", coefficients},
            {"sets", s.sets},
            {"impossible", s.impossible},
            {"mean", arrayOf(s.mean)},
            {"sd", arrayOf(s.sd)},
            {"best", arrayOf(s.best)},
            {"bestLogLikelihood", number(s.bestLogLikelihood)},
            {"refined", arrayOf(s.refined)},
            {"refinedLogLikelihood", number(s.refinedLogLikelihood)},
            {"refineEvaluations", s.refineEvaluations},
            {"refineNote", s.refineNote}};
}

StageResult stageOf(const QJsonObject &o) {
    StageResult s;
    s.ran = o["ran"].toBool();
    for (const QJsonValue &c : o["coefficients"].toArray())
        s.coefficients << c.toInt();
    s.sets = o["sets"].toInt();
    s.impossible = o["impossible"].toInt();
    if (s.ran) {
        s.mean = coefficientsOf(o["mean"]);
        s.sd = coefficientsOf(o["sd"]);
        s.best = coefficientsOf(o["best"]);
        s.refined = coefficientsOf(o["refined"]);
    }
    s.bestLogLikelihood = numberOf(o["bestLogLikelihood"]);
    s.refinedLogLikelihood = numberOf(o["refinedLogLikelihood"]);
    s.refineEvaluations = o["refineEvaluations"].toInt();
    s.refineNote = o["refineNote"].toString();
    return s;
}

QJsonObject statsJson(const cropmodel::FitStatistics &f) {
    return {{"n", f.n},
            {"rmse", number(f.rmse)},
            {"nrmse", number(f.nrmse)},
            {"bias", number(f.meanBias)},
            {"d", number(f.d)}};
}

cropmodel::FitStatistics statsOf(const QJsonObject &o) {
    cropmodel::FitStatistics f;
    f.n = o["n"].toInt();
    f.rmse = numberOf(o["rmse"]);
    f.nrmse = numberOf(o["nrmse"]);
    f.meanBias = numberOf(o["bias"]);
    f.d = numberOf(o["d"]);
    return f;
}

} // namespace

QByteArray CalibrationResultJson(const CalibrationResult &r) {
    QJsonArray fits, points;
    for (const VariableFit &f : r.fits)
        fits.append(QJsonObject{{"trial", f.trial},
                                {"variable", f.variable},
                                {"before", statsJson(f.before)},
                                {"after", statsJson(f.after)}});
    for (const FitPoint &p : r.points)
        points.append(QJsonObject{{"trial", p.trial},
                                  {"variable", p.variable},
                                  {"observed", number(p.observed)},
                                  {"before", number(p.before)},
                                  {"after", number(p.after)}});
    const QJsonObject o{{"start", arrayOf(r.start)},
                        {"final", arrayOf(r.final)},
                        {"phenology", stageJson(r.phenology)},
                        {"growth", stageJson(r.growth)},
                        {"fits", fits},
                        {"points", points},
                        {"runs", r.runs},
                        {"seconds", r.seconds},
                        {"cancelled", r.cancelled}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

CalibrationResult CalibrationResultOfJson(const QByteArray &json) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (!doc.isObject())
        throw UserError(
            kCalibrationTitle,
            QStringLiteral("A stored calibration is damaged: %1.").arg(error.errorString()));
    const QJsonObject o = doc.object();
    CalibrationResult r;
    r.start = coefficientsOf(o["start"]);
    r.final = coefficientsOf(o["final"]);
    r.phenology = stageOf(o["phenology"].toObject());
    r.growth = stageOf(o["growth"].toObject());
    for (const QJsonValue &v : o["fits"].toArray()) {
        const QJsonObject f = v.toObject();
        r.fits.push_back({f["trial"].toString(), f["variable"].toString(),
                          statsOf(f["before"].toObject()), statsOf(f["after"].toObject())});
    }
    for (const QJsonValue &v : o["points"].toArray()) {
        const QJsonObject p = v.toObject();
        r.points.push_back({p["trial"].toString(), p["variable"].toString(),
                            numberOf(p["observed"]), numberOf(p["before"]), numberOf(p["after"])});
    }
    r.runs = o["runs"].toInt();
    r.seconds = o["seconds"].toDouble();
    r.cancelled = o["cancelled"].toBool();
    return r;
}

int SaveCalibration(const QString &databasePath, const QString &name, const QString &variety,
                    const QList<CalibrationTrial> &trials, const CalibrationOptions &options,
                    const CalibrationResult &result) {
    db::Database database = db::Database::open(databasePath);
    int id = 0;
    {
        db::Transaction transaction(database);
        db::EnsureSchemaTable(database, kCalibrationTable);
        const QString what =
            QStringLiteral("Storing the calibration in table Calibration of %1").arg(databasePath);
        QSqlQuery top = db::runQuery(
            database, QStringLiteral("SELECT MAX(\"CalibrationID\") FROM \"Calibration\""), {},
            what);
        id = (top.next() ? top.value(0).toInt() : 0) + 1;
        QStringList labels;
        for (const CalibrationTrial &t : trials)
            labels << t.label;
        db::runQuery(database,
                     QStringLiteral("INSERT INTO \"Calibration\" (\"CalibrationID\", \"Name\", "
                                    "\"Created\", \"Variety\", \"Trials\", \"Seed\", \"Sets\", "
                                    "\"Result\") VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                     {id, name, QDateTime::currentDateTime().toString(Qt::ISODate), variety,
                      labels.join(u'\n'), QString::number(options.seed), options.count,
                      QString::fromUtf8(CalibrationResultJson(result))},
                     what);
        transaction.commit();
    }
    database.close();
    return id;
}

QList<SavedCalibration> ListCalibrations(const QString &databasePath) {
    db::Database database = db::Database::open(databasePath);
    QList<SavedCalibration> out;
    if (database.hasTable(kCalibrationTable)) {
        QSqlQuery q = db::runQuery(
            database,
            QStringLiteral("SELECT \"CalibrationID\", \"Name\", \"Created\", \"Variety\" FROM "
                           "\"Calibration\" ORDER BY \"CalibrationID\" DESC"),
            {}, QStringLiteral("Listing the calibrations of %1").arg(databasePath));
        while (q.next())
            out << SavedCalibration{q.value(0).toInt(), q.value(1).toString(),
                                    q.value(2).toString(), q.value(3).toString()};
    }
    database.close();
    return out;
}

CalibrationResult LoadCalibration(const QString &databasePath, int id) {
    db::Database database = db::Database::open(databasePath);
    QByteArray json;
    bool found = false;
    if (database.hasTable(kCalibrationTable)) {
        QSqlQuery q = db::runQuery(
            database,
            QStringLiteral("SELECT \"Result\" FROM \"Calibration\" WHERE \"CalibrationID\" = ?"),
            {id}, QStringLiteral("Reading calibration %1 of %2").arg(id).arg(databasePath));
        if (q.next()) {
            found = true;
            json = q.value(0).toString().toUtf8();
        }
    }
    database.close();
    if (!found)
        throw UserError(
            kCalibrationTitle,
            QStringLiteral("There is no calibration %1 in %2.").arg(id).arg(databasePath));
    return CalibrationResultOfJson(json);
}

int SaveCalibratedVariety(const QString &programDir, const QString &ceresDir,
                          const QString &startVariety, const QString &name, const Coefficients &c) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw UserError(kCalibrationTitle, QStringLiteral("Give the new variety a name."));
    // The variety file's name runs straight into P1: a digit or point at its
    // end would be read as part of P1.
    if (trimmed.size() > 40 || trimmed.back().isDigit() || trimmed.back() == u'.')
        throw UserError(kCalibrationTitle,
                        QStringLiteral("The variety name \"%1\" cannot be written to the variety "
                                       "file: at most 40 characters, not ending in a digit or "
                                       "point.")
                            .arg(printable(trimmed)));
    for (int k = 0; k < CoefficientCount; ++k)
        if (!(c[static_cast<std::size_t>(k)] >= CoefficientLowest(k) &&
              c[static_cast<std::size_t>(k)] <= CoefficientHighest(k)))
            throw UserError(kCalibrationTitle,
                            QStringLiteral("%1 is %2, beyond what the variety file can hold.")
                                .arg(CoefficientName(k))
                                .arg(c[static_cast<std::size_t>(k)]));
    db::Database database = db::Database::open(referenceDatabase(programDir));
    int number = 0;
    {
        db::Transaction transaction(database);
        const QString what =
            QStringLiteral("Adding the variety to table Variety of %1").arg(database.path());
        QSqlQuery same = db::runQuery(
            database,
            QStringLiteral("SELECT COUNT(*) FROM \"Variety\" WHERE TRIM(\"VarietyName\") = ? "
                           "COLLATE NOCASE"),
            {trimmed}, what);
        if (same.next() && same.value(0).toInt() > 0)
            throw UserError(kCalibrationTitle,
                            QStringLiteral("A variety named \"%1\" is already in table Variety: "
                                           "choose another name.")
                                .arg(printable(trimmed)));
        QSqlQuery start = db::runQuery(
            database,
            QStringLiteral("SELECT rowid FROM \"Variety\" WHERE TRIM(\"VarietyName\") = ? COLLATE "
                           "NOCASE ORDER BY rowid DESC LIMIT 1"),
            {startVariety.trimmed()}, what);
        if (!start.next())
            throw UserError(
                kCalibrationTitle,
                QStringLiteral("The variety \"%1\" started from is not in table Variety.")
                    .arg(printable(startVariety)));
        const qint64 row = start.value(0).toLongLong();
        QSqlQuery top = db::runQuery(
            database, QStringLiteral("SELECT MAX(\"VarietyNumber\") FROM \"Variety\""), {}, what);
        number = (top.next() ? top.value(0).toInt() : 0) + 1;
        if (number > 99)
            throw UserError(
                kCalibrationTitle,
                QStringLiteral("Table Variety has no variety number left (at most 99)."));
        same.finish();
        start.finish();
        top.finish();
        // A copy of the starting variety's row (its processing values stay),
        // then its name, number and coefficients.
        db::runQuery(
            database,
            QStringLiteral("INSERT INTO \"Variety\" SELECT * FROM \"Variety\" WHERE rowid = ?"),
            {row}, what);
        db::runQuery(
            database,
            QStringLiteral("UPDATE \"Variety\" SET \"VarietyName\" = ?, "
                           "\"VarietyNumber\" = ?, \"DegDaysEmergeToJuvenile\" = ?, "
                           "\"OptimalPotoperiod\" = ?, \"SpeedOfDevelopment\" = ?, "
                           "\"DegDaysFloraToMaturity\" = ?, \"CorrectionStalk&Leaves\" = "
                           "?, \"CorrectionStalk&Epis\" = ? WHERE rowid = (SELECT "
                           "MAX(rowid) FROM \"Variety\")"),
            {trimmed, number, c[P1], c[P2O], c[P2R], c[P5], c[Correction1], c[Correction2]}, what);
        // The file last: when it cannot be written the row goes with the
        // transaction, and the file is as it was (whole-file rewrite).
        cropmodel::WriteVariety(ceresDir, VarietyValuesOf(c, trimmed, number));
        transaction.commit();
    }
    database.close();
    return number;
}

} // namespace zarn::processing
