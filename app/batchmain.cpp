// zarn-batch: many-season analyses without a window, from a plan file.
//
//   zarn-batch run PLAN [--resume] [--workers N]
//
// A plan of kind "calibration" calibrates a variety on the local cores, or
// across the ranks of an MPI run, and stores it in table Calibration. Otherwise: runs the analysis
// the plan describes (docs/batch.md) on every local core, or across the ranks of an MPI run when
// started by mpirun or srun, and stores it in the reference database like an analysis of the
// seasonal analysis window. Exit statuses: 0 done, 2 wrong command line, 3 plan refused (nothing
// ran), 4 run failed, 130 stopped by Ctrl-C or a signal (whole seasons kept; --resume runs the
// rest; a supply plan stores its plan only once every season is in).
#include "base/usererror.h"
#include "batchmpi.h"
#include "processing/batchplan.h"
#include "processing/batchrun.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

using namespace zarn;
using namespace zarn::processing;

// The MPI front end (batchmpi.cpp).

namespace {

const char kUsage[] = "usage: zarn-batch run PLAN [--resume] [--workers N]\n"
                      "  PLAN         the analysis, a JSON plan (docs/batch.md)\n"
                      "  --resume     complete the unfinished analysis of the same plan\n"
                      "  --workers N  local threads (default: every core; under MPI: the cores of\n"
                      "               the node shared among its ranks)\n"
                      "exit status: 0 done, 2 usage, 3 plan refused, 4 run failed, 130 stopped\n";

void say(const QString &text) {
    std::fprintf(stderr, "zarn-batch: %s\n", text.toUtf8().constData());
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::fputs(kUsage, stdout);
        return BatchDone;
    }
    QString plan;
    bool resume = false;
    int threads = 0;
    bool usage = args.value(0) != QStringLiteral("run");
    for (int i = 1; i < args.size() && !usage; ++i) {
        if (args[i] == QStringLiteral("--resume")) {
            resume = true;
        } else if (args[i] == QStringLiteral("--workers") && i + 1 < args.size()) {
            bool ok = false;
            threads = args[++i].toInt(&ok);
            usage = !ok || threads < 1;
        } else if (!args[i].startsWith(u'-') && plan.isEmpty()) {
            plan = args[i];
        } else {
            usage = true;
        }
    }
    if (usage || plan.isEmpty()) {
        std::fputs(kUsage, stderr);
        return BatchUsage;
    }
    const QString programDir = QCoreApplication::applicationDirPath();
    QString kind;
    try {
        kind = BatchPlanKind(plan);
    } catch (const UserError &e) {
        say(e.text());
        return BatchPlanRefused;
    }
    if (kind == QLatin1String("calibration")) {
        // Under mpirun the ranks weigh the sets of coefficients together.
        if (LaunchedByMpi())
            return RunCalibrationMpi(plan, programDir, threads);
        CalibrationPlan p;
        try {
            p = ReadCalibrationPlan(plan, programDir);
        } catch (const UserError &e) {
            say(e.text());
            return BatchPlanRefused;
        }
        InstallBatchSignalHandlers();
        try {
            return RunCalibrationPlan(p, threads);
        } catch (const UserError &e) {
            say(e.text());
            return BatchFailed;
        }
    }
    if (LaunchedByMpi())
        return RunBatchMpi(plan, programDir, resume, threads);

    BatchPlan p;
    SeasonWork work;
    try {
        p = ReadBatchPlan(plan, programDir);
        work = PrepareBatchWork(p);
    } catch (const UserError &e) {
        say(e.text());
        return BatchPlanRefused;
    }
    InstallBatchSignalHandlers();
    try {
        if (p.searching)
            return RunSupplySearchLocally(p, work, threads > 0 ? threads : p.workers);
        if (p.supply)
            return RunSupplyBatchLocally(p, std::move(work), resume,
                                         threads > 0 ? threads : p.workers);
        return RunBatchLocally(p, std::move(work), resume, threads > 0 ? threads : p.workers);
    } catch (const UserError &e) {
        say(e.text());
        return BatchFailed;
    }
}
