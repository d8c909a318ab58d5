#include "processing/supplyrun.h"

#include "base/scratch.h"
#include "base/usererror.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>

namespace zarn::processing {

namespace {
// The kind of scratch folder a supply plan runs an outside model in.
const QString kSupplyScratch = QStringLiteral("supply");
} // namespace

QList<Treatment> SupplyTreatments(const QList<SupplyField> &fields) {
    QList<Treatment> out;
    out.reserve(fields.size());
    for (const SupplyField &f : fields) {
        Treatment t;
        t.label = f.name;
        t.sowingDay = f.sowingDay;
        t.variety = f.variety.trimmed();
        out.append(t);
    }
    return out;
}

SeasonWork SupplyWork(SeasonWork base, const QList<SupplyField> &fields, const QString &site,
                      const QString &databasePath, const SharedState &state,
                      const CalculationFigures &figures) {
    for (const SupplyField &f : fields)
        if (f.site.trimmed().compare(site.trimmed(), Qt::CaseInsensitive) != 0)
            throw UserError(kSupplyPlanTitle,
                            QStringLiteral("Field \"%1\": its site \"%2\" is not the site whose "
                                           "weather the plan runs on, \"%3\".")
                                .arg(f.name, f.site, site));
    base.treatments = SupplyTreatments(fields);
    base.chains.clear();
    QHash<QString, int> loaded; // variety (lower case) -> first chain of it
    for (const SupplyField &f : fields) {
        const QString key = f.variety.trimmed().toLower();
        const auto at = loaded.constFind(key);
        if (at != loaded.constEnd()) {
            base.chains.append(base.chains[*at]);
            continue;
        }
        loaded.insert(key, static_cast<int>(base.chains.size()));
        base.chains.append(LoadSeasonChain(databasePath, state, figures, f.variety.trimmed()));
    }
    return base;
}

SupplySeasons RunSupplySeasons(const SeasonWork &given, int threads, const std::atomic<bool> *stop,
                               const std::function<void(int, int)> &progress) {
    SeasonWork work = given;
    const bool inProcess = work.inProcess();
    std::unique_ptr<ScratchFolder> scratch;
    if (!inProcess) {
        scratch = std::make_unique<ScratchFolder>(QDir::tempPath(), kSupplyScratch);
        if (!scratch->isValid())
            throw UserError(kSupplyPlanTitle,
                            QStringLiteral("No scratch directory can be made in %1: %2")
                                .arg(QDir::tempPath(), scratch->errorString()));
        work.scratchRoot = scratch->path();
    }
    const int total = work.count();
    const int fields = static_cast<int>(work.treatments.size());
    SupplySeasons out;
    out.years = work.weather.years;
    out.seasons.resize(work.weather.years.size());
    for (QList<FieldSeason> &year : out.seasons)
        year.resize(fields);

    QElapsedTimer clock;
    clock.start();
    const int workers = std::max(
        1, std::min(threads > 0 ? threads : QThread::idealThreadCount(), std::max(1, total)));
    std::atomic<int> next{0}, done{0};
    std::mutex mutex;
    std::vector<std::thread> pool;
    for (int w = 0; w < workers; ++w)
        pool.emplace_back([&] {
            SeasonWorkspace workspace;
            for (;;) {
                const int season = next++;
                if (season >= total)
                    break;
                FieldSeason s;
                if (stop && *stop) {
                    s.message = QStringLiteral("stopped");
                } else {
                    const SeasonRecord r = RunSeason(work, inProcess, season, workspace, stop);
                    s = FieldSeasonOf(r.outcome, work.yearOf(season));
                }
                {
                    const std::lock_guard lock(mutex);
                    out.seasons[work.yearIndexOf(season)][work.treatmentOf(season)] = s;
                }
                ++done;
            }
        });
    if (progress) {
        while (done < total) {
            progress(done, total);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        progress(total, total);
    }
    for (std::thread &t : pool)
        t.join();
    out.modelSeconds = clock.elapsed() / 1000.0;
    return out;
}

QList<SupplyYear> ScheduleSupplyPlan(const SupplyMill &mill, const QList<SupplyField> &fields,
                                     const QList<SeasonChain> &chains,
                                     const SupplySeasons &seasons) {
    if (chains.size() != fields.size() || chains.isEmpty())
        throw UserError(kSupplyPlanTitle,
                        QStringLiteral("The plan has %1 fields but %2 varieties loaded.")
                            .arg(fields.size())
                            .arg(chains.size()));
    QList<VarietyValues> varieties;
    for (const SeasonChain &c : chains)
        varieties.append(c.data.variety);
    QList<SupplyYear> out;
    out.reserve(seasons.years.size());
    for (int y = 0; y < seasons.years.size(); ++y)
        out.append(RunSupplyYear(mill, fields, varieties, seasons.seasons[y], chains[0].data,
                                 chains[0].cost, seasons.years[y]));
    return out;
}

} // namespace zarn::processing

namespace zarn::processing {

QList<SupplyCandidate> SearchSupplyPlans(const SupplyMill &mill, const SupplySearch &search,
                                         const SeasonWork &base, const QString &site,
                                         const QString &databasePath, const SharedState &state,
                                         const CalculationFigures &figures, int threads,
                                         const std::atomic<bool> *stop) {
    CheckSupplyMill(mill);
    if (search.areas.isEmpty() || search.spacings.isEmpty())
        throw UserError(kSupplyPlanTitle,
                        QStringLiteral("The search needs at least one area and one spacing."));
    for (double a : search.areas)
        if (!std::isfinite(a) || a <= 0)
            throw UserError(
                kSupplyPlanTitle,
                QStringLiteral("The search's area %1 ha is not a number above 0.").arg(a));
    for (int k : search.spacings)
        SupplyFieldBlock(search.first, search.count,
                         k); // refuses a spacing below 0 or past the year
    QList<SupplyCandidate> out;
    for (int k : search.spacings) {
        const QList<SupplyField> block = SupplyFieldBlock(search.first, search.count, k);
        const SeasonWork work = SupplyWork(base, block, site, databasePath, state, figures);
        const SupplySeasons seasons = RunSupplySeasons(work, threads, stop);
        for (double a : search.areas) {
            QList<SupplyField> fields = block;
            for (SupplyField &f : fields)
                f.area = a;
            SupplyCandidate c;
            c.area = a;
            c.spacing = k;
            c.summary = SummariseSupply(ScheduleSupplyPlan(mill, fields, work.chains, seasons),
                                        search.idleLimit);
            c.withinLimit = c.summary.idleProbability <= search.maxIdleProbability;
            out.append(c);
        }
    }
    std::stable_sort(
        out.begin(), out.end(), [](const SupplyCandidate &a, const SupplyCandidate &b) {
            if (a.withinLimit != b.withinLimit)
                return a.withinLimit;
            return a.summary.spread[SupplyMargin].mean > b.summary.spread[SupplyMargin].mean;
        });
    return out;
}

} // namespace zarn::processing
