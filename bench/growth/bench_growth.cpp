// bench_growth - how the data windows, record navigation, the experiment list
// and memory after closed windows behave as a user's data grow.
//
//   bench_growth [repeats] [records...]      (default: 9 1000 10000 100000)
//
// Every measure runs on copies of the built program directory: the shipped
// one (the anchor) and one copy per size with the Energy
// Conversion, Variety and Sites tables grown to that many records (copies of
// the first record under other names) and SGEXP.DIR grown to that many
// experiments (the shipped ones last, so the last experiment stays the
// same). Each figure is the median of `repeats` runs in milliseconds and its
// ratio to the anchor, as wall time and as the process's CPU time (which a
// busy shared machine disturbs far less). The anchor and the grown copy are
// measured in turn, one run each (shipped, grown, grown, shipped, ...), so a
// machine that grows busier or quieter during the run moves both alike:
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
#include <optional>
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

// Medians of the runs of one measure.
Times medians(const std::vector<double> &wall, const std::vector<double> &cpu) {
    return {median(wall), median(cpu)};
}

// One run of a measure: wall and CPU time in ms.
struct Run {
    double wall = 0, cpu = 0;
};

// Opening and painting a window, closed again afterwards.
std::optional<Run> openOnce(const QString &name) {
    const auto t0 = Clock::now();
    const double c0 = cpuMs();
    QWidget *w = zarn::WindowRegistry::show(name);
    if (!w)
        return std::nullopt;
    w->repaint();
    QApplication::processEvents();
    const Run run{msSince(t0), cpuMs() - c0};
    zarn::WindowRegistry::close(name);
    settle();
    return run;
}

// One move of the Variety window's record bar to the last record and one to
// the next from the first, on a window opened for them whose cursor has made
// the same moves once already (as every run after the first one did when the
// window stayed open).
std::optional<std::pair<Run, Run>> movesOnce() {
    auto *form = zarn::WindowRegistry::show(QStringLiteral("resVarietyForm"))
                     ? zarn::WindowRegistry::find<zarn::BoundForm>(QStringLiteral("resVarietyForm"))
                     : nullptr;
    if (!form || !form->recordBar())
        return std::nullopt;
    zarn::RecordBar *bar = form->recordBar();
    std::pair<Run, Run> runs;
    for (int pass = 0; pass < 2; ++pass) {
        emit bar->firstRequested();
        QApplication::processEvents();
        auto t0 = Clock::now();
        double c0 = cpuMs();
        emit bar->lastRequested();
        form->repaint();
        runs.first = {msSince(t0), cpuMs() - c0};
        emit bar->firstRequested();
        QApplication::processEvents();
        t0 = Clock::now();
        c0 = cpuMs();
        emit bar->nextRequested();
        form->repaint();
        runs.second = {msSince(t0), cpuMs() - c0};
    }
    zarn::WindowRegistry::close(QStringLiteral("resVarietyForm"));
    settle();
    return runs;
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

// Makes the program use the copy in `dir`, as a start there would.
void use(const QTemporaryDir &dir) {
    const QString program = dir.path() + "/";
    zarn::setProgramDirectory(program);
    QDir::setCurrent(program);
    zarn::loadStartupDefaults(program, 2026);
}

bool useCopy(QTemporaryDir &dir, int records) {
    if (!dir.isValid() || !makeCopy(dir.path(), records))
        return false;
    use(dir);
    return true;
}

// Runs `once` `repeats` times on each of two copies in turn (a, b, b, a, a,
// b, ...); `once` gives the runs of one or more measures, or nothing on a
// failure. The medians of each measure on a and on b; empty on a failure.
template <typename Once>
std::vector<std::pair<Times, Times>> alternate(const QTemporaryDir &a, const QTemporaryDir &b,
                                               int repeats, int measures, Once once) {
    std::vector<std::vector<double>> wall[2], cpu[2];
    for (int side = 0; side < 2; ++side) {
        wall[side].resize(size_t(measures));
        cpu[side].resize(size_t(measures));
    }
    for (int i = 0; i < 2 * repeats; ++i) {
        const int side = (i % 4 == 0 || i % 4 == 3) ? 0 : 1;
        use(side == 0 ? a : b);
        const std::optional<std::vector<Run>> runs = once();
        if (!runs)
            return {};
        for (int m = 0; m < measures; ++m) {
            wall[side][size_t(m)].push_back((*runs)[size_t(m)].wall);
            cpu[side][size_t(m)].push_back((*runs)[size_t(m)].cpu);
        }
    }
    std::vector<std::pair<Times, Times>> result;
    for (int m = 0; m < measures; ++m)
        result.push_back({medians(wall[0][size_t(m)], cpu[0][size_t(m)]),
                          medians(wall[1][size_t(m)], cpu[1][size_t(m)])});
    return result;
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

    auto report = [&](const std::string &what, const std::string &size,
                      const std::pair<Times, Times> &t) {
        const auto &[a, g] = t;
        std::printf("%-32s %8s %9.2f ms %6.2fx shipped   cpu %8.2f ms %6.2fx\n", what.c_str(),
                    "shipped", a.wall, 1.0, a.cpu, 1.0);
        std::printf("%-32s %8s %9.2f ms %6.2fx shipped   cpu %8.2f ms %6.2fx\n", what.c_str(),
                    size.c_str(), g.wall, a.wall > 0 ? g.wall / a.wall : 0.0, g.cpu,
                    a.cpu > 0 ? g.cpu / a.cpu : 0.0);
        std::fflush(stdout);
    };
    auto openings = [](const char *window) {
        return [window]() -> std::optional<std::vector<Run>> {
            const auto run = openOnce(QString::fromLatin1(window));
            return run ? std::optional(std::vector<Run>{*run}) : std::nullopt;
        };
    };

    QTemporaryDir shipped;
    if (!useCopy(shipped, 0)) {
        std::fprintf(stderr, "cannot make a copy as shipped\n");
        return 1;
    }
    for (int records : sizes) {
        QTemporaryDir grown;
        if (!grown.isValid() || !makeCopy(grown.path(), records)) {
            std::fprintf(stderr, "cannot make a copy with %d records\n", records);
            return 1;
        }
        const std::string size = std::to_string(records);
        alternate(shipped, grown, 1, 1, openings(kWindows[0])); // warm-up: fonts, styles
        for (const char *window : kWindows) {
            const auto t = alternate(shipped, grown, repeats, 1, openings(window));
            if (t.empty())
                return 1;
            report(std::string("open ") + window, size, t[0]);
        }
        const auto moves =
            alternate(shipped, grown, repeats, 2, []() -> std::optional<std::vector<Run>> {
                const auto runs = movesOnce();
                return runs ? std::optional(std::vector<Run>{runs->first, runs->second})
                            : std::nullopt;
            });
        if (moves.empty())
            return 1;
        report("move last (Variety)", size, moves[0]);
        report("move next (Variety)", size, moves[1]);
    }
    {
        QTemporaryDir large;
        if (!useCopy(large, 0) || !growExperiments(large.path() + "/WINCERES/", 0, 50LL << 20))
            return 1;
        const auto t = alternate(shipped, large, repeats, 1, openings("CeresInSGEXPForm"));
        if (t.empty())
            return 1;
        report("open CeresInSGEXPForm", "50 MB", t[0]);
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
