// A calibration plan run headless by zarn-batch.
#include "base/usererror.h"
#include "processing/batchrun.h"

#include <memory>

namespace zarn::processing {

int RunCalibrationPlan(const CalibrationPlan &plan, int threads, std::FILE *out) {
    CalibrationOptions options = plan.options;
    if (threads > 0)
        options.threads = threads;
    int shownTotal = 0;
    std::unique_ptr<BatchProgress> progress;
    const CalibrationResult r = CalibrateVariety(plan.trials, options, [&](int done, int total) {
        if (!progress || total != shownTotal) {
            progress = std::make_unique<BatchProgress>(total, 0);
            shownTotal = total;
        }
        progress->update(done);
        return !BatchInterruptFlag().load();
    });
    if (progress)
        progress->update(shownTotal, true);
    if (r.cancelled) {
        std::fprintf(stderr, "zarn-batch: stopped; the calibration is not stored\n");
        return BatchInterrupted;
    }
    const QString name =
        plan.name.isEmpty() ? QStringLiteral("%1 calibrated").arg(plan.variety) : plan.name;
    const int id = SaveCalibration(plan.database, name, plan.variety, plan.trials, options, r);
    std::fprintf(out, "calibration %d \"%s\": %d model runs in %.1f s\n", id,
                 name.toUtf8().constData(), r.runs, r.seconds);
    std::fprintf(out, "%-4s %12s %14s %12s %12s %12s %12s\n", "", "before", "posterior mean",
                 "posterior SD", "most likely", "refined", "after");
    for (int c = 0; c < CoefficientCount; ++c) {
        const std::size_t k = static_cast<std::size_t>(c);
        const StageResult &s = IsPhenology(c) ? r.phenology : r.growth;
        if (s.ran && s.coefficients.contains(c))
            std::fprintf(out, "%-4s %12.3f %14.3f %12.3f %12.3f %12.3f %12.3f\n",
                         CoefficientCode(c).toUtf8().constData(), r.start[k], s.mean[k], s.sd[k],
                         s.best[k], s.refined[k], r.final[k]);
        else
            std::fprintf(out, "%-4s %12.3f %14s %12s %12s %12s %12.3f\n",
                         CoefficientCode(c).toUtf8().constData(), r.start[k], "-", "-", "-", "-",
                         r.final[k]);
    }
    for (const VariableFit &f : r.fits)
        std::fprintf(out, "%s, %s: n %d, RMSE %.3f -> %.3f, d %.3f -> %.3f\n",
                     f.trial.toUtf8().constData(), f.variable.toUtf8().constData(), f.after.n,
                     f.before.rmse, f.after.rmse, f.before.d, f.after.d);
    return BatchDone;
}

} // namespace zarn::processing
