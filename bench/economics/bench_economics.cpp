// bench_economics - the season economics window's opening, its tornado and a price edit, on
// the sample data and on grown reference tables.
//
//   bench_economics [repeats] [screenshot.png]
//
// Copies the built bundle to a temporary directory and writes an OUT1.SG of
// 11.5 t/ha. Then, for the sample data and again after growing Equipment,
// EnergyConversion, Energy, Variety, Land, Crushing, Harvest and Calculation
// to 10,000 records each (the records the defaults name last), `repeats`
// times (default 20): opens zarnCalculationForm (the anchor), closes it, opens
// zarnSeasonEconomicsForm (database read, every Equipment record a capital
// row, the season priced, indicators and tornado drawn, events processed),
// and changes its sensitivity, which recomputes and redraws the tornado.
// Prints the median and best of each in milliseconds and the ratios of the
// medians to the anchor's. With a file name, saves a picture of the window
// on the sample data.
#include "base/paths.h"
#include "base/sharedstate.h"
#include "base/windows/windowregistry.h"
#include "processing/calculationvalues.h"
#include "processing/seasonal.h"
#include "shell/startup.h"
#include "support/benchsupport.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRecords = 10000;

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

// Grows `table` to kRecords records with copies of its first record, `key`
// set to another value, then moves the records whose `key` is `value` to the
// end. `filler` gives the copies' key from the counter n. The copies are of
// the table's first other record, or of a matching one when there is none.
bool grow(QSqlQuery &q, const QString &table, const QString &key, const QString &value,
          const QString &filler = QStringLiteral("'Filler ' || n")) {
    QStringList columns;
    if (!exec(q, QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table)))
        return false;
    while (q.next())
        columns << "\"" + q.value(0).toString() + "\"";
    const QString keyColumn = "\"" + key + "\"";
    QStringList values = columns;
    values[columns.indexOf(keyColumn)] = filler;
    const QString list = columns.join(", ");
    if (!exec(q, QStringLiteral("CREATE TEMP TABLE matching AS SELECT %1 FROM \"%2\" WHERE %3 = "
                                "'%4' ORDER BY rowid")
                     .arg(list, table, keyColumn, value)) ||
        !exec(q, QStringLiteral("DELETE FROM \"%1\" WHERE %2 = '%3'").arg(table, keyColumn, value)))
        return false;
    const int fillers = kRecords - count(q, table) - count(q, "matching");
    if (fillers > 0 &&
        !exec(q,
              QStringLiteral("WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k "
                             "WHERE n < %1) INSERT INTO \"%2\" (%3) SELECT %4 FROM k, (SELECT %3 "
                             "FROM \"%2\" UNION ALL SELECT %3 FROM matching LIMIT 1)")
                  .arg(fillers)
                  .arg(table, list, values.join(", "))))
        return false;
    return exec(q, QStringLiteral("INSERT INTO \"%1\" (%2) SELECT %2 FROM matching")
                       .arg(table, list)) &&
           exec(q, QStringLiteral("DROP TABLE matching"));
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Timings {
    std::vector<double> anchor, open, tornado, priceEdit;
};

using Clock = std::chrono::steady_clock;
double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void settle() {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool run(int repeats, int expectedRows, Timings &t, const QString &screenshot) {
    const QString calc = QStringLiteral("zarnCalculationForm");
    const QString econ = QStringLiteral("zarnSeasonEconomicsForm");
    for (int i = 0; i < repeats; ++i) {
        zarn::processing::calculationValues().updateMill([&](zarn::processing::MillFigures &v) {
            v.steamBagasseRatio = 0;
        }); // estimated from the slots on every load
        auto t0 = Clock::now();
        zarn::WindowRegistry::show(calc);
        QApplication::processEvents();
        t.anchor.push_back(ms(Clock::now() - t0));
        zarn::WindowRegistry::closeAll();
        settle();

        t0 = Clock::now();
        QWidget *w = zarn::WindowRegistry::show(econ);
        QApplication::processEvents();
        t.open.push_back(ms(Clock::now() - t0));
        auto *table = w ? w->findChild<QTableView *>("zarnSeasonEconomicsItems") : nullptr;
        auto *sensitivity =
            w ? w->findChild<QDoubleSpinBox *>("zarnSeasonEconomicsSensitivity") : nullptr;
        if (!table || !sensitivity || table->model()->rowCount() < expectedRows) {
            std::fprintf(stderr, "the economics window did not show the season's %d rows\n",
                         expectedRows);
            return false;
        }
        if (i == 0 && !screenshot.isEmpty())
            w->grab().save(screenshot);
        t0 = Clock::now();
        sensitivity->setValue(25); // from 20 in a new window
        QApplication::processEvents();
        t.tornado.push_back(ms(Clock::now() - t0));
        // A price edited where the costs are shown: the season costed again,
        // the indicators, the tornado and the kept scenario.
        auto *water = w->findChild<QLineEdit *>("zarnSeasonEconomicsWaterPrice");
        if (!water)
            return false;
        const QString price = QString::number(0.3 + 0.01 * (i % 2 + 1));
        t0 = Clock::now();
        water->setText(price);
        emit water->textEdited(price);
        QApplication::processEvents();
        t.priceEdit.push_back(ms(Clock::now() - t0));
        zarn::WindowRegistry::closeAll();
        settle();
    }
    return true;
}

void report(const char *what, const Timings &t) {
    const double anchor = median(t.anchor);
    std::printf("%s\n", what);
    const std::pair<const char *, const std::vector<double> *> rows[] = {
        {"calculation window opens (anchor)", &t.anchor},
        {"economics window opens", &t.open},
        {"tornado recomputed", &t.tornado},
        {"price edited, all recomputed", &t.priceEdit},
    };
    for (const auto &[name, v] : rows)
        std::printf("  %-34s median %7.2f ms, best %7.2f ms, %5.2f x anchor\n", name, median(*v),
                    *std::min_element(v->begin(), v->end()), median(*v) / anchor);
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const QString screenshot = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    QTemporaryDir dir;
    const QString program = dir.path() + "/";
    if (!zarn::bench::copyTree(QStringLiteral(ZARN_BUNDLE_DIR), dir.path()))
        return 1;
    zarn::setProgramDirectory(program);
    QDir::setCurrent(program);
    zarn::loadStartupDefaults(program, 2026);
    const zarn::SharedState &s = zarn::shared();
    {
        QFile out1(s.gCeresPath + "OUT1.SG");
        if (!out1.open(QIODevice::WriteOnly))
            return 1;
        out1.write("*SIMULATION OVERVIEW\r\n\r\n    30 APR  Sowing\r\n"
                   "    19 JUN  171  PHYSIOLOGICAL MATURITY      1150   1.67    96      1738\r\n");
    }

    Timings sample;
    if (!run(repeats, 30, sample, screenshot))
        return 1;

    // What the seasonal analysis adds to each season: the season cost model
    // on the season's own yield, irrigation and nitrogen.
    double perSeasonUs = 0;
    {
        const zarn::processing::SeasonChain chain = zarn::processing::LoadSeasonChain(
            zarn::referenceDatabase(s.gSystemPath), s,
            zarn::processing::calculationValues().figures(), s.gSorghumVariety);
        constexpr int kSeasons = 2000;
        double sink = 0;
        const auto t0 = Clock::now();
        for (int k = 0; k < kSeasons; ++k) {
            zarn::processing::SeasonOutcome o;
            o.simulated = true;
            o.biomass = 8 + (k % 100) * 0.2;
            o.irrigationMm = (k % 2) * 300;
            o.nitrogenKgPerHa = 120;
            sink += zarn::processing::CarrySeason(chain, o).margin;
        }
        perSeasonUs = ms(Clock::now() - t0) * 1000 / kSeasons;
        if (!std::isfinite(sink))
            return 1;
    }

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "grow");
        db.setDatabaseName(program + "Sorghum.mdb");
        if (!db.open())
            return 1;
        QSqlQuery q(db);
        const bool grown = grow(q, "Equipment", "Type", "Haulage Truck 20 t") &&
                           grow(q, "EnergyConversion", "Description", "Fixed Bed Gasifier 5 t/h") &&
                           grow(q, "Crushing", "Method", s.gCrushingMethod) &&
                           grow(q, "Harvest", "Method", s.gHarvestMethod) &&
                           grow(q, "Variety", "VarietyName", s.gSorghumVariety) &&
                           grow(q, "Land", "Name", s.gLandName) &&
                           grow(q, "Energy", "Description", "Ethanol (anhydrous C2H5-OH)") &&
                           grow(q, "Energy", "Description", "Electricity") &&
                           // Other calculations' records; the current one's come last.
                           grow(q, "Calculation", "Number", QString::number(s.gCalculationsStored),
                                QStringLiteral("1000 + n / 14"));
        if (!grown)
            return 1;
        for (const char *table : {"Equipment", "EnergyConversion", "Crushing", "Harvest", "Variety",
                                  "Land", "Energy", "Calculation"})
            if (count(q, table) != kRecords) {
                std::fprintf(stderr, "%s holds %d records\n", table, count(q, table));
                return 1;
            }
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase("grow");

    Timings grown;
    if (!run(repeats, kRecords, grown, QString()))
        return 1;
    std::printf("season economics, %d runs each\n", repeats);
    report("sample data", sample);
    report("reference tables of 10,000 records (10,000 machines: 10,000 capital rows)", grown);
    std::printf("seasonal analysis: one season costed (sample data) %.1f us\n", perSeasonUs);
    return 0;
}
