// Times the station-file import of a ten-year hourly file into an empty
// CeresWeather against awk aggregating the same file to daily rows, then
// "Check a Year" and a one-year weather file on the filled table.
//   bench_weather STATION_FILE AWK_SCRIPT [REPEATS]
#include "base/usererror.h"
#include "cropmodel/weather.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

using namespace zarn::cropmodel;

namespace {

// The median of `repeats` timed runs of `run`, in milliseconds; `prepare`
// runs before each, untimed.
double medianMs(int repeats, const std::function<void()> &prepare,
                const std::function<void()> &run) {
    std::vector<double> ms;
    for (int i = 0; i < repeats; ++i) {
        prepare();
        QElapsedTimer t;
        t.start();
        run();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_weather STATION_FILE AWK_SCRIPT [REPEATS]\n");
        return 2;
    }
    const QString station = QString::fromLocal8Bit(argv[1]);
    const QString script = QString::fromLocal8Bit(argv[2]);
    const int repeats = argc > 3 ? std::max(1, atoi(argv[3])) : 5;
    QTemporaryDir work;
    const QString db = work.filePath("Sorghum.mdb");
    const QString ceres = work.path() + "/WINCERES/";
    QDir().mkpath(ceres);

    int lines = 0;
    {
        QFile f(station);
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", argv[1]);
            return 1;
        }
        while (!f.atEnd()) {
            f.readLine();
            ++lines;
        }
    }
    try {
        const int year = StationFileYear(station);
        WeatherImportResult result;
        const double importMs = medianMs(
            repeats,
            [&] { // an empty CeresWeather each time
                QFile::remove(db);
                QFile::copy(ZARN_BUNDLE_DIR "/Sorghum.mdb", db);
                QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
            },
            [&] { result = ImportStationFile(station, db, "HC", "HF", year, false); });

        int awkStatus = 0;
        const double awkMs = medianMs(
            repeats, [] {},
            [&] {
                QProcess awk;
                awk.setStandardOutputFile(work.filePath("daily.txt"));
                awk.start("awk", {"-f", script, station});
                awk.waitForFinished(-1);
                awkStatus = awk.exitStatus() == QProcess::NormalExit ? awk.exitCode() : -1;
            });
        if (awkStatus != 0) {
            std::fprintf(stderr, "awk failed\n");
            return 1;
        }

        YearCheck check;
        const double checkMs = medianMs(
            repeats, [] {},
            [&] { check = CheckWeatherYear(db, work.path() + "/", "HC", "HF", 1996); });
        GeneratedWeatherFile file;
        const double generateMs = medianMs(
            repeats, [] {},
            [&] {
                file = GenerateWeatherFile(db, ceres, "HCHF0111.W96", "HC", "HF", {1, 1, 1996},
                                           {31, 12, 1996});
            });

        // The quality report's cost: the same import with and without it,
        // interleaved so both see the same machine load.
        std::vector<double> withReport, withoutReport;
        for (int i = 0; i < repeats; ++i)
            for (const bool report : {true, false}) {
                QFile::remove(db);
                QFile::copy(ZARN_BUNDLE_DIR "/Sorghum.mdb", db);
                QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
                StationImportOptions options;
                options.qualityReport = report;
                options.latitude = 51.55;
                QElapsedTimer t;
                t.start();
                ImportStationFile(station, db, "HC", "HF", year, false, options);
                (report ? withReport : withoutReport).push_back(double(t.nsecsElapsed()) / 1e6);
            }
        const auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        const double reportMs = median(withReport), plainMs = median(withoutReport);

        // One-year generation with the site's 10 stored years against 50
        // (40 more years of another period added under the same site).
        // Elapsed and CPU ms (the CPU time leaves out waiting for a core and
        // for the disk).
        const auto oneYear = [&] {
            std::vector<double> wall, cpu;
            for (int i = 0; i < repeats; ++i) {
                timespec c0{}, c1{};
                clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c0);
                QElapsedTimer t;
                t.start();
                GenerateWeatherFile(db, ceres, "HCHF0111.W96", "HC", "HF", {1, 1, 1996},
                                    {31, 12, 1996});
                wall.push_back(double(t.nsecsElapsed()) / 1e6);
                clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c1);
                cpu.push_back(double(c1.tv_sec - c0.tv_sec) * 1e3 +
                              double(c1.tv_nsec - c0.tv_nsec) / 1e6);
            }
            std::sort(wall.begin(), wall.end());
            std::sort(cpu.begin(), cpu.end());
            return std::pair<double, double>{wall[wall.size() / 2], cpu[cpu.size() / 2]};
        };
        const auto [tenYearsMs, tenYearsCpu] = oneYear();
        {
            QSqlDatabase grow = QSqlDatabase::addDatabase("QSQLITE", "grow");
            grow.setDatabaseName(db);
            grow.open();
            QSqlQuery q(grow);
            q.exec("WITH RECURSIVE y(n) AS (SELECT 50 UNION ALL SELECT n + 1 FROM y WHERE n < 89) "
                   "INSERT INTO \"CeresWeather\" SELECT \"InstituteCode\", \"SiteCode\", y.n, "
                   "\"JulianDay\", \"MaximumTemperature\", \"MinimumTemperature\", \"Rainfall\", "
                   "\"DayTotalSolarRadiation\" FROM \"CeresWeather\", y WHERE \"Year\" = 96");
            q.exec("SELECT count(DISTINCT \"Year\") FROM \"CeresWeather\"");
            q.next();
            std::printf("stored years of the site after growing: %d\n", q.value(0).toInt());
            q.finish();
            grow.close();
        }
        QSqlDatabase::removeDatabase("grow");
        const auto [fiftyYearsMs, fiftyYearsCpu] = oneYear();

        std::printf("station file: %d lines, %d complete days, %d stored\n", lines,
                    result.daysComplete, result.daysAdded);
        std::printf("median of %d runs:\n", repeats);
        std::printf("  import into an empty CeresWeather  %8.1f ms\n", importMs);
        std::printf("  awk aggregation to daily rows      %8.1f ms\n", awkMs);
        std::printf("  import / awk                       %8.2f (target: at most 1)\n",
                    importMs / awkMs);
        std::printf("  Check a Year (1996, %d missing)    %8.1f ms (target: under 100)\n",
                    int(check.missingDays.size()), checkMs);
        std::printf("  one-year weather file (%d days)   %8.1f ms (target: under 100)\n", file.days,
                    generateMs);
        std::printf("quality report, %d paired runs (latitude 51.55, %d findings):\n", repeats,
                    result.findings);
        std::printf("  import with the report             %8.1f ms\n", reportMs);
        std::printf("  import without it                 %8.1f ms\n", plainMs);
        std::printf("  added by the report                %8.1f %% (target: under 20 %%)\n",
                    100.0 * (reportMs / plainMs - 1));
        std::printf("one-year weather file by stored years of the site:\n");
        std::printf("  10 stored years                    %8.2f ms (CPU %.2f ms)\n", tenYearsMs,
                    tenYearsCpu);
        std::printf(
            "  50 stored years                    %8.2f ms (CPU %.2f ms; target: under 10)\n",
            fiftyYearsMs, fiftyYearsCpu);
        std::printf(
            "  50 / 10                            %8.2f (CPU %.2f; target: flat, about 1)\n",
            fiftyYearsMs / tenYearsMs, fiftyYearsCpu / tenYearsCpu);
    } catch (const zarn::UserError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
