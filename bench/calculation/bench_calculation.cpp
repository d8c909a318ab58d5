// bench_calculation - the calculation window's load and one land-area
// keystroke on grown reference tables.
//
//   bench_calculation [repeats] [records...]     (default: 20 1000 10000 100000)
//
// For each size, on fresh copies of the built program directory: Crushing,
// Harvest, Variety, Land, Energy and SteamConfiguration are grown to that many
// records each, once with the records the defaults name moved to the end
// (every lookup finds its record last) and once with them left first. The
// anchor is the same window on the shipped copy, in the same run. Each time
// `repeats` runs (default 20): creates and loads zarnCalculationForm (OUT1.SG
// read, six tables looked up, mill balance, products and revenue twice), and
// types one digit into zarnCalcLandUsed (the products and the revenue are
// worked out again, with the Energy lookups). Prints the median and the best
// time of each in milliseconds, and the medians' ratios to the anchor.
#include "base/sharedstate.h"
#include "base/windows/windowregistry.h"
#include "processing/calculationvalues.h"
#include "shell/startup.h"
#include "support/benchsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace {

bool exec(QSqlQuery &q, const QString &sql) {
    if (q.exec(sql))
        return true;
    std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

int count(QSqlQuery &q, const QString &table) {
    if (!exec(q, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)) || !q.next())
        return -1;
    return q.value(0).toInt();
}

// Appends `n` copies of the record chosen by `pick` (a SELECT of one record),
// with `columns` taken as `values`.
bool appendCopies(QSqlQuery &q, const QString &table, int n, const QString &columns,
                  const QString &values, const QString &pick) {
    if (n <= 0)
        return true;
    return exec(q, QStringLiteral("WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k "
                                  "WHERE n < %1) INSERT INTO \"%2\" (%3) SELECT %4 FROM k, (%5)")
                       .arg(n)
                       .arg(table, columns, values, pick));
}

// Grows `table` to `records` records with copies of its first record under
// other keys; unless `first`, the records whose `key` is `value` are moved to
// the end.
bool grow(QSqlQuery &q, const QString &table, const QString &key, const QString &value, int records,
          bool first) {
    QStringList columns;
    if (!exec(q, QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table)))
        return false;
    while (q.next())
        columns << "\"" + q.value(0).toString() + "\"";
    const QString keyColumn = "\"" + key + "\"";
    QStringList values = columns;
    values[columns.indexOf(keyColumn)] = QStringLiteral("'Filler ' || n");
    const QString list = columns.join(", ");
    if (first)
        return appendCopies(
            q, table, records - count(q, table), list, values.join(", "),
            QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid LIMIT 1").arg(table));
    if (!exec(q, QStringLiteral("CREATE TEMP TABLE matching AS SELECT %1 FROM \"%2\" WHERE %3 = "
                                "'%4' ORDER BY rowid")
                     .arg(list, table, keyColumn, value)) ||
        !exec(q, QStringLiteral("DELETE FROM \"%1\" WHERE %2 = '%3'").arg(table, keyColumn, value)))
        return false;
    const int fillers = records - count(q, table) - count(q, "matching");
    return appendCopies(q, table, fillers, list, values.join(", "),
                        QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid LIMIT 1").arg(table)) &&
           exec(q, QStringLiteral("INSERT INTO \"%1\" (%2) SELECT %2 FROM matching")
                       .arg(table, list)) &&
           exec(q, QStringLiteral("DROP TABLE matching"));
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Times {
    double load, bestLoad, key, bestKey;
    double loadCpu, keyCpu; // medians of the process's CPU time
};

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The window on a fresh copy with the reference tables grown to records
// records (0: as shipped), the looked-up records first or last.
std::optional<Times> measure(int records, bool first, int repeats) {
    QTemporaryDir dir;
    const QString program = dir.path() + "/";
    if (!zarn::bench::copyTree(QStringLiteral(ZARN_BUNDLE_DIR), dir.path()))
        return std::nullopt;
    zarn::setProgramDirectory(program);
    QDir::setCurrent(program);
    zarn::loadStartupDefaults(program, 2026);
    const zarn::SharedState &s = zarn::shared();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "grow");
        db.setDatabaseName(program + "Sorghum.mdb");
        if (!db.open())
            return std::nullopt;
        QSqlQuery q(db);
        // The slots are read by position: the first ten stay where they are.
        const bool grown =
            records == 0 ||
            (grow(q, "Crushing", "Method", s.gCrushingMethod, records, first) &&
             grow(q, "Harvest", "Method", s.gHarvestMethod, records, first) &&
             grow(q, "Variety", "VarietyName", s.gSorghumVariety, records, first) &&
             grow(q, "Land", "Name", s.gLandName, records, first) &&
             grow(q, "Energy", "Description", "Ethanol (anhydrous C2H5-OH)", records, first) &&
             grow(q, "Energy", "Description", "Electricity", records, first) &&
             appendCopies(q, "SteamConfiguration", records - count(q, "SteamConfiguration"),
                          "\"Description\"", "'Unused slot ' || n", "SELECT 1 AS unused"));
        if (!grown)
            return std::nullopt;
        for (const char *table :
             {"Crushing", "Harvest", "Variety", "Land", "Energy", "SteamConfiguration"})
            if (records > 0 && count(q, table) != records) {
                std::fprintf(stderr, "%s holds %d records\n", table, count(q, table));
                return std::nullopt;
            }
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase("grow");
    {
        QFile out1(s.gCeresPath + "OUT1.SG");
        if (!out1.open(QIODevice::WriteOnly))
            return std::nullopt;
        out1.write("*SIMULATION OVERVIEW\r\n\r\n    30 APR  Sowing\r\n"
                   "    19 JUN  171  PHYSIOLOGICAL MATURITY      1859   1.67    96      1738\r\n");
    }

    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    };
    std::vector<double> loads, keys, loadsCpu, keysCpu;
    const QString name = QStringLiteral("zarnCalculationForm");
    for (int i = 0; i < repeats; ++i) {
        zarn::processing::calculationValues().updateMill([&](zarn::processing::MillFigures &v) {
            v.steamBagasseRatio = 0;
        }); // estimated from the slots on every load
        const double c0 = cpuMs();
        const auto t0 = Clock::now();
        QWidget *w = zarn::WindowRegistry::get(name);
        const auto t1 = Clock::now();
        const double c1 = cpuMs();
        auto *land = w ? w->findChild<QLineEdit *>("zarnCalcLandUsed") : nullptr;
        if (!land || land->text() != "73") {
            std::fprintf(stderr, "the calculation window did not load the default plot\n");
            return std::nullopt;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, "1");
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_1, Qt::NoModifier, "1");
        const double c2 = cpuMs();
        const auto t2 = Clock::now();
        QApplication::sendEvent(land, &press);
        QApplication::sendEvent(land, &release);
        const auto t3 = Clock::now();
        const double c3 = cpuMs();
        if (land->text() != "731") {
            std::fprintf(stderr, "the keystroke did not reach the land field\n");
            return std::nullopt;
        }
        loads.push_back(ms(t1 - t0));
        keys.push_back(ms(t3 - t2));
        loadsCpu.push_back(c1 - c0);
        keysCpu.push_back(c3 - c2);
        zarn::WindowRegistry::closeAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The events a window posts (layout, paint, deferred deletes) are
        // handled between openings, as the program's event loop does; left
        // queued, they pile up and every object deleted searches them.
        QCoreApplication::processEvents();
    }
    zarn::setProgramDirectory(QString());
    return Times{median(loads),    *std::min_element(loads.begin(), loads.end()),
                 median(keys),     *std::min_element(keys.begin(), keys.end()),
                 median(loadsCpu), median(keysCpu)};
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {1000, 10000, 100000};
    const auto anchor = measure(0, false, repeats);
    if (!anchor)
        return 1;
    std::printf("calculation window, %d runs each; medians (best) in ms and as ratio to the "
                "shipped tables; medians of the process's CPU time\n",
                repeats);
    const auto line = [&](const char *what, const Times &t) {
        std::printf("  %-22s load %7.2f (%6.2f) %5.2fx   keystroke %6.2f (%6.2f) %5.2fx   "
                    "cpu: load %6.2f %5.2fx, keystroke %5.2f %5.2fx\n",
                    what, t.load, t.bestLoad, t.load / anchor->load, t.key, t.bestKey,
                    t.key / anchor->key, t.loadCpu, t.loadCpu / anchor->loadCpu, t.keyCpu,
                    t.keyCpu / anchor->keyCpu);
        std::fflush(stdout);
    };
    line("shipped", *anchor);
    for (int records : sizes)
        for (const bool first : {true, false}) {
            const auto t = measure(records, first, repeats);
            if (!t)
                return 1;
            const std::string what = std::to_string(records) +
                                     (first ? " records, match first" : " records, match last");
            line(what.c_str(), *t);
        }
    return 0;
}
