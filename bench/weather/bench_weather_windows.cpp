// Times, offscreen, on a copy of the program directory:
//  - the weather-file viewer opening on a ten-year daily weather file, against
//    the same viewer on the shipped nine-month file and against a plain list
//    of the same ten years of lines laid out line by line;
//  - the weather table and chart of one stored year, against a bare window.
//   bench_weather_windows [REPEATS]   (QT_QPA_PLATFORM=offscreen)
#include "base/numbers.h"
#include "base/paths.h"
#include "base/sharedstate.h"
#include "base/textfiles.h"
#include "base/usererror.h"
#include "base/windows/windowregistry.h"
#include "cropmodel/experiments.h"
#include "cropmodel/weather.h"
#include "shell/startup.h"
#include "support/benchsupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

// Shows `w` and lets it paint.
void showAndPaint(QWidget *w) {
    w->show();
    QCoreApplication::processEvents();
    w->grab();
}

void closeWindows() {
    zarn::WindowRegistry::closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The process's CPU time in ms: on a loaded machine it shows the work done
// apart from the time spent waiting for a core.
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Medians of `repeats` runs of `run`, windows closed after each: elapsed and
// CPU ms.
struct Timing {
    double wall;
    double cpu;
};
Timing medianMs(int repeats, const std::function<void()> &run) {
    std::vector<double> wall, cpu;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer t;
        const double c0 = cpuMs();
        t.start();
        run();
        wall.push_back(double(t.nsecsElapsed()) / 1e6);
        cpu.push_back(cpuMs() - c0);
        closeWindows();
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

// Ten years of day lines in the weather-file form.
QStringList tenYears() {
    QStringList lines{QStringLiteral("HCHF 51.55 -0.78")};
    for (QDate d(1996, 1, 1); d <= QDate(2005, 12, 31); d = d.addDays(1))
        lines << QStringLiteral("HCHF %1 %2%3 %4 %5 %6")
                     .arg(d.year() % 100)
                     .arg(d.dayOfYear())
                     .arg(zarn::FormatNumber(5 + d.dayOfYear() % 20, "000.00"))
                     .arg(zarn::FormatNumber(20 + d.day() % 7, "000.0"))
                     .arg(zarn::FormatNumber(8 + d.day() % 5, "000.0"))
                     .arg(zarn::FormatNumber(d.day() % 3, "000.0"));
    return lines;
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    QTemporaryDir dir;
    const QString program = dir.path() + "/";
    if (!zarn::bench::copyTree(QStringLiteral(ZARN_BUNDLE_DIR), dir.path()))
        return 1;
    zarn::setProgramDirectory(program);
    QDir::setCurrent(program);
    zarn::loadStartupDefaults(program, 2026);
    zarn::SharedState &s = zarn::shared();
    try {
        const QString database = zarn::referenceDatabase(program);
        zarn::cropmodel::ImportStationFile(program + "HCHFWS96.W01", database, s.gInst,
                                           s.gShortSite, 96, false);
        const QString weatherName = zarn::cropmodel::WeatherFileName(s.gCeresPath);

        // The viewer on the shipped file, then on ten years.
        const auto viewer = [] {
            showAndPaint(zarn::WindowRegistry::get(QStringLiteral("crswthfileviewform")));
        };
        const Timing shipped = medianMs(repeats, viewer);
        const QStringList ten = tenYears();
        zarn::writeLines(s.gCeresPath, weatherName, ten);
        const Timing tenYears = medianMs(repeats, viewer);
        // A plain list of the same lines, each line laid out.
        const Timing plainList = medianMs(repeats, [&] {
            QListWidget list;
            list.resize(580, 220);
            list.addItems(ten.mid(1));
            showAndPaint(&list);
        });

        // One stored year as a table and chart, against a bare window.
        const Timing bare = medianMs(repeats, [] {
            QWidget bare;
            bare.resize(980, 560);
            showAndPaint(&bare);
        });
        const Timing table = medianMs(repeats, [&] {
            QWidget *t = zarn::WindowRegistry::get(QStringLiteral("WeatherTableForm"));
            QMetaObject::invokeMethod(t, "showStored", Q_ARG(QString, s.gInst),
                                      Q_ARG(QString, s.gShortSite), Q_ARG(QDate, QDate(1996, 1, 1)),
                                      Q_ARG(QDate, QDate(1996, 12, 31)));
            showAndPaint(t);
            const int rows =
                t->findChild<QTableView *>(QStringLiteral("WeatherTableView"))->model()->rowCount();
            if (rows != 366)
                std::fprintf(stderr, "the table shows %d days\n", rows);
        });

        std::printf("median of %d runs, offscreen, elapsed / CPU ms:\n", repeats);
        const auto row = [](const char *what, const Timing &t, const char *note) {
            std::printf("  %-44s %7.1f / %6.1f  %s\n", what, t.wall, t.cpu, note);
        };
        row(qPrintable("weather viewer, shipped file " + weatherName), shipped, "");
        row("weather viewer, ten-year file (3653 days)", tenYears, "(target: under 50)");
        row("plain list of the ten years, lines laid out", plainList, "");
        row("bare window", bare, "");
        row("table and chart of 1996 (366 days)", table, "(target: under 100)");
        std::printf("  ten years / shipped viewer: %.2f elapsed, %.2f CPU\n",
                    tenYears.wall / shipped.wall, tenYears.cpu / shipped.cpu);
        std::printf("  table and chart / bare window: %.1f elapsed, %.1f CPU\n",
                    table.wall / bare.wall, table.cpu / bare.cpu);
    } catch (const zarn::UserError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
