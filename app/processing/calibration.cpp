#include "processing/calibration.h"

#include "base/messages.h"
#include "base/textfiles.h"
#include "base/usererror.h"
#include "cropmodel/filelayout.h"
#include "cropmodel/inputfiles.h"
#include "processing/batchrun.h"
#include "processing/seasonengine.h"

#include <QElapsedTimer>
#include <QThread>
#include <nlopt.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <map>
#include <mutex>
#include <random>
#include <thread>

namespace zarn::processing {

namespace {

[[noreturn]] void calibrationError(const QString &text) {
    throw UserError(kCalibrationTitle, text);
}

constexpr double kImpossible = -std::numeric_limits<double>::infinity();

struct CoefficientInfo {
    const char *code;
    const char *meaning;
    bool phenology;
    double lowest, highest;     // what the variety file's columns hold
    double priorLow, priorHigh; // published range for sorghum
};

// Published ranges: the CERES-Sorghum genotype coefficients (Alagarswamy and
// Ritchie 1991; Ritchie et al. 1998), widened to the photoperiod-sensitive
// sweet and forage types; the file's limits are its column patterns (the
// correction factors above 0: the model takes 0 as not given).
constexpr CoefficientInfo kInfo[CoefficientCount] = {
    {"P1", "degree-days emergence to end of juvenile phase", true, 1, 999.9, 150, 600},
    {"P2O", "optimal photoperiod, hours", true, 8, 24, 11.0, 15.0},
    {"P2R", "degree-days of delay per hour above P2O", true, 0, 999.99, 0, 400},
    {"P5", "degree-days beginning of grain filling to maturity", true, 1, 999.99, 350, 900},
    {"C1", "correction factor stalk and leaves: leaf size", false, 0.1, 99.9, 1, 20},
    {"C2", "correction factor stalk and ears: panicle share", false, 0.01, 9.99, 2, 8},
};

QString floweringCaption() {
    return QStringLiteral("Flowering (days after planting)");
}
QString maturityCaption() {
    return QStringLiteral("Maturity (days after planting)");
}

// The stage rows of OUT1.SG: the days after planting of flowering and maturity.
void readStages(const QStringList &out1, TrialSimulation &sim) {
    namespace o = cropfiles::outputs;
    using cropmodel::fieldText;
    for (const QString &line : out1) {
        const QString label = fieldText(line, o::kLabelled, o::Label).trimmed();
        if (label == cropmodel::layoutText(o::kPlantingLabel) && !sim.planting.isValid())
            sim.planting =
                QDate::fromString(fieldText(line, o::kLabelled, o::Value).trimmed(), Qt::ISODate);
        const QString stage = fieldText(line, o::kStageRow, o::StageName).trimmed();
        if (stage != QLatin1String("FLOWERING") && stage != cropmodel::layoutText(o::kMaturity))
            continue;
        bool ok = false;
        const int dap = fieldText(line, o::kStageRow, o::StageDap).trimmed().toInt(&ok);
        if (!ok)
            continue;
        if (stage == QLatin1String("FLOWERING")) {
            if (!sim.floweringDap)
                sim.floweringDap = dap;
        } else {
            sim.maturityDap = dap; // the last maturity row is the season's end
            sim.biomass = fieldText(line, o::kStageRow, o::StageBiomass).trimmed().toDouble() / 100;
        }
    }
}

// The simulated value of a daily variable on an observed day: the day itself,
// else the nearest day of the season (before planting the first, after
// maturity the last: the crop stands as it ended).
double dailyValue(const cropmodel::SeasonVariable &v, const QDate &date, int dap, bool byDate) {
    const auto &pts = v.points;
    if (pts.empty())
        return std::numeric_limits<double>::quiet_NaN();
    const auto key = [&](const cropmodel::SeasonPoint &p) {
        return byDate ? p.date.toJulianDay() : static_cast<qint64>(p.dap);
    };
    const qint64 want = byDate ? date.toJulianDay() : static_cast<qint64>(dap);
    // Points are in day order; those before planting have no DAP.
    std::size_t first = 0;
    if (!byDate)
        while (first < pts.size() && pts[first].dap == cropmodel::kNoDap)
            ++first;
    if (first == pts.size())
        return std::numeric_limits<double>::quiet_NaN();
    const auto it =
        std::lower_bound(pts.begin() + static_cast<std::ptrdiff_t>(first), pts.end(), want,
                         [&](const cropmodel::SeasonPoint &p, qint64 w) { return key(p) < w; });
    // The day itself, or the first day after it (the first of the season
    // for a day before it); a day after the season takes its last.
    return it == pts.end() ? pts.back().value : it->value;
}

const cropmodel::SeasonVariable *findVariable(const std::vector<cropmodel::SeasonVariable> &daily,
                                              const QString &name) {
    for (const auto &v : daily)
        if (v.name.compare(name, Qt::CaseInsensitive) == 0)
            return &v;
    return nullptr;
}

// The error of each daily variable: relativeSd of the mean of its observed
// values over all trials.
std::map<QString, double> dailyErrors(const QList<CalibrationTrial> &trials, double relativeSd) {
    std::map<QString, std::pair<double, int>> sums;
    for (const CalibrationTrial &t : trials)
        for (int v = 0; v < t.observed.variables.size(); ++v)
            for (const auto &row : t.observed.rows)
                if (!std::isnan(row.values[static_cast<std::size_t>(v)])) {
                    auto &s = sums[t.observed.variables[v].toUpper()];
                    s.first += std::abs(row.values[static_cast<std::size_t>(v)]);
                    ++s.second;
                }
    std::map<QString, double> out;
    for (const auto &[name, s] : sums) {
        const double mean = s.second ? s.first / s.second : 0;
        out[name] = mean > 0 ? relativeSd * mean : 1.0;
    }
    return out;
}

// Whether the column header of a daily output ("DATE ...") names one of
// `names`: a file none of whose columns is observed is not read.
bool headerHasAny(const QStringList &lines, const QStringList &names) {
    for (const QString &line : lines) {
        const QString t = line.trimmed();
        if (!t.startsWith(QLatin1String("DATE")))
            continue;
        for (const QString &column : t.split(u' ', Qt::SkipEmptyParts))
            for (const QString &n : names)
                if (column.compare(n, Qt::CaseInsensitive) == 0)
                    return true;
        return false;
    }
    return true; // no header found: let the reader decide
}

bool hasDaily(const CalibrationTrial &t) {
    for (const auto &row : t.observed.rows)
        for (double v : row.values)
            if (!std::isnan(v))
                return true;
    return false;
}

// Runs `count` jobs on `threads` threads through the batch engine's
// dispenser, telling `progress` on this thread; returns false when cancelled.
bool runParallel(int count, int threads, const std::function<void(int)> &job,
                 const std::function<bool(int)> &progress) {
    std::vector<int> items(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        items[static_cast<std::size_t>(i)] = i;
    SeasonDispenser dispenser(std::move(items), threads);
    std::atomic<int> done{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable finished;
    int running = threads;
    std::vector<std::thread> pool;
    for (int w = 0; w < threads; ++w)
        pool.emplace_back([&] {
            while (!stop.load()) {
                const std::vector<int> chunk = dispenser.next();
                if (chunk.empty())
                    break;
                for (int i : chunk) {
                    if (stop.load())
                        break;
                    job(i);
                    ++done;
                }
            }
            std::lock_guard lock(mutex);
            --running;
            finished.notify_all();
        });
    bool cancelled = false;
    {
        std::unique_lock lock(mutex);
        while (running > 0) {
            finished.wait_for(lock, std::chrono::milliseconds(100));
            if (progress && !cancelled) {
                lock.unlock();
                if (!progress(done.load())) {
                    cancelled = true;
                    stop = true;
                }
                lock.lock();
            }
        }
    }
    for (std::thread &t : pool)
        t.join();
    return !cancelled;
}

// NLopt's objective: the negative log-likelihood of the stage's coefficients
// scaled to 0-1 within their priors.
struct RefineContext {
    const StageLikelihood *stage;
    const CalibrationOptions *options;
    QList<int> coefficients;
    Coefficients base;
    int evaluations = 0;
    double bestLogLikelihood = kImpossible;
    Coefficients best{};
    const CalibrationProgress *progress;
    int progressBase = 0, progressTotal = 0;
    bool cancelled = false;
    nlopt_opt opt = nullptr;
};

double refineObjective(unsigned n, const double *x, double *grad, void *data) {
    (void)grad; // derivative-free algorithms never ask
    auto *ctx = static_cast<RefineContext *>(data);
    Coefficients c = ctx->base;
    for (unsigned i = 0; i < n; ++i) {
        const int k = ctx->coefficients[static_cast<qsizetype>(i)];
        const Prior &p = ctx->options->priors[static_cast<std::size_t>(k)];
        c[static_cast<std::size_t>(k)] = p.low + std::clamp(x[i], 0.0, 1.0) * (p.high - p.low);
    }
    ++ctx->evaluations;
    double ll = kImpossible;
    try {
        ll = (*ctx->stage)(c);
    } catch (...) {
        ll = kImpossible;
    }
    if (ll > ctx->bestLogLikelihood) {
        ctx->bestLogLikelihood = ll;
        ctx->best = c;
    }
    if (*ctx->progress &&
        !(*ctx->progress)(ctx->progressBase + ctx->evaluations, ctx->progressTotal)) {
        ctx->cancelled = true;
        nlopt_force_stop(ctx->opt);
    }
    return std::isfinite(ll) ? -ll : 1e12;
}

QString refineNoteOf(nlopt_result r) {
    switch (r) {
    case NLOPT_SUCCESS:
    case NLOPT_FTOL_REACHED:
    case NLOPT_XTOL_REACHED:
        return QStringLiteral("converged");
    case NLOPT_MAXEVAL_REACHED:
        return QStringLiteral("stopped at its largest number of runs");
    case NLOPT_FORCED_STOP:
        return QStringLiteral("cancelled");
    default:
        return QStringLiteral("ended without converging (NLopt status %1)").arg(int(r));
    }
}

// One stage: Monte Carlo, posterior, refinement. `done` counts runs of sets.
StageResult runStage(const StageLikelihood &stage, const QList<int> &coefficients,
                     Coefficients base, const CalibrationOptions &options, std::uint64_t seedOffset,
                     const CalibrationProgress &progress, int &done, int total, bool &cancelled) {
    StageResult r;
    r.ran = true;
    r.coefficients = coefficients;
    r.sets = options.count;

    // Every set drawn up front from the seed: the result does not depend on
    // the threads.
    std::mt19937_64 random(options.seed * 2654435761ULL + seedOffset);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Coefficients> sets(static_cast<std::size_t>(options.count), base);
    for (Coefficients &s : sets)
        for (int k : coefficients) {
            const Prior &p = options.priors[static_cast<std::size_t>(k)];
            s[static_cast<std::size_t>(k)] = p.low + unit(random) * (p.high - p.low);
        }
    std::vector<double> ll(sets.size(), kImpossible);
    const int before = done;
    const auto told = [&](int n) {
        done = before + n;
        return progress ? progress(done, total) : true;
    };
    const bool complete = options.setsRunner ? options.setsRunner(stage, sets, ll, told)
                                             : RunStageSets(stage, sets, ll, options.threads, told);
    done = before + options.count;
    if (!complete) {
        cancelled = true;
        return r;
    }

    double top = kImpossible;
    std::size_t best = 0;
    for (std::size_t i = 0; i < ll.size(); ++i) {
        if (!std::isfinite(ll[i]))
            ++r.impossible;
        else if (ll[i] > top) {
            top = ll[i];
            best = i;
        }
    }
    if (!std::isfinite(top))
        calibrationError(QStringLiteral("None of the %1 sets of coefficients drawn could be "
                                        "simulated for every trial: widen or move the priors.")
                             .arg(options.count));
    double weights = 0;
    r.mean = base;
    r.sd = Coefficients{};
    for (int k : coefficients)
        r.mean[static_cast<std::size_t>(k)] = 0;
    for (std::size_t i = 0; i < ll.size(); ++i) {
        if (!std::isfinite(ll[i]))
            continue;
        const double w = std::exp(ll[i] - top);
        weights += w;
        for (int k : coefficients)
            r.mean[static_cast<std::size_t>(k)] += w * sets[i][static_cast<std::size_t>(k)];
    }
    for (int k : coefficients)
        r.mean[static_cast<std::size_t>(k)] /= weights;
    for (std::size_t i = 0; i < ll.size(); ++i) {
        if (!std::isfinite(ll[i]))
            continue;
        const double w = std::exp(ll[i] - top);
        for (int k : coefficients) {
            const double d =
                sets[i][static_cast<std::size_t>(k)] - r.mean[static_cast<std::size_t>(k)];
            r.sd[static_cast<std::size_t>(k)] += w * d * d;
        }
    }
    for (int k : coefficients)
        r.sd[static_cast<std::size_t>(k)] = std::sqrt(r.sd[static_cast<std::size_t>(k)] / weights);
    r.best = sets[best];
    r.bestLogLikelihood = top;
    r.refined = r.best;
    r.refinedLogLikelihood = top;

    if (options.refiner == Refiner::None || options.refineEvaluations <= 0) {
        r.refineNote = QStringLiteral("not refined");
        return r;
    }
    RefineContext ctx{&stage, &options,  coefficients, r.best, 0,     top,
                      r.best, &progress, done,         total,  false, nullptr};
    const unsigned n = static_cast<unsigned>(coefficients.size());
    nlopt_opt opt =
        nlopt_create(options.refiner == Refiner::Bobyqa ? NLOPT_LN_BOBYQA : NLOPT_LN_NELDERMEAD, n);
    std::vector<double> x(n), lower(n, 0.0), upper(n, 1.0), step(n, 0.05);
    for (unsigned i = 0; i < n; ++i) {
        const int k = coefficients[static_cast<qsizetype>(i)];
        const Prior &p = options.priors[static_cast<std::size_t>(k)];
        x[i] = (r.best[static_cast<std::size_t>(k)] - p.low) / (p.high - p.low);
    }
    nlopt_set_lower_bounds(opt, lower.data());
    nlopt_set_upper_bounds(opt, upper.data());
    nlopt_set_initial_step(opt, step.data());
    nlopt_set_min_objective(opt, refineObjective, &ctx);
    nlopt_set_maxeval(opt, options.refineEvaluations);
    nlopt_set_xtol_abs1(opt, 1e-4);
    ctx.opt = opt;
    double value = 0;
    // Nelder-Mead and BOBYQA call the objective one set at a time.
    nlopt_result status = nlopt_optimize(opt, x.data(), &value);
    nlopt_destroy(opt);
    done += ctx.evaluations;
    if (ctx.cancelled) {
        cancelled = true;
        status = NLOPT_FORCED_STOP;
    }
    r.refineEvaluations = ctx.evaluations;
    r.refined = ctx.best;
    r.refinedLogLikelihood = ctx.bestLogLikelihood;
    r.refineNote = refineNoteOf(status);
    return r;
}

// Statistics and chart points of every observation before and after.
void compare(const QList<CalibrationTrial> &trials, const Coefficients &before,
             const Coefficients &after, CalibrationResult &result) {
    for (const CalibrationTrial &t : trials) {
        const bool daily = hasDaily(t);
        const std::optional<TrialSimulation> a = SimulateTrial(t, before, daily);
        const std::optional<TrialSimulation> b = SimulateTrial(t, after, daily);
        if (!a || !b)
            continue;
        const auto add = [&](const QString &variable, const std::vector<double> &o,
                             const std::vector<double> &pa, const std::vector<double> &pb) {
            VariableFit fit;
            fit.trial = t.label;
            fit.variable = variable;
            const auto stats = [&](const std::vector<double> &p) {
                cropmodel::SeasonVariable sim;
                sim.name = variable;
                cropmodel::ObservedData obs;
                obs.byDate = false;
                obs.variables = {variable};
                for (std::size_t i = 0; i < o.size(); ++i) {
                    sim.points.push_back({QDate(), static_cast<int>(i), p[i]});
                    obs.rows.push_back({QDate(), static_cast<int>(i), {o[i]}});
                }
                return cropmodel::CompareWithObserved(sim, obs, variable);
            };
            fit.before = stats(pa);
            fit.after = stats(pb);
            result.fits.push_back(fit);
            for (std::size_t i = 0; i < o.size(); ++i)
                result.points.push_back({t.label, variable, o[i], pa[i], pb[i]});
        };
        const auto date = [&](const std::optional<QDate> &obs, const std::optional<int> &da,
                              const std::optional<int> &db, const QString &caption) {
            if (obs && da && db && a->planting.isValid())
                add(caption, {double(a->planting.daysTo(*obs))}, {double(*da)}, {double(*db)});
        };
        date(t.flowering, a->floweringDap, b->floweringDap, floweringCaption());
        date(t.maturity, a->maturityDap, b->maturityDap, maturityCaption());
        for (int v = 0; v < t.observed.variables.size(); ++v) {
            const auto *sa = findVariable(a->daily, t.observed.variables[v]);
            const auto *sb = findVariable(b->daily, t.observed.variables[v]);
            if (!sa || !sb)
                continue;
            std::vector<double> o, pa, pb;
            for (const auto &row : t.observed.rows) {
                const double x = row.values[static_cast<std::size_t>(v)];
                if (std::isnan(x))
                    continue;
                o.push_back(x);
                pa.push_back(dailyValue(*sa, row.date, row.dap, t.observed.byDate));
                pb.push_back(dailyValue(*sb, row.date, row.dap, t.observed.byDate));
            }
            if (!o.empty())
                add(t.observed.variables[v], o, pa, pb);
        }
    }
}

} // namespace

StageLikelihood::StageLikelihood(const QList<CalibrationTrial> &trials, double dateSd,
                                 double relativeSd, bool phenology)
    : trials_(&trials), phenology_(phenology), dateSd_(dateSd),
      errors_(phenology ? std::map<QString, double>{} : dailyErrors(trials, relativeSd)) {}

// The Gaussian log-likelihood (without its constant) of a set over every
// trial: -1/2 sum ((simulated - observed) / error)^2; impossible sets -inf.
double StageLikelihood::operator()(const Coefficients &c) const {
    double sum = 0;
    for (const CalibrationTrial &t : *trials_) {
        const bool daily = !phenology_ && hasDaily(t);
        if (phenology_ && !t.flowering && !t.maturity)
            continue;
        if (!phenology_ && !daily)
            continue;
        const std::optional<TrialSimulation> sim =
            SimulateTrial(t, c, daily, daily ? &t.observed.variables : nullptr);
        if (!sim)
            return kImpossible;
        if (phenology_) {
            const auto term = [&](const std::optional<QDate> &observed,
                                  const std::optional<int> &dap) {
                if (!observed)
                    return true;
                if (!dap || !sim->planting.isValid())
                    return false;
                const double diff = *dap - static_cast<double>(sim->planting.daysTo(*observed));
                sum += diff * diff / (dateSd_ * dateSd_);
                return true;
            };
            if (!term(t.flowering, sim->floweringDap) || !term(t.maturity, sim->maturityDap))
                return kImpossible;
        } else {
            for (int v = 0; v < t.observed.variables.size(); ++v) {
                const cropmodel::SeasonVariable *s =
                    findVariable(sim->daily, t.observed.variables[v]);
                if (!s)
                    return kImpossible;
                const double sd = errors_.at(t.observed.variables[v].toUpper());
                for (const auto &row : t.observed.rows) {
                    const double o = row.values[static_cast<std::size_t>(v)];
                    if (std::isnan(o))
                        continue;
                    const double p = dailyValue(*s, row.date, row.dap, t.observed.byDate);
                    if (std::isnan(p))
                        return kImpossible;
                    sum += (p - o) * (p - o) / (sd * sd);
                }
            }
        }
    }
    return -0.5 * sum;
}

bool RunStageSets(const StageLikelihood &stage, const std::vector<Coefficients> &sets,
                  std::vector<double> &ll, int threads,
                  const std::function<bool(int done)> &progress) {
    ll.assign(sets.size(), kImpossible);
    return runParallel(
        static_cast<int>(sets.size()),
        std::max(1, threads > 0 ? threads : QThread::idealThreadCount()),
        [&](int i) {
            try {
                ll[static_cast<std::size_t>(i)] = stage(sets[static_cast<std::size_t>(i)]);
            } catch (...) {
                ll[static_cast<std::size_t>(i)] = kImpossible;
            }
        },
        progress);
}

QString CoefficientCode(int c) {
    return QString::fromLatin1(kInfo[c].code);
}
QString CoefficientName(int c) {
    return QStringLiteral("%1 (%2)").arg(CoefficientCode(c), QString::fromLatin1(kInfo[c].meaning));
}
bool IsPhenology(int c) {
    return kInfo[c].phenology;
}
double CoefficientLowest(int c) {
    return kInfo[c].lowest;
}
double CoefficientHighest(int c) {
    return kInfo[c].highest;
}

Priors DefaultPriors() {
    Priors p;
    for (int c = 0; c < CoefficientCount; ++c)
        p[static_cast<std::size_t>(c)] = {kInfo[c].phenology, kInfo[c].priorLow,
                                          kInfo[c].priorHigh};
    return p;
}

Coefficients CoefficientsOf(const cropmodel::VarietyRow &row) {
    return {row.degDaysJuvenile, row.photoperiod, row.speedOfDevelopment,
            row.degDaysMaturity, row.correction1, row.correction2};
}

namespace {

// A variety's table row and its file values name the coefficients alike.
template <class Variety> Variety withCoefficients(Variety v, const Coefficients &c) {
    v.degDaysJuvenile = c[P1];
    v.photoperiod = c[P2O];
    v.speedOfDevelopment = c[P2R];
    v.degDaysMaturity = c[P5];
    v.correction1 = c[Correction1];
    v.correction2 = c[Correction2];
    return v;
}

} // namespace

cropmodel::VarietyRow VarietyRowOf(const Coefficients &c, const QString &name, double number) {
    cropmodel::VarietyRow r;
    r.name = name;
    r.number = number;
    return withCoefficients(r, c);
}

cropmodel::VarietyValues VarietyValuesOf(const Coefficients &c, const QString &name, int number) {
    cropmodel::VarietyValues v;
    v.number = number;
    v.name = name;
    return withCoefficients(v, c);
}

CalibrationTrial TrialOfExperiment(const SeasonSetup &setup, const QString &label,
                                   std::optional<int> sowingDay) {
    CalibrationTrial t;
    t.label = label;
    t.files = ExperimentFiles(setup);
    t.geneticsName = setup.runFiles.genetics();
    if (sowingDay) {
        Treatment treatment;
        treatment.sowingDay = sowingDay;
        // Only the management file of the season's files is taken: the
        // experiment keeps its own weather file.
        SeasonFiles files = t.files;
        namespace cm = cropfiles::cropman;
        QStringList management = setup.managementLines;
        const auto values = cropmodel::CropManagementFromLines(management);
        if (!values)
            calibrationError(
                QStringLiteral("The management file %1 has no values to sow on day %2.")
                    .arg(setup.runFiles.management())
                    .arg(*sowingDay));
        const int distance = std::max(0, static_cast<int>(values->plantingDay - values->startDay));
        QString line2 = management[1];
        line2 = cropmodel::WithCropManagementValue(line2, cm::StartDay,
                                                   std::max(1, *sowingDay - distance));
        line2 = cropmodel::WithCropManagementValue(line2, cm::PlantingDay, *sowingDay);
        management[1] = line2;
        bool put = false;
        for (SeasonFile &f : t.files)
            if (f.name == setup.runFiles.management()) {
                f.bytes = joinLines(management);
                put = true;
            }
        if (!put)
            t.files.push_back({setup.runFiles.management(), joinLines(management)});
    }
    return t;
}

std::optional<TrialSimulation> SimulateTrial(const CalibrationTrial &trial, const Coefficients &c,
                                             bool withDaily, const QStringList *only) {
    SeasonFiles files = trial.files;
    QByteArray genetics =
        joinLines({cropmodel::VarietyLine(VarietyValuesOf(c, QStringLiteral("Calibrated"), 1))});
    bool put = false;
    for (SeasonFile &f : files)
        if (f.name == trial.geneticsName) {
            f.bytes = genetics;
            put = true;
        }
    if (!put)
        files.push_back({trial.geneticsName, genetics});
    const ModelRunResult run =
        RunModelInProcess(files, withDaily ? ModelOutputs::All : ModelOutputs::StagesAndSummary);
    if (run.exitCode != 0 || run.crashed || !run.outputs[0])
        return std::nullopt;
    TrialSimulation sim;
    readStages(splitLines(*run.outputs[0]), sim);
    if (!sim.maturityDap)
        return std::nullopt;
    if (withDaily)
        for (std::size_t i = 1; i <= 3; ++i)
            if (run.outputs[i]) {
                const QString name = cropmodel::layoutText(cropfiles::outputs::kFiles[i]);
                const QStringList lines = splitLines(*run.outputs[i]);
                if (only && !headerHasAny(lines, *only))
                    continue;
                for (auto &var : cropmodel::ReadDailyOutputLines(lines, name))
                    if (!findVariable(sim.daily, var.name))
                        sim.daily.push_back(std::move(var));
            }
    return sim;
}

void CheckCalibrationModel(const QString &ceresDir) {
    const QString program = QStringLiteral("sorghum.exe");
    if (!fileExists(ceresDir, program))
        return;
    const QString path = findFile(ceresDir, program);
    if (!IsBundledStandIn(path))
        calibrationError(QStringLiteral("The model program %1 is not the stand-in model built with "
                                        "this program. A calibration runs the stand-in in this "
                                        "process, so it cannot fit coefficients for another "
                                        "model program.")
                             .arg(printable(path)));
}

void CheckCalibration(const QList<CalibrationTrial> &trials, const CalibrationOptions &options) {
    if (options.count < 1)
        calibrationError(
            QStringLiteral("The number of sets per stage is %1: it must be at least 1.")
                .arg(options.count));
    if (trials.isEmpty())
        calibrationError(
            QStringLiteral("Choose at least one run or experiment with observations."));
    bool phenology = false, growth = false;
    for (int c = 0; c < CoefficientCount; ++c) {
        const Prior &p = options.priors[static_cast<std::size_t>(c)];
        if (!p.estimate)
            continue;
        (IsPhenology(c) ? phenology : growth) = true;
        const QString name = CoefficientName(c);
        if (!std::isfinite(p.low) || !std::isfinite(p.high) || !(p.low < p.high))
            calibrationError(QStringLiteral("The prior range of %1 is empty (%2 to %3): its low "
                                            "end must be below its high end.")
                                 .arg(name)
                                 .arg(p.low)
                                 .arg(p.high));
        if (p.low < kInfo[c].lowest || p.high > kInfo[c].highest)
            calibrationError(QStringLiteral("The prior range of %1 (%2 to %3) goes beyond what the "
                                            "variety file can hold (%4 to %5).")
                                 .arg(name)
                                 .arg(p.low)
                                 .arg(p.high)
                                 .arg(kInfo[c].lowest)
                                 .arg(kInfo[c].highest));
        const double s = options.start[static_cast<std::size_t>(c)];
        if (!(s >= p.low && s <= p.high))
            calibrationError(QStringLiteral("The starting variety's %1 is %2, outside its prior "
                                            "range %3 to %4.")
                                 .arg(name)
                                 .arg(s)
                                 .arg(p.low)
                                 .arg(p.high));
    }
    if (!phenology && !growth)
        calibrationError(QStringLiteral("Choose at least one coefficient to estimate."));
    bool dates = false, daily = false;
    for (const CalibrationTrial &t : trials) {
        if (t.flowering && t.maturity && *t.flowering > *t.maturity)
            calibrationError(
                QStringLiteral("%1: the flowering date %2 is after the maturity date %3.")
                    .arg(printable(t.label), t.flowering->toString(Qt::ISODate),
                         t.maturity->toString(Qt::ISODate)));
        dates = dates || t.flowering || t.maturity;
        daily = daily || hasDaily(t);
    }
    if (phenology && !dates)
        calibrationError(QStringLiteral("Phenology coefficients are chosen but no trial has an "
                                        "observed flowering or maturity date."));
    if (growth && !daily)
        calibrationError(QStringLiteral("Growth coefficients are chosen but no trial has daily "
                                        "observations (biomass, LAI, ...)."));
    if (options.dateSd <= 0 || options.relativeSd <= 0)
        calibrationError(QStringLiteral("The observation errors must be above 0."));
}

CalibrationResult CalibrateVariety(const QList<CalibrationTrial> &trials,
                                   const CalibrationOptions &options,
                                   const CalibrationProgress &progress) {
    CheckCalibration(trials, options);
    QElapsedTimer clock;
    clock.start();
    CalibrationResult result;
    result.start = options.start;
    result.final = options.start;

    // Every observed variable needs a simulated counterpart: checked on the
    // starting variety, whose run must succeed.
    for (const CalibrationTrial &t : trials) {
        const std::optional<TrialSimulation> sim = SimulateTrial(t, options.start, hasDaily(t));
        if (!sim)
            calibrationError(QStringLiteral("%1: the model cannot simulate the trial with the "
                                            "starting variety.")
                                 .arg(printable(t.label)));
        for (const QString &v : t.observed.variables)
            if (!findVariable(sim->daily, v))
                calibrationError(QStringLiteral("%1, line 1, field \"%2\": the model has no such "
                                                "output to compare it with.")
                                     .arg(printable(t.observed.file), printable(v)));
    }

    QList<int> phen, growth;
    for (int c = 0; c < CoefficientCount; ++c)
        if (options.priors[static_cast<std::size_t>(c)].estimate)
            (IsPhenology(c) ? phen : growth).push_back(c);
    const int stages = (phen.isEmpty() ? 0 : 1) + (growth.isEmpty() ? 0 : 1);
    const int total = stages * (options.count + std::max(0, options.refineEvaluations));
    int done = 0;
    Coefficients current = options.start;

    if (!phen.isEmpty()) {
        const StageLikelihood stage(trials, options.dateSd, options.relativeSd, true);
        result.phenology =
            runStage(stage, phen, current, options, 1, progress, done, total, result.cancelled);
        if (!result.cancelled)
            current = result.phenology.refined;
    }
    if (!growth.isEmpty() && !result.cancelled) {
        const StageLikelihood stage(trials, options.dateSd, options.relativeSd, false);
        result.growth =
            runStage(stage, growth, current, options, 2, progress, done, total, result.cancelled);
        if (!result.cancelled)
            current = result.growth.refined;
    }
    result.final = current;
    result.runs = done * static_cast<int>(trials.size());
    if (!result.cancelled)
        compare(trials, result.start, result.final, result);
    result.seconds = clock.elapsed() / 1000.0;
    return result;
}

QString ScreenedOutputName(int output) {
    switch (output) {
    case ScreenFlowering:
        return floweringCaption();
    case ScreenMaturity:
        return maturityCaption();
    default:
        return QStringLiteral("Biomass at maturity (t/ha)");
    }
}

ScreeningResult ScreenCoefficients(const QList<CalibrationTrial> &trials,
                                   const ScreeningOptions &options,
                                   const CalibrationProgress &progress) {
    if (trials.isEmpty())
        calibrationError(QStringLiteral("Choose at least one run or experiment to screen."));
    if (options.trajectories < 2 || options.levels < 2)
        calibrationError(QStringLiteral("The screening needs at least 2 trajectories and 2 "
                                        "levels (%1 and %2 given).")
                             .arg(options.trajectories)
                             .arg(options.levels));
    // The priors are checked as a calibration checks them.
    CalibrationOptions check;
    check.priors = options.priors;
    check.start = options.start;
    QList<CalibrationTrial> dated = trials;
    for (CalibrationTrial &t : dated) {
        t.flowering = t.maturity = QDate(2000, 1, 1);
        t.observed.rows.push_back({QDate(), 1, {1.0}});
    }
    CheckCalibration(dated, check);

    ScreeningResult result;
    for (int c = 0; c < CoefficientCount; ++c)
        if (options.priors[static_cast<std::size_t>(c)].estimate)
            result.coefficients << c;
    const int k = static_cast<int>(result.coefficients.size());
    const int r = options.trajectories;
    const int p = options.levels;
    const double delta = p / (2.0 * (p - 1));

    // Every trajectory's points, drawn up front from the seed: in grid units
    // 0..1 of each coefficient's range.
    std::mt19937_64 random(options.seed * 2654435761ULL + 3);
    std::vector<std::vector<double>> points; // r (k + 1) points of k values
    std::vector<int> moved;                  // which coefficient each step moved (-1: start)
    std::vector<int> sign;
    for (int t = 0; t < r; ++t) {
        std::vector<double> x(static_cast<std::size_t>(k));
        for (double &v : x) {
            // A base level from which +delta stays inside 0..1.
            const int steps = static_cast<int>(std::floor((1 - delta) * (p - 1) + 1e-9));
            std::uniform_int_distribution<int> level(0, steps);
            v = level(random) / static_cast<double>(p - 1);
        }
        std::vector<int> order(static_cast<std::size_t>(k));
        for (int i = 0; i < k; ++i)
            order[static_cast<std::size_t>(i)] = i;
        std::shuffle(order.begin(), order.end(), random);
        points.push_back(x);
        moved.push_back(-1);
        sign.push_back(0);
        for (int i : order) {
            x[static_cast<std::size_t>(i)] += delta;
            points.push_back(x);
            moved.push_back(i);
            sign.push_back(1);
        }
    }
    const int sets = static_cast<int>(points.size());
    const int n = sets * static_cast<int>(trials.size());
    std::vector<std::optional<TrialSimulation>> sims(static_cast<std::size_t>(n));
    const int threads = options.threads > 0 ? options.threads : QThread::idealThreadCount();
    const bool complete = runParallel(
        n, std::max(1, threads),
        [&](int job) {
            const int set = job / static_cast<int>(trials.size());
            const int trial = job % static_cast<int>(trials.size());
            Coefficients c = options.start;
            for (int i = 0; i < k; ++i) {
                const int coef = result.coefficients[i];
                const Prior &pr = options.priors[static_cast<std::size_t>(coef)];
                c[static_cast<std::size_t>(coef)] =
                    pr.low + points[static_cast<std::size_t>(set)][static_cast<std::size_t>(i)] *
                                 (pr.high - pr.low);
            }
            try {
                sims[static_cast<std::size_t>(job)] = SimulateTrial(trials[trial], c, false);
            } catch (...) {
            }
        },
        [&](int done) { return progress ? progress(done, n) : true; });
    result.runs = n;
    if (!complete) {
        result.cancelled = true;
        return result;
    }
    const auto outputOf = [](const TrialSimulation &s, int o) -> std::optional<double> {
        if (o == ScreenFlowering)
            return s.floweringDap ? std::optional<double>(*s.floweringDap) : std::nullopt;
        if (o == ScreenMaturity)
            return s.maturityDap ? std::optional<double>(*s.maturityDap) : std::nullopt;
        return s.biomass;
    };
    for (const auto &s : sims)
        if (!s)
            ++result.impossible;
    for (int o = 0; o < ScreenedOutputCount; ++o) {
        std::vector<std::vector<double>> effects(static_cast<std::size_t>(k));
        for (int set = 0; set < sets; ++set) {
            const int i = moved[static_cast<std::size_t>(set)];
            if (i < 0)
                continue;
            for (int trial = 0; trial < trials.size(); ++trial) {
                const auto &a = sims[static_cast<std::size_t>((set - 1) * trials.size() + trial)];
                const auto &b = sims[static_cast<std::size_t>(set * trials.size() + trial)];
                if (!a || !b)
                    continue;
                const auto ya = outputOf(*a, o), yb = outputOf(*b, o);
                if (ya && yb)
                    effects[static_cast<std::size_t>(i)].push_back((*yb - *ya) / delta);
            }
        }
        for (int i = 0; i < k; ++i) {
            const auto &e = effects[static_cast<std::size_t>(i)];
            double mu = 0, mean = 0, var = 0;
            for (double v : e) {
                mu += std::abs(v);
                mean += v;
            }
            if (!e.empty()) {
                mu /= static_cast<double>(e.size());
                mean /= static_cast<double>(e.size());
            }
            for (double v : e)
                var += (v - mean) * (v - mean);
            result.muStar[static_cast<std::size_t>(o)] << (e.empty() ? std::nan("") : mu);
            result.sigma[static_cast<std::size_t>(o)]
                << (e.size() > 1 ? std::sqrt(var / static_cast<double>(e.size() - 1))
                                 : std::nan(""));
        }
    }
    return result;
}

} // namespace zarn::processing
