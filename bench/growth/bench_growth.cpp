// bench_growth - how the data windows, record navigation, the experiment list
// and memory after closed windows behave as a user's data grow.
//
//   bench_growth [repeats] [records...]      (default: 9 1000 10000 100000)
//
// Every measure runs on a copy of the built program directory: first the
// shipped one (the anchor), then one copy per size with the Energy
// Conversion, Variety and Sites tables grown to that many records (copies of
// the first record under other names) and SGEXP.DIR grown to that many
// experiments (the shipped ones last, so the last experiment stays the
// same). Each figure is the median of `repeats` runs in milliseconds and its
// ratio to the anchor taken in the same run, as wall time and as the
// process's CPU time (which a busy shared machine disturbs far less):
//   open <window>   creating, loading, showing and painting the window
//   move last/next  one move of the record bar of the Variety window
//   list 50 MB      the experiment list on a 50 MB SGEXP.DIR
// Then the resident memory after opening and closing 20 windows, three rounds.
#include "base/messages.h"
#include "base/sharedstate.h"
#include "base/windows/windowregistry.h"
#include "data/windows/boundform.h"
#include "shell/startup.h"
#include "support/benchsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

bool exec(QSqlQuery &q, const QString &sql) {
    if (q.exec(sql))
        return true;
    std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

// Grows `table` to `records` records with copies of its first record whose
// `key` is 'Filler <n>'.
bool grow(QSqlQuery &q, const QString &table, const QString &key, int records) {
    if (!exec(q, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)) || !q.next())
        return false;
    const int fillers = records - q.value(0).toInt();
    if (fillers <= 0)
        return true;
    QStringList columns;
    if (!exec(q, QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table)))
        return false;
    while (q.next())
        columns << "\"" + q.value(0).toString() + "\"";
    QStringList values = columns;
    values[columns.indexOf("\"" + key + "\"")] = QStringLiteral("'Filler ' || n");
    return exec(q, QStringLiteral("WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k "
                                  "WHERE n < %1) INSERT INTO \"%2\" (%3) SELECT %4 FROM k, (SELECT "
                                  "* FROM \"%2\" ORDER BY rowid LIMIT 1)")
                       .arg(fillers)
                       .arg(table, columns.join(", "), values.join(", ")));
}

// SGEXP.DIR with fillers in front of the shipped experiments: `experiments`
// records in all, or records up to `bytes` bytes.
bool growExperiments(const QString &ceresDir, qint64 experiments, qint64 bytes) {
    QFile file(ceresDir + "SGEXP.DIR");
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray shipped = file.readAll();
    file.close();
    const QList<QByteArray> lines = shipped.split('\n');
    const QByteArray record = lines.value(0) + '\n' + lines.value(1) + '\n' + lines.value(2) + '\n';
    QByteArray out;
    const qint64 shippedRecords = shipped.count('\n') / 3;
    for (qint64 n = 0;
         n < experiments - shippedRecords || qint64(out.size()) + shipped.size() < bytes; ++n) {
        QByteArray r = record;
        r.replace(0, 8, QByteArray::number(10000000 + n % 90000000).right(8));
        out += r;
    }
    out += shipped;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(out) == out.size();
}

// A copy of the program directory grown to `records` (0: as shipped).
bool makeCopy(const QString &dir, int records) {
    if (!zarn::bench::copyTree(QStringLiteral(ZARN_BUNDLE_DIR), dir))
        return false;
    if (records == 0)
        return true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "grow");
        db.setDatabaseName(dir + "/Sorghum.mdb");
        if (!db.open())
            return false;
        QSqlQuery q(db);
        const bool grown = grow(q, "EnergyConversion", "Description", records) &&
                           grow(q, "Variety", "VarietyName", records) &&
                           grow(q, "Sites", "Sites", records);
        q.finish();
        db.close();
        if (!grown)
            return false;
    }
    QSqlDatabase::removeDatabase("grow");
    return growExperiments(dir + "/WINCERES/", records, 0);
}

void settle() {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Medians of a measure: wall time and CPU time in ms.
struct Times {
    double wall = -1, cpu = -1;
};

// Opening and painting a window, closed again after each run.
Times openTime(const QString &name, int repeats) {
    std::vector<double> times, cpu;
    for (int i = 0; i < repeats; ++i) {
        const auto t0 = Clock::now();
        const double c0 = cpuMs();
        QWidget *w = zarn::WindowRegistry::show(name);
        if (!w)
            return {};
        w->repaint();
        QApplication::processEvents();
        times.push_back(msSince(t0));
        cpu.push_back(cpuMs() - c0);
        zarn::WindowRegistry::close(name);
        settle();
    }
    return {median(times), median(cpu)};
}

// One move of the Variety window's record bar (last, then next from the first).
std::pair<Times, Times> moveTimes(int repeats) {
    auto *form = zarn::WindowRegistry::show(QStringLiteral("resVarietyForm"))
                     ? zarn::WindowRegistry::find<zarn::BoundForm>(QStringLiteral("resVarietyForm"))
                     : nullptr;
    if (!form || !form->recordBar())
        return {};
    zarn::RecordBar *bar = form->recordBar();
    std::vector<double> last, next, lastCpu, nextCpu;
    for (int i = 0; i < repeats; ++i) {
        emit bar->firstRequested();
        QApplication::processEvents();
        auto t0 = Clock::now();
        double c0 = cpuMs();
        emit bar->lastRequested();
        form->repaint();
        last.push_back(msSince(t0));
        lastCpu.push_back(cpuMs() - c0);
        emit bar->firstRequested();
        QApplication::processEvents();
        t0 = Clock::now();
        c0 = cpuMs();
        emit bar->nextRequested();
        form->repaint();
        next.push_back(msSince(t0));
        nextCpu.push_back(cpuMs() - c0);
    }
    zarn::WindowRegistry::close(QStringLiteral("resVarietyForm"));
    settle();
    return {{median(last), median(lastCpu)}, {median(next), median(nextCpu)}};
}

long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

const char *const kWindows[] = {"ResEnergyConversionForm", "resVarietyForm", "ResSiteForm",
                                "CeresInSGEXPForm"};

const char *const kRoundWindows[] = {"ResEnergyForm",
                                     "ResEnergyConversionForm",
                                     "ResLoad",
                                     "ResCrushing",
                                     "Harv",
                                     "ResJob",
                                     "ResCropManagementForm",
                                     "ResLandManCostsForm",
                                     "ResJuiceExtForm",
                                     "ResUnlod",
                                     "ResInstituteForm",
                                     "resVarietyForm",
                                     "ResSiteForm",
                                     "ResTransForm",
                                     "ResLandPrepForm",
                                     "ResEquipment",
                                     "ResLandManCMForm",
                                     "CeresInSGEXPForm",
                                     "ZarnDefaultForm",
                                     "zarnDefm"};

bool useCopy(QTemporaryDir &dir, int records) {
    if (!dir.isValid() || !makeCopy(dir.path(), records))
        return false;
    const QString program = dir.path() + "/";
    zarn::setProgramDirectory(program);
    QDir::setCurrent(program);
    zarn::loadStartupDefaults(program, 2026);
    return true;
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    int messages = 0;
    zarn::setMessageResponder([&](const zarn::MessageRequest &r) {
        ++messages;
        return zarn::defaultAnswer(r);
    });
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {1000, 10000, 100000};
    sizes.insert(sizes.begin(), 0); // the anchor: the shipped program directory

    std::map<std::string, Times> anchor;
    auto report = [&](const std::string &what, int records, Times t) {
        if (records == 0)
            anchor[what] = t;
        const Times a = anchor[what];
        const std::string size = records == 0  ? std::string("shipped")
                                 : records < 0 ? std::string("50 MB")
                                               : std::to_string(records);
        std::printf("%-32s %8s %9.2f ms %6.2fx shipped   cpu %8.2f ms %6.2fx\n", what.c_str(),
                    size.c_str(), t.wall, a.wall > 0 ? t.wall / a.wall : 0.0, t.cpu,
                    a.cpu > 0 ? t.cpu / a.cpu : 0.0);
        std::fflush(stdout);
    };

    for (int records : sizes) {
        QTemporaryDir dir;
        if (!useCopy(dir, records)) {
            std::fprintf(stderr, "cannot make a copy with %d records\n", records);
            return 1;
        }
        openTime(kWindows[0], 1); // warm-up: fonts, styles
        for (const char *window : kWindows)
            report(std::string("open ") + window, records, openTime(window, repeats));
        const auto [last, next] = moveTimes(repeats);
        report("move last (Variety)", records, last);
        report("move next (Variety)", records, next);
    }
    {
        QTemporaryDir dir;
        if (!useCopy(dir, 0) || !growExperiments(dir.path() + "/WINCERES/", 0, 50LL << 20))
            return 1;
        report("open CeresInSGEXPForm", -1, openTime("CeresInSGEXPForm", repeats));
    }
    {
        QTemporaryDir dir;
        if (!useCopy(dir, 0))
            return 1;
        std::vector<long> rounds;
        for (int round = 0; round < 3; ++round) {
            for (const char *window : kRoundWindows)
                zarn::WindowRegistry::show(window);
            settle();
            zarn::WindowRegistry::closeAll();
            settle();
            rounds.push_back(residentKb());
        }
        std::printf("RSS after 20 windows opened and closed, rounds 1-3: %ld / %ld / %ld kB "
                    "(%.3fx / %.3fx of round one)\n",
                    rounds[0], rounds[1], rounds[2], double(rounds[1]) / double(rounds[0]),
                    double(rounds[2]) / double(rounds[0]));
    }
    std::printf("(%d message boxes answered with their default button)\n", messages);
    return 0;
}
