// bench_runs - the run history's costs against anchors measured in the same
// run.
//
//   bench_runs [repeats]
//
// On a copy of the built bundle (default 15 repeats, medians in ms):
//  keep     KeepRun after a run of the bundled model (the copy of the inputs
//           and outputs and the table row), against the model run itself
//           (the process "Run Model" starts and waits for);
//  open     the runs window created, loaded and painted with 10,000 runs in
//           ModelRuns, against the same window with 10 runs;
//  season   the season chart of 5 runs x 6 variables x 250 days drawn and
//           painted (outputs already read), against painting the same window
//           with nothing ticked.
#include "base/paths.h"
#include "base/sharedstate.h"
#include "base/textfiles.h"
#include "base/windows/windowregistry.h"
#include "cropmodel/runs.h"
#include "cropmodel/runsmodel.h"
#include "support/benchsupport.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QListWidget>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace zarn;

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void report(const char *what, const std::vector<double> &times, const char *anchorName,
            const std::vector<double> &anchor) {
    std::printf("%-8s median %8.2f ms   best %8.2f ms   anchor (%s) %8.2f ms   ratio %.2f\n", what,
                median(times), *std::min_element(times.begin(), times.end()), anchorName,
                median(anchor), median(anchor) > 0 ? median(times) / median(anchor) : 0.0);
}

double msSince(const QElapsedTimer &t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// Fills ModelRuns with copies of run 1 up to `total` rows, one transaction.
void growRuns(const QString &db, int total) {
    {
        QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "grow");
        c.setDatabaseName(db);
        c.open();
        QSqlQuery q(c);
        q.exec("DELETE FROM ModelRuns WHERE RunNumber > 1");
        c.transaction();
        q.prepare("INSERT INTO ModelRuns SELECT ?, 'label ' || ?, RunTime, Experiment, Title, "
                  "Variety, SowingDate, Irrigation, WeatherFile, Biomass + ? / 1000.0, Flowering, "
                  "Maturity, SeasonDays, Rain, Irrigated, WaterUse, Failed, Message FROM "
                  "ModelRuns WHERE RunNumber = 1");
        for (int n = 2; n <= total; ++n) {
            q.addBindValue(n);
            q.addBindValue(n);
            q.addBindValue(n % 1000);
            q.exec();
        }
        c.commit();
        c.close();
    }
    QSqlDatabase::removeDatabase("grow");
}

// A daily output of 250 days with six numeric columns.
QStringList dailyOutput(int run) {
    QStringList lines = {"*OUT2.SG     Daily growth", "         Simulation start: 1996-04-01",
                         "  DATE   DOY  DAP     LAI  BIOMASS    ROOTS   SOILW   CROPN  WSTRESS",
                         "                            g/m2     g/m2      mm kg N/ha"};
    const QDate first(1996, 4, 1);
    for (int d = 0; d < 250; ++d) {
        const QDate day = first.addDays(d);
        const double x = d / 250.0;
        lines << QString::asprintf("%02d %s   %3d %4d %7.2f %8.1f %8.1f %7.1f %7.1f %8.2f",
                                   day.day(), qPrintable(day.toString("MMM").toUpper()),
                                   day.dayOfYear(), d, 6 * x * (1 - x) * 4 + run * 0.1,
                                   2000 * x + run, 300 * x, 250 - 100 * x + run, 150 * x,
                                   1 - x / 2);
    }
    return lines;
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;

    QTemporaryDir tmp;
    const QString dir = tmp.path() + "/bundle/";
    if (!zarn::bench::copyTree(ZARN_BUNDLE_DIR, dir)) {
        std::fprintf(stderr, "cannot copy the bundle\n");
        return 1;
    }
    shared().gSystemPath = dir;
    shared().gCeresPath = dir + "WINCERES/";
    const QString ceres = shared().gCeresPath;
    const QString db = referenceDatabase(dir);
    QDir::setCurrent(dir);

    // keep: after each model run, against the model run.
    std::vector<double> keep, model;
    for (int r = 0; r < repeats; ++r) {
        QElapsedTimer t;
        t.start();
        QProcess p;
        p.setWorkingDirectory(ceres);
        p.start(findFile(ceres, "sorghum.exe"), {});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            std::fprintf(stderr, "the model did not run\n");
            return 1;
        }
        model.push_back(msSince(t));
        t.restart();
        cropmodel::KeepRun(ceres, db, false, "ended normally");
        keep.push_back(msSince(t));
    }
    report("keep", keep, "model run", model);

    // open: 10,000 runs against 10.
    auto openTimes = [&](int total) {
        growRuns(db, total);
        std::vector<double> times;
        for (int r = 0; r < repeats; ++r) {
            QElapsedTimer t;
            t.start();
            QWidget *w = WindowRegistry::show("zarnRunsForm");
            w->grab();
            times.push_back(msSince(t));
            WindowRegistry::close("zarnRunsForm");
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return times;
    };
    const std::vector<double> small = openTimes(10);
    const std::vector<double> large = openTimes(10000);
    report("open", large, "10 runs", small);

    // season: five runs whose folders hold 250 days of six variables.
    growRuns(db, 5);
    for (int n = 1; n <= 5; ++n)
        writeLinesAt(cropmodel::runFolder(ceres, n) + "OUT2.SG", dailyOutput(n));
    QWidget *s = WindowRegistry::show("zarnSeasonChartForm");
    s->resize(1040, 720);
    auto *runs = qobject_cast<cropmodel::RunsModel *>(
        s->findChild<QListView *>("zarnSeasonChartRuns")->model());
    auto *variables = s->findChild<QListWidget *>("zarnSeasonChartVariables");
    QChart *chart = s->findChild<QChartView *>("zarnSeasonChartView")->chart();
    for (int n = 1; n <= 5; ++n)
        runs->setTicked(n, true);
    const QStringList vars = {"LAI", "BIOMASS", "ROOTS", "SOILW", "CROPN", "WSTRESS"};
    auto tick = [&](bool on) {
        for (int i = 0; i < variables->count(); ++i)
            if (vars.contains(variables->item(i)->data(Qt::UserRole).toString()))
                variables->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    };
    tick(true);
    if (chart->series().size() != 30) {
        std::fprintf(stderr, "season chart shows %lld series, not 30\n",
                     static_cast<long long>(chart->series().size()));
        return 1;
    }
    auto drawTimes = [&] {
        std::vector<double> times;
        for (int r = 0; r < repeats; ++r) {
            QElapsedTimer t;
            t.start();
            QMetaObject::invokeMethod(s, "redraw");
            s->grab();
            times.push_back(msSince(t));
        }
        return times;
    };
    const std::vector<double> season = drawTimes();
    tick(false);
    const std::vector<double> empty = drawTimes();
    report("season", season, "no series", empty);
    return 0;
}
