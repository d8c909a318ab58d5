// bench_season - the season chart with many runs ticked.
//
//   bench_season [repeats] [runs...]
//
// On a copy of the built bundle whose ModelRuns holds the largest number of
// runs asked for (default 10 25 50 100), each with a daily output of 250 days
// and six variables, and with those runs ticked in the runs window (medians
// and best of `repeats`, default 7, in ms, and CPU ms of the process):
//  open     the season chart window opened (LAI of every run), laid out and painted;
//  variable each of the five further variables ticked and the chart painted;
//  six      opening with all six variables: open + five ticks;
//  redraw   the chart of runs x 6 variables drawn again and painted;
// then the resident memory before the first opening and after the window
// was opened and closed `repeats` times.
#include "base/notifier.h"
#include "base/paths.h"
#include "base/sharedstate.h"
#include "base/textfiles.h"
#include "base/windows/windowregistry.h"
#include "cropmodel/runs.h"
#include "support/benchsupport.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace zarn;

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double residentMb() {
    QFile f("/proc/self/statm");
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096 / 1e6 : 0;
}

// ModelRuns holds runs 1..total, none failed.
void growRuns(const QString &db, int total) {
    cropmodel::ensureRunsTable(db);
    {
        QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "grow");
        c.setDatabaseName(db);
        c.open();
        QSqlQuery q(c);
        q.exec("DELETE FROM ModelRuns");
        c.transaction();
        q.prepare("INSERT INTO ModelRuns (RunNumber, Label, RunTime, Experiment, Title, Variety, "
                  "SowingDate, Irrigation, WeatherFile, Biomass, SeasonDays, Failed, Message) "
                  "VALUES (?, ?, '1996-04-01 12:00:00', 'hchf9601', 'Trial', 'KELLER', "
                  "'1996-04-01', 'none', 'HCHF9601.W96', ?, 250, 0, 'ended normally')");
        for (int n = 1; n <= total; ++n) {
            q.addBindValue(n);
            q.addBindValue(QStringLiteral("label %1").arg(n));
            q.addBindValue(2000 + n);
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

// The window painted as the user sees it: the chart lays itself out (its
// axes, legend and lines placed in the plot area) on the event loop after a
// change, deletes there the parts it let go of, and the window paints itself
// once on the screen (offscreen here) with what is final.
void painted() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

struct Times {
    std::vector<double> wall, cpu;
    void add(const QElapsedTimer &t, double cpuStart) {
        wall.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        cpu.push_back(cpuMs() - cpuStart);
    }
    void print(int runs, const char *what) const {
        std::printf("%4d runs  %-9s median %8.1f ms  best %8.1f ms  cpu median %8.1f ms\n", runs,
                    what, median(wall), *std::min_element(wall.begin(), wall.end()), median(cpu));
    }
};

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    std::vector<int> counts;
    for (int i = 2; i < argc; ++i)
        counts.push_back(std::max(1, std::atoi(argv[i])));
    if (counts.empty())
        counts = {10, 25, 50, 100};

    QTemporaryDir tmp;
    const QString dir = tmp.path() + "/bundle/";
    if (!zarn::bench::copyTree(ZARN_BUNDLE_DIR, dir)) {
        std::fprintf(stderr, "cannot copy the bundle\n");
        return 1;
    }
    shared().gSystemPath = dir;
    shared().gCeresPath = dir + "WINCERES/";
    const QString ceres = shared().gCeresPath;
    QDir::setCurrent(dir);
    const int most = *std::max_element(counts.begin(), counts.end());
    growRuns(referenceDatabase(dir), most);
    for (int n = 1; n <= most; ++n) {
        QDir().mkpath(cropmodel::runFolder(ceres, n));
        writeLinesAt(cropmodel::runFolder(ceres, n) + "OUT2.SG", dailyOutput(n));
    }
    WindowRegistry::show("zarnRunsForm");
    const QStringList more = {"BIOMASS", "ROOTS", "SOILW", "CROPN", "WSTRESS"};

    const double before = residentMb();
    for (const int runs : counts) {
        QList<int> ticked;
        for (int n = 1; n <= runs; ++n)
            ticked << n;
        emit notifier().runTicksChanged(ticked);
        Times open, variable, six, redraw;
        for (int r = 0; r < repeats; ++r) {
            QElapsedTimer t;
            t.start();
            double c = cpuMs();
            QWidget *s = WindowRegistry::show("zarnSeasonChartForm");
            s->resize(1040, 720);
            painted();
            open.add(t, c);
            QElapsedTimer all;
            all.start();
            const double allCpu = cpuMs();
            auto *variables = s->findChild<QListWidget *>("zarnSeasonChartVariables");
            for (const QString &name : more) {
                t.restart();
                c = cpuMs();
                for (int i = 0; i < variables->count(); ++i)
                    if (variables->item(i)->data(Qt::UserRole).toString() == name)
                        variables->item(i)->setCheckState(Qt::Checked);
                painted();
                variable.add(t, c);
            }
            six.wall.push_back(open.wall.back() + static_cast<double>(all.nsecsElapsed()) / 1e6);
            six.cpu.push_back(open.cpu.back() + cpuMs() - allCpu);
            QChart *chart = s->findChild<QChartView *>("zarnSeasonChartView")->chart();
            if (chart->series().size() != runs * 6) {
                std::fprintf(stderr, "the chart shows %lld series, not %d\n",
                             static_cast<long long>(chart->series().size()), runs * 6);
                return 1;
            }
            t.restart();
            c = cpuMs();
            QMetaObject::invokeMethod(s, "redraw");
            painted();
            redraw.add(t, c);
            WindowRegistry::close("zarnSeasonChartForm");
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        open.print(runs, "open");
        variable.print(runs, "variable");
        six.print(runs, "six");
        redraw.print(runs, "redraw");
    }
    std::printf("resident memory: %.1f MB before, %.1f MB after opening and closing\n", before,
                residentMb());
    return 0;
}
