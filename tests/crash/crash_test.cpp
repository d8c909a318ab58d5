// Every user action that writes more than one record or file, killed before
// each of its file operations in turn: afterwards every table and file it
// touches is as it was before the action or as the action leaves it, never
// a mixture. The operations are counted by killshim (see killshim.h); each
// kill runs in a forked child on a fresh copy of the files.
#include "killshim.h"

#include "base/textfiles.h"
#include "cropmodel/experiments.h"
#include "cropmodel/runs.h"
#include "cropmodel/soils.h"
#include "cropmodel/weather.h"
#include "data/database.h"
#include "data/landcosts.h"
#include "data/tablemodel.h"
#include "processing/costaccounts.h"
#include "processing/seasonal.h"
#include "support/fixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>

using namespace zarn;
using namespace zarn::test;

namespace {

// The files an action may touch, copied from the bundle for every trial.
const QStringList kFiles{"Sorghum.mdb", "Soils.mdb", "sprofile.tot", "WINCERES/SGEXP.DIR"};

struct Action {
    const char *name;
    QStringList tables; // "Sorghum.mdb:Land": compared record by record
    QStringList files;  // compared byte for byte
    std::function<void(const QString &dir)> run;
    std::function<void(const QString &dir)> prepare = {}; // before the action, not counted
    QStringList trees = {}; // folders compared entry by entry (hidden ones too), byte for byte
    // What the next start of the program does, before the state is compared.
    std::function<void(const QString &dir)> recover = {};
};

class CrashConsistency : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_bundle = new TempBundle; }
    static void TearDownTestSuite() {
        delete s_bundle;
        s_bundle = nullptr;
    }

    // A fresh copy of the files an action may touch; path with a trailing "/".
    static std::unique_ptr<QTemporaryDir> freshCopy() {
        auto dir = std::make_unique<QTemporaryDir>();
        QDir(dir->path()).mkpath("WINCERES");
        for (const QString &f : kFiles)
            QFile::copy(s_bundle->file(f), dir->filePath(f));
        return dir;
    }

    // Every record of the tables and the bytes of the files, as text. Opening
    // a database rolls back what a killed write left in its journal.
    static QStringList state(const QString &dir, const Action &action) {
        QStringList out;
        for (const QString &t : action.tables) {
            const QStringList parts = t.split(u':');
            const db::Database d = db::Database::open(dir + parts[0]);
            QSqlQuery q(d.connection());
            q.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(parts[1]));
            while (q.next()) {
                QStringList cells{t};
                for (int i = 0; i < q.record().count(); ++i)
                    cells << q.value(i).toString();
                out << cells.join(u'|');
            }
        }
        for (const QString &f : action.files)
            out << f + u'=' + QString::fromLatin1(bytesOf(dir + f).toHex());
        for (const QString &t : action.trees) {
            QStringList entries;
            QDirIterator it(dir + t,
                            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QFileInfo info = it.nextFileInfo();
                const QString name = info.filePath().mid(dir.size());
                entries << (info.isFile()
                                ? name + u'=' +
                                      QString::fromLatin1(bytesOf(info.filePath()).toHex())
                                : name);
            }
            entries.sort();
            out << entries;
        }
        return out;
    }

    static void checkEveryKill(const Action &action) {
        SCOPED_TRACE(action.name);
        const auto before = freshCopy();
        const QString beforeDir = before->path() + "/";
        if (action.prepare)
            action.prepare(beforeDir);
        const QStringList oldState = state(beforeDir, action);

        // The whole action once, counting its operations.
        killshim::start();
        action.run(beforeDir);
        const long operations = killshim::stop();
        if (action.recover)
            action.recover(beforeDir);
        const QStringList newState = state(beforeDir, action);
        ASSERT_NE(newState, oldState) << "the action changed nothing";
        ASSERT_GT(operations, 0);

        int killed = 0;
        for (long k = 1; k <= operations; ++k) {
            SCOPED_TRACE(k);
            const auto trial = freshCopy();
            const QString dir = trial->path() + "/";
            if (action.prepare)
                action.prepare(dir);
            const int status = inChild([&] {
                killshim::start(k);
                action.run(dir);
                killshim::stop();
                return 0;
            });
            if (status == 128 + SIGKILL)
                ++killed;
            else
                EXPECT_EQ(status, 0) << "the action failed";
            if (action.recover)
                action.recover(dir);
            const QStringList after = state(dir, action);
            QStringList differs; // what neither the old nor the new state holds
            for (const QString &line : after)
                if (!oldState.contains(line) && !newState.contains(line))
                    differs << line.left(120);
            EXPECT_TRUE(after == oldState || after == newState)
                << "a mixture of old and new after a kill before operation " << k << " of "
                << operations << "; neither holds: " << differs.join(" | ").toStdString();
        }
        EXPECT_GT(killed, 0);
    }

    static TempBundle *s_bundle;
};

TempBundle *CrashConsistency::s_bundle = nullptr;

db::LandEntry landEntry(const QString &name) {
    db::LandEntry l;
    l.name = name;
    l.site = "Riverbend Estate";
    l.shortSite = "RB";
    l.area = "12";
    l.areaUnit = "ha";
    l.remarks = "changed";
    l.purchase = "0";
    l.rental = "190";
    l.opportunity = "0";
    l.purchaseUnit = l.rentalUnit = l.opportunityUnit = "$";
    return l;
}

} // namespace

TEST_F(CrashConsistency, LandCostSaves) {
    checkEveryKill({"Save of the land shown",
                    {"Sorghum.mdb:Land", "Sorghum.mdb:Calculation"},
                    {},
                    [](const QString &dir) {
                        db::TableModel model;
                        model.open(dir + "Sorghum.mdb", "Land");
                        const QString name = model.data(model.index(0, 0)).toString();
                        model.setData(model.index(0, model.fieldIndex("Area")), "99");
                        model.submitRowWith(0, [&](const db::Database &d) {
                            db::SaveLandAndRent(d, landEntry(name), 1, 190);
                        });
                    }});
    checkEveryKill({"Save of a new land",
                    {"Sorghum.mdb:Land", "Sorghum.mdb:Defaults"},
                    {},
                    [](const QString &dir) {
                        db::SaveNewLand(db::Database::open(dir + "Sorghum.mdb"),
                                        landEntry("Crash Test Land"));
                    }});
}

TEST_F(CrashConsistency, CalculationAndCatalogueLoads) {
    checkEveryKill({"Create Calculation",
                    {"Sorghum.mdb:Calculation", "Sorghum.mdb:Defaults"},
                    {},
                    [](const QString &dir) {
                        processing::createCalculation(db::Database::open(dir + "Sorghum.mdb"), 2,
                                                      "Second", "02/03/2026 09:00:00");
                    }});
    checkEveryKill({"Loading the soil catalogue",
                    {"Soils.mdb:Soil", "Soils.mdb:SoilLayers"},
                    {},
                    [](const QString &dir) {
                        cropmodel::LoadSoilCatalogueFile(dir + "sprofile.tot", dir + "Soils.mdb");
                    },
                    [](const QString &dir) {
                        // A catalogue of its own, so the tables change.
                        QFile::remove(dir + "sprofile.tot");
                        QFile::copy(ZARN_TEST_DATA_DIR "/cropmodel/sprofile.tot",
                                    dir + "sprofile.tot");
                    }});
}

TEST_F(CrashConsistency, WeatherImport) {
    // The first two days of the bundled station file.
    const QStringList lines = readLinesAt(s_bundle->file("HCHFWS96.W01")).mid(0, 2 * 24 * 2);
    checkEveryKill({"Weather import",
                    {"Sorghum.mdb:CeresWeather"},
                    {},
                    [](const QString &dir) {
                        cropmodel::ImportStationFile(dir + "HCHFWS96.W01", dir + "Sorghum.mdb",
                                                     "HC", "ZZ", 96, false);
                    },
                    [lines](const QString &dir) { writeLinesAt(dir + "HCHFWS96.W01", lines); }});
}

TEST_F(CrashConsistency, ExperimentDirectorySaves) {
    const Action replace{"Experiment save", {}, {"WINCERES/SGEXP.DIR"}, [](const QString &dir) {
                             const QString ceres = dir + "WINCERES/";
                             cropmodel::ExperimentRecord r =
                                 cropmodel::ReadExperiments(ceres).front();
                             r.line1 = r.line1.left(9) +
                                       QString("Changed title").leftJustified(40) + r.line1.mid(49);
                             cropmodel::ReplaceExperiment(ceres, r);
                         }};
    checkEveryKill(replace);
    checkEveryKill({"Experiment delete", {}, {"WINCERES/SGEXP.DIR"}, [](const QString &dir) {
                        const QString ceres = dir + "WINCERES/";
                        cropmodel::DeleteExperiment(ceres,
                                                    cropmodel::ReadExperiments(ceres)[1].code());
                    }});
}

namespace {

const QString kCeres = QStringLiteral("WINCERES/");
const QDateTime kRunTime(QDate(2026, 12, 1), QTime(9, 30, 15));

void putOutputs(const QString &ceres, const QByteArray &what) {
    for (int k = 1; k <= 5; ++k)
        putBytes(ceres + QString("OUT%1.SG").arg(k), what + char('0' + k));
}

void recoverRuns(const QString &dir) {
    cropmodel::RecoverRunHistory(dir + kCeres, dir + "Sorghum.mdb");
}

} // namespace

// Keeping, restoring and deleting runs: with what the next start mends, a
// kill leaves the history and the outputs as before or as after, and no
// leftover in the program's folders.
TEST_F(CrashConsistency, RunHistory) {
    checkEveryKill({"Keeping a run",
                    {"Sorghum.mdb:ModelRuns"},
                    {},
                    [](const QString &dir) {
                        cropmodel::KeepRun(dir + kCeres, dir + "Sorghum.mdb", false,
                                           "ended normally", kRunTime);
                    },
                    [](const QString &dir) {
                        // The runs folder is there from earlier runs.
                        QDir().mkpath(dir + kCeres + "runs");
                        putOutputs(dir + kCeres, "output ");
                    },
                    {"WINCERES"},
                    recoverRuns});
    const auto twoRuns = [](const QString &dir) {
        putOutputs(dir + kCeres, "kept ");
        cropmodel::KeepRun(dir + kCeres, dir + "Sorghum.mdb", false, "ended normally", kRunTime);
        cropmodel::KeepRun(dir + kCeres, dir + "Sorghum.mdb", true, "failed", kRunTime);
        putOutputs(dir + kCeres, "now ");
    };
    checkEveryKill({"Restoring a run's outputs",
                    {},
                    {},
                    [](const QString &dir) {
                        cropmodel::RestoreRunOutputs(
                            dir + kCeres, cropmodel::ReadRuns(dir + "Sorghum.mdb").back());
                    },
                    twoRuns,
                    {"WINCERES"},
                    recoverRuns});
    checkEveryKill(
        {"Deleting a run",
         {"Sorghum.mdb:ModelRuns"},
         {},
         [](const QString &dir) { cropmodel::DeleteRun(dir + kCeres, dir + "Sorghum.mdb", 1); },
         twoRuns,
         {"WINCERES"},
         recoverRuns});
}

TEST_F(CrashConsistency, SeasonalAnalysisStore) {
    checkEveryKill({"Storing a seasonal analysis",
                    {"Sorghum.mdb:SeasonalAnalysis", "Sorghum.mdb:SeasonalRun"},
                    {},
                    [](const QString &dir) {
                        processing::SeasonalAnalysis a;
                        a.name = "Crash test";
                        a.created = "2026-12-01T09:30:00";
                        a.experiment = "HCHF9601";
                        a.weather = "3 stored years";
                        a.treatments = processing::Treatments(
                            {{processing::SeasonFactor::Irrigation, {"none", "automatic"}}}, {});
                        for (int t = 0; t < 2; ++t)
                            for (int year = 1996; year <= 1998; ++year) {
                                processing::SeasonRecord r;
                                r.treatment = t;
                                r.year = year;
                                r.outcome.simulated = year != 1997;
                                r.outcome.biomass = 20 + t + year % 10;
                                r.outcome.message = r.outcome.simulated ? "" : "no maturity";
                                r.products.balance = 1000.0 * t - year;
                                a.seasons << r;
                            }
                        processing::SaveSeasonalAnalysis(dir + "Sorghum.mdb", a);
                    }});
}
