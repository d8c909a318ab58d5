// Mill supply plans in tables SupplyPlan, SupplyYear and SupplyDay of the
// reference database, and their CSV rows.
#include "base/csvfile.h"
#include "base/usererror.h"
#include "data/database.h"
#include "data/schema.h"
#include "processing/supplyplan.h"

#include <QSqlError>
#include <QSqlQuery>

namespace zarn::processing {

namespace {

QSqlQuery run(const db::Database &database, const QString &sql, const QVariantList &binds,
              const QString &what) {
    return db::runQuery(database, sql, binds,
                        QStringLiteral("%1 in %2 failed").arg(what, database.path()));
}

bool haveTables(const db::Database &database) {
    return database.connection().tables().contains(kSupplyPlanTable);
}

QString fieldLine(const SupplyField &f) {
    QStringList parts{f.name,
                      f.site,
                      f.soil,
                      QString::number(f.area, 'g', 17),
                      QString::number(f.distanceKm, 'g', 17),
                      f.variety,
                      QString::number(f.sowingDay)};
    for (QString &p : parts)
        p.replace(u'\t', u' ').replace(u'\n', u' ');
    return parts.join(u'\t');
}

SupplyField fieldOfLine(const QString &line) {
    const QStringList p = line.split(u'\t');
    SupplyField f;
    f.name = p.value(0);
    f.site = p.value(1);
    f.soil = p.value(2);
    f.area = p.value(3).toDouble();
    f.distanceKm = p.value(4).toDouble();
    f.variety = p.value(5);
    f.sowingDay = p.value(6).toInt();
    return f;
}

} // namespace

int SaveSupplyPlan(const QString &databasePath, const SupplyPlan &plan) {
    db::Database database = db::Database::open(databasePath);
    int id = 0;
    {
        db::Transaction transaction(database);
        for (const QString &table : {kSupplyPlanTable, kSupplyYearTable, kSupplyDayTable})
            db::EnsureSchemaTable(database, table);
        {
            QSqlQuery last =
                run(database, QStringLiteral("SELECT MAX(\"PlanID\") FROM \"SupplyPlan\""), {},
                    QStringLiteral("Numbering the supply plan"));
            id = (last.next() ? last.value(0).toInt() : 0) + 1;
        }
        QStringList fields;
        for (const SupplyField &f : plan.fields)
            fields << fieldLine(f);
        const SupplyMill &m = plan.mill;
        run(database,
            QStringLiteral("INSERT INTO \"SupplyPlan\" (\"PlanID\", \"Name\", \"Created\", "
                           "\"Weather\", \"Seed\", \"FirstDay\", \"LastDay\", \"CrushRate\", "
                           "\"HoursPerDay\", \"DaysPerWeek\", \"HarvestCapacity\", \"CutLoss\", "
                           "\"StandingLoss\", \"IdleDayCost\", \"Fields\") VALUES (?, ?, ?, ?, ?, "
                           "?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {id, plan.name, plan.created, plan.weather, static_cast<qlonglong>(plan.seed),
             m.firstDay, m.lastDay, m.crushRate, m.hoursPerDay, m.daysPerWeek, m.harvestCapacity,
             m.cutLossPercent, m.standingLossPercent, m.idleDayCost, fields.join(u'\n')},
            QStringLiteral("Storing the supply plan"));
        QSqlQuery year(database.connection());
        year.prepare(QStringLiteral(
            "INSERT INTO \"SupplyYear\" (\"PlanID\", \"Year\", \"WorkingDays\", \"DaysCrushed\", "
            "\"IdleDays\", \"Harvested\", \"Crushed\", \"LeftInField\", \"LeftInQueue\", "
            "\"MaxQueue\", \"MeanWaitingDays\", \"SugarCrushed\", \"SugarLostStanding\", "
            "\"SugarLostWaiting\", \"Ethanol\", \"Electricity\", \"Revenue\", \"FullCost\", "
            "\"IdleCost\", \"Margin\", \"Refused\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        QSqlQuery day(database.connection());
        day.prepare(QStringLiteral(
            "INSERT INTO \"SupplyDay\" (\"PlanID\", \"Year\", \"Day\", \"Date\", \"Working\", "
            "\"Harvested\", \"Crushed\", \"Capacity\", \"Queue\", \"SugarCrushed\", "
            "\"SugarLost\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        const auto exec = [&](QSqlQuery &q, const QVariantList &binds) {
            for (int i = 0; i < binds.size(); ++i)
                q.bindValue(i, binds[i]);
            if (!q.exec())
                db::fail(QStringLiteral("Storing the supply plan's years in %1 failed: %2")
                             .arg(database.path(), q.lastError().text()));
        };
        for (const SupplyYear &y : plan.years) {
            const SupplySchedule &s = y.schedule;
            exec(year, {id,
                        y.year,
                        s.workingDays,
                        s.daysCrushed,
                        s.idleDays,
                        s.harvested,
                        s.crushed,
                        s.leftInField,
                        s.leftInQueue,
                        s.maxQueue,
                        s.meanWaitingDays,
                        s.sugarCrushed,
                        s.sugarLostStanding,
                        s.sugarLostWaiting,
                        y.ethanolLitres,
                        y.electricityMWh,
                        y.revenue,
                        y.fullCost,
                        y.idleCost,
                        y.margin,
                        y.refused.join(u'\n')});
            for (const SupplyDay &d : s.days)
                exec(day,
                     {id, y.year, d.day, d.date.toString(Qt::ISODate), d.working ? 1 : 0,
                      d.harvested, d.crushed, d.capacity, d.queue, d.sugarCrushed, d.sugarLost});
        }
        transaction.commit();
    }
    database.close();
    return id;
}

QList<SavedSupplyPlan> ListSupplyPlans(const QString &databasePath) {
    db::Database database = db::Database::open(databasePath);
    QList<SavedSupplyPlan> out;
    if (haveTables(database)) {
        QSqlQuery q = run(database,
                          QStringLiteral("SELECT \"PlanID\", \"Name\", \"Created\" FROM "
                                         "\"SupplyPlan\" ORDER BY \"PlanID\" DESC"),
                          {}, QStringLiteral("Listing the supply plans"));
        while (q.next())
            out.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
    }
    database.close();
    return out;
}

SupplyPlan LoadSupplyPlan(const QString &databasePath, int id) {
    db::Database database = db::Database::open(databasePath);
    SupplyPlan plan;
    if (!haveTables(database))
        throw UserError(kSupplyPlanTitle,
                        QStringLiteral("%1 holds no supply plans.").arg(databasePath));
    {
        QSqlQuery q = run(
            database,
            QStringLiteral("SELECT \"Name\", \"Created\", \"Weather\", \"Seed\", \"FirstDay\", "
                           "\"LastDay\", \"CrushRate\", \"HoursPerDay\", \"DaysPerWeek\", "
                           "\"HarvestCapacity\", \"CutLoss\", \"StandingLoss\", \"IdleDayCost\", "
                           "\"Fields\" FROM \"SupplyPlan\" WHERE \"PlanID\" = ?"),
            {id}, QStringLiteral("Reading the supply plan"));
        if (!q.next())
            throw UserError(
                kSupplyPlanTitle,
                QStringLiteral("There is no supply plan %1 in %2.").arg(id).arg(databasePath));
        plan.id = id;
        plan.name = q.value(0).toString();
        plan.created = q.value(1).toString();
        plan.weather = q.value(2).toString();
        plan.seed = q.value(3).toULongLong();
        SupplyMill &m = plan.mill;
        m.firstDay = q.value(4).toInt();
        m.lastDay = q.value(5).toInt();
        m.crushRate = q.value(6).toDouble();
        m.hoursPerDay = q.value(7).toDouble();
        m.daysPerWeek = q.value(8).toInt();
        m.harvestCapacity = q.value(9).toDouble();
        m.cutLossPercent = q.value(10).toDouble();
        m.standingLossPercent = q.value(11).toDouble();
        m.idleDayCost = q.value(12).toDouble();
        for (const QString &line : q.value(13).toString().split(u'\n', Qt::SkipEmptyParts))
            plan.fields.append(fieldOfLine(line));
    }
    QSqlQuery q = run(database,
                      QStringLiteral("SELECT \"Year\", \"WorkingDays\", \"DaysCrushed\", "
                                     "\"IdleDays\", \"Harvested\", \"Crushed\", \"LeftInField\", "
                                     "\"LeftInQueue\", \"MaxQueue\", \"MeanWaitingDays\", "
                                     "\"SugarCrushed\", \"SugarLostStanding\", "
                                     "\"SugarLostWaiting\", \"Ethanol\", \"Electricity\", "
                                     "\"Revenue\", \"FullCost\", \"IdleCost\", \"Margin\", "
                                     "\"Refused\" FROM \"SupplyYear\" WHERE \"PlanID\" = ? "
                                     "ORDER BY rowid"),
                      {id}, QStringLiteral("Reading the supply plan's years"));
    while (q.next()) {
        SupplyYear y;
        SupplySchedule &s = y.schedule;
        y.year = q.value(0).toInt();
        s.workingDays = q.value(1).toInt();
        s.daysCrushed = q.value(2).toInt();
        s.idleDays = q.value(3).toInt();
        s.harvested = q.value(4).toDouble();
        s.crushed = q.value(5).toDouble();
        s.leftInField = q.value(6).toDouble();
        s.leftInQueue = q.value(7).toDouble();
        s.maxQueue = q.value(8).toDouble();
        s.meanWaitingDays = q.value(9).toDouble();
        s.sugarCrushed = q.value(10).toDouble();
        s.sugarLostStanding = q.value(11).toDouble();
        s.sugarLostWaiting = q.value(12).toDouble();
        y.ethanolLitres = q.value(13).toDouble();
        y.electricityMWh = q.value(14).toDouble();
        y.revenue = q.value(15).toDouble();
        y.fullCost = q.value(16).toDouble();
        y.idleCost = q.value(17).toDouble();
        y.margin = q.value(18).toDouble();
        y.refused = q.value(19).toString().split(u'\n', Qt::SkipEmptyParts);
        plan.years.append(y);
    }
    QSqlQuery d = run(database,
                      QStringLiteral("SELECT \"Year\", \"Day\", \"Date\", \"Working\", "
                                     "\"Harvested\", \"Crushed\", \"Capacity\", \"Queue\", "
                                     "\"SugarCrushed\", \"SugarLost\" FROM \"SupplyDay\" WHERE "
                                     "\"PlanID\" = ? ORDER BY rowid"),
                      {id}, QStringLiteral("Reading the supply plan's days"));
    int at = 0;
    while (d.next()) {
        const int year = d.value(0).toInt();
        while (at < plan.years.size() && plan.years[at].year != year)
            ++at;
        if (at == plan.years.size())
            break;
        SupplyDay day;
        day.day = d.value(1).toInt();
        day.date = QDate::fromString(d.value(2).toString(), Qt::ISODate);
        day.working = d.value(3).toInt() != 0;
        day.harvested = d.value(4).toDouble();
        day.crushed = d.value(5).toDouble();
        day.capacity = d.value(6).toDouble();
        day.queue = d.value(7).toDouble();
        day.sugarCrushed = d.value(8).toDouble();
        day.sugarLost = d.value(9).toDouble();
        plan.years[at].schedule.days.append(day);
    }
    database.close();
    return plan;
}

QStringList SupplyCsvHeader() {
    return {QStringLiteral("year"),
            QStringLiteral("working days"),
            QStringLiteral("days crushed"),
            QStringLiteral("idle days"),
            QStringLiteral("harvested (t)"),
            QStringLiteral("crushed (t)"),
            QStringLiteral("left in the field (t)"),
            QStringLiteral("left in the queue (t)"),
            QStringLiteral("largest queue (t)"),
            QStringLiteral("mean waiting (days)"),
            QStringLiteral("sugar crushed (t)"),
            QStringLiteral("sugar lost standing (t)"),
            QStringLiteral("sugar lost waiting (t)"),
            QStringLiteral("ethanol (l)"),
            QStringLiteral("electricity (MWh)"),
            QStringLiteral("revenue"),
            QStringLiteral("full cost (every cost of the season, capital as chosen)"),
            QStringLiteral("idle mill days cost"),
            QStringLiteral("full-cost margin with idle days"),
            QStringLiteral("seasons the model refused")};
}

QList<QStringList> SupplyCsvRows(const SupplyPlan &plan, int idleLimit) {
    QList<QStringList> rows;
    for (const SupplyYear &y : plan.years) {
        const SupplySchedule &s = y.schedule;
        rows << QStringList{QString::number(y.year),          QString::number(s.workingDays),
                            QString::number(s.daysCrushed),   QString::number(s.idleDays),
                            csvNumber(s.harvested, 1),        csvNumber(s.crushed, 1),
                            csvNumber(s.leftInField, 1),      csvNumber(s.leftInQueue, 1),
                            csvNumber(s.maxQueue, 1),         csvNumber(s.meanWaitingDays, 2),
                            csvNumber(s.sugarCrushed, 2),     csvNumber(s.sugarLostStanding, 2),
                            csvNumber(s.sugarLostWaiting, 2), csvNumber(y.ethanolLitres, 0),
                            csvNumber(y.electricityMWh, 0),   csvNumber(y.revenue, 2),
                            csvNumber(y.fullCost, 2),         csvNumber(y.idleCost, 2),
                            csvNumber(y.margin, 2),           y.refused.join(QStringLiteral("; "))};
    }
    const SupplySummary sum = SummariseSupply(plan.years, idleLimit);
    rows << QStringList{};
    rows << QStringList{QStringLiteral("measure"), QStringLiteral("mean"), QStringLiteral("P10"),
                        QStringLiteral("P90")};
    for (int m = 0; m < SupplyMeasureCount; ++m) {
        const Spread &sp = sum.spread[m];
        rows << QStringList{SupplyMeasureName(static_cast<SupplyMeasure>(m)), csvNumber(sp.mean, 2),
                            csvNumber(sp.percentiles[0], 2), csvNumber(sp.percentiles[4], 2)};
    }
    rows << QStringList{QStringLiteral("probability of more than %1 idle days").arg(idleLimit),
                        csvNumber(sum.idleProbability, 3)};
    return rows;
}

} // namespace zarn::processing
