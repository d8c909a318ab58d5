// What the run history and the season chart read back from the program's
// folders: a run's RUN.TXT (its state, and adoption at the next start), an
// observed-data CSV with the statistics against a run, and the start-up memo
// of the last experiment (its header and what it says, checked against
// SGEXP.DIR).
#include "base/filememo.h"
#include "base/textfiles.h"
#include "base/usererror.h"
#include "cropmodel/runs.h"
#include "cropmodel/season.h"
#include "cropmodel/soils.h"
#include "fuzzing.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

using namespace zarn;
using namespace zarn::cropmodel;

namespace {

QString g_ceres;
QString g_database;
QString g_memo; // the memo file of SGEXP.DIR's last experiment
SeasonVariable g_lai;

const QByteArray kExperiments =
    "HCHF9601 Highfield spring sowing                     HCHF0408.W96   1  3\r\n"
    "HCHF0408.W96 HCHF9601.SG4 HCHF9601.SG5\r\n"
    "\r\n"
    "HCHF9602 Highfield late sowing                       HCHF0408.W96   1  3\r\n"
    "HCHF0408.W96 HCHF9602.SG4 HCHF9602.SG5\r\n"
    "\r\n";

void put(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    qputenv("ZARN_CACHE_DIR", QFile::encodeName(fuzz::dir() + QStringLiteral("cache")));
    fuzz::startQt();
    g_ceres = fuzz::dir() + QStringLiteral("WINCERES/");
    g_database = fuzz::dir() + QStringLiteral("Sorghum.mdb");
    QDir().mkpath(g_ceres + QStringLiteral("runs/0001"));
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "fuzz-setup");
        d.setDatabaseName(g_database);
        d.open(); // makes the file, with a table: an empty database is refused
        QSqlQuery(d).exec(QStringLiteral("CREATE TABLE Placeholder (Id INTEGER)"));
        d.close();
    }
    QSqlDatabase::removeDatabase("fuzz-setup");
    ensureRunsTable(g_database);
    put(g_ceres + QStringLiteral("SGEXP.DIR"), kExperiments);
    // SGEXP.DIR is remembered only once it has stood still a moment.
    QThread::msleep(2100);
    const QString canonical = QFileInfo(g_ceres + QStringLiteral("SGEXP.DIR")).canonicalFilePath();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(canonical.toUtf8());
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(QByteArrayView("last experiment"));
    g_memo = memoDirectory() + QLatin1Char('/') + QString::fromLatin1(hash.result().toHex()) +
             QStringLiteral(".memo");
    for (int day = 0; day < 120; ++day)
        g_lai.points.push_back({QDate(1996, 4, 9).addDays(day), day, day * 0.05});
    g_lai.name = QStringLiteral("LAI");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray input = fuzz::bytes(data, size);
    auto run = [](auto &&reader) {
        try {
            reader();
        } catch (const UserError &) {
        }
    };

    // RUN.TXT: the state of run 1, then what the next start makes of a
    // folder without a row.
    put(g_ceres + QStringLiteral("runs/0001/RUN.TXT"), input);
    RunRecord one;
    one.number = 1;
    runFolderState(g_ceres, one);
    // Only a whole record can be adopted; the database is left out for the
    // rest, which keeps the runs fast.
    if (input.contains("complete=yes")) {
        RecoverRunHistory(g_ceres, g_database);
        run([&] {
            for (const RunRecord &r : ReadRuns(g_database))
                runRowTexts(r, false);
            DeleteRun(g_ceres, g_database, 1);
            QDir().mkpath(g_ceres + QStringLiteral("runs/0001"));
        });
    }

    // Observed data, and the statistics against a run by date and by day.
    const QString csv = fuzz::put(QStringLiteral("observed.csv"), data, size);
    run([&] {
        const ObservedData observed = ReadObservedData(csv);
        for (const QString &v : observed.variables)
            CompareWithObserved(g_lai, observed, v);
    });

    // The memo: as a whole file (its header), and as what a memo under the
    // file's own stamp says.
    put(g_memo, input);
    run([&] { InitialConditionsFileName(g_ceres); });
    rememberFileMemo(g_ceres + QStringLiteral("SGEXP.DIR"), QStringLiteral("last experiment"),
                     stampOf(g_ceres + QStringLiteral("SGEXP.DIR")), input);
    run([&] { InitialConditionsFileName(g_ceres); });
    return 0;
}
