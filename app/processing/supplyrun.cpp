#include "processing/supplyrun.h"

#include "base/csvfile.h"
#include "base/numbers.h"
#include "base/paths.h"
#include "base/scratch.h"
#include "base/textfiles.h"
#include "base/usererror.h"
#include "cropfiles/layouts.h"
#include "cropmodel/filelayout.h"
#include "cropmodel/soils.h"
#include "cropmodel/weather.h"
#include "cropmodel/weathergen.h"
#include "data/database.h"
#include "data/sites.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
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

QStringList SupplySites(const QString &databasePath) {
    QStringList out;
    for (const cropmodel::NameAndCode &site : cropmodel::ReadSiteCodes(databasePath))
        out << site.code.trimmed();
    return out;
}

QStringList SupplySoils(const QString &programDir) {
    QStringList out;
    // Without a soil database every field keeps the experiment's soil.
    if (!QFileInfo::exists(soilDatabase(programDir)))
        return out;
    for (int n : cropmodel::SoilNumbers(programDir))
        out << QString::number(n);
    return out;
}

namespace {

// The soil number of the experiment's management header.
int experimentSoil(const SeasonSetup &setup) {
    namespace cm = cropfiles::cropman;
    if (setup.managementLines.isEmpty())
        return -1;
    bool ok = false;
    const int n = cropmodel::fieldText(setup.managementLines[0], cm::kHeader, cm::HeaderSoil)
                      .trimmed()
                      .toInt(&ok);
    return ok ? n : -1;
}

// The first line of weather files of `site` (institute + site code, the
// site's latitude and longitude from table Sites).
QString siteHeader(const QString &databasePath, const QString &code, const QString &site) {
    const db::Database db = db::Database::open(databasePath);
    for (const QString &name : db::SiteNames(db)) {
        const std::optional<db::SiteEntry> entry = db::FindSite(db, name);
        if (entry && entry->shortSite.trimmed().compare(site, Qt::CaseInsensitive) == 0)
            return cropmodel::WeatherSiteLine(code, LeadingNumber(entry->latitude),
                                              LeadingNumber(entry->longitude));
    }
    return cropmodel::WeatherSiteLine(code, 0, 0);
}

} // namespace

SeasonWork SupplyWork(SeasonWork base, const QList<SupplyField> &fields,
                      const SupplyWeather &weather, const QString &databasePath,
                      const SharedState &state, const CalculationFigures &figures) {
    const auto refuse = [](const SupplyField &f, const QString &what) {
        throw UserError(kSupplyPlanTitle,
                        QStringLiteral("Field \"%1\": %2").arg(f.name.trimmed(), what));
    };
    base.treatments = SupplyTreatments(fields);
    base.chains.clear();
    base.sites.clear();
    base.places.clear();
    QHash<QString, int> loaded; // variety (lower case) -> first chain of it
    QHash<QString, int> sites;  // site (lower case) -> index into base.sites
    QHash<int, SeasonWork::Place> soils;
    const int ownSoil = experimentSoil(base.setup);
    for (const SupplyField &f : fields) {
        const QString key = f.variety.trimmed().toLower();
        const auto at = loaded.constFind(key);
        if (at != loaded.constEnd()) {
            base.chains.append(base.chains[*at]);
        } else {
            loaded.insert(key, static_cast<int>(base.chains.size()));
            try {
                base.chains.append(
                    LoadSeasonChain(databasePath, state, figures, f.variety.trimmed()));
            } catch (const UserError &e) {
                refuse(f, e.text());
            }
        }

        SeasonWork::Place place;
        place.site = -1;
        const QString site = f.site.trimmed();
        if (site.compare(weather.site.trimmed(), Qt::CaseInsensitive) != 0) {
            const auto known = sites.constFind(site.toLower());
            if (known != sites.constEnd()) {
                place.site = *known;
            } else {
                SeasonWork::SiteWeather w;
                w.code = weather.institute.trimmed() + site;
                try {
                    w.weather = MakeSeasonWeather(
                        cropmodel::ReadSiteWeather(databasePath, weather.institute, site), w.code,
                        weather.storedYears, weather.years, weather.seed);
                } catch (const UserError &e) {
                    refuse(
                        f,
                        QStringLiteral("the weather of its site \"%1\": %2").arg(site, e.text()));
                }
                if (w.weather.years != base.weather.years)
                    refuse(f, QStringLiteral("its site \"%1\" has not stored the years the plan "
                                             "runs (%2 years from %3).")
                                  .arg(site)
                                  .arg(base.weather.years.size())
                                  .arg(base.weather.years.value(0)));
                w.header = siteHeader(databasePath, w.code, site);
                place.site = static_cast<int>(base.sites.size());
                sites.insert(site.toLower(), place.site);
                base.sites.append(w);
            }
        }
        bool isNumber = false;
        const int soil = f.soil.trimmed().toInt(&isNumber);
        if (!isNumber)
            refuse(f, QStringLiteral("the soil \"%1\" is not a soil number.").arg(f.soil));
        if (soil != ownSoil) {
            const auto known = soils.constFind(soil);
            if (known != soils.constEnd()) {
                place.soilNumber = known->soilNumber;
                place.soilProfile = known->soilProfile;
                place.initialConditions = known->initialConditions;
            } else {
                const QString programDir = base.setup.programDir;
                try {
                    place.soilNumber = QString::number(soil);
                    place.soilProfile = joinLines(cropmodel::SoilProfileLines(programDir, soil));
                    const QStringList initial =
                        readLines(base.setup.ceresDir, base.setup.runFiles.initial(),
                                  QStringLiteral("the experiment's initial conditions"));
                    place.initialConditions = joinLines(cropmodel::InitialConditionsLines(
                        initial.value(0), cropmodel::SoilLayerDepths(programDir, soil)));
                } catch (const UserError &e) {
                    refuse(f, QStringLiteral("its soil %1: %2").arg(soil).arg(e.text()));
                }
                soils.insert(soil, place);
            }
        }
        base.places.append(place);
    }
    // One site and the experiment's soil: the seasons run as a seasonal
    // analysis's, with no place of their own.
    if (std::all_of(base.places.cbegin(), base.places.cend(), [](const SeasonWork::Place &p) {
            return p.site < 0 && p.soilNumber.isEmpty();
        }))
        base.places.clear();
    return base;
}

SupplySeasons EmptySupplySeasons(const SeasonWork &work) {
    SupplySeasons out;
    out.years = work.weather.years;
    out.seasons.resize(work.weather.years.size());
    for (QList<FieldSeason> &year : out.seasons)
        year.resize(work.treatments.size());
    return out;
}

void KeepSupplySeason(SupplySeasons &seasons, const SeasonRecord &record) {
    const qsizetype y = seasons.years.indexOf(record.year);
    if (y < 0 || record.treatment < 0 || record.treatment >= seasons.seasons[y].size())
        throw UserError(kSupplyPlanTitle,
                        QStringLiteral("A season of year %1, field %2, is not one of the plan's.")
                            .arg(record.year)
                            .arg(record.treatment + 1));
    seasons.seasons[y][record.treatment] = FieldSeasonOf(record.outcome, record.year);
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
    SupplySeasons out = EmptySupplySeasons(work);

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
                                         const SeasonWork &base, const SupplyWeather &weather,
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
        const SeasonWork work = SupplyWork(base, block, weather, databasePath, state, figures);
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

QStringList SupplySearchCsvHeader(int idleLimit) {
    return {QStringLiteral("area (ha)"),
            QStringLiteral("spacing (days)"),
            QStringLiteral("mean margin"),
            QStringLiteral("P10 margin"),
            QStringLiteral("P90 margin"),
            QStringLiteral("mean idle days"),
            QStringLiteral("probability of more than %1 idle days").arg(idleLimit),
            QStringLiteral("within the limit"),
            QStringLiteral("mean crushed (t)"),
            QStringLiteral("mean sugar lost (t)"),
            QStringLiteral("seasons the model refused")};
}

QList<QStringList> SupplySearchCsvRows(const QList<SupplyCandidate> &candidates) {
    QList<QStringList> rows;
    for (const SupplyCandidate &c : candidates) {
        const SupplySummary &s = c.summary;
        const Spread &margin = s.spread[SupplyMargin];
        rows << QStringList{csvNumber(c.area),
                            QString::number(c.spacing),
                            csvNumber(margin.mean, 2),
                            csvNumber(margin.percentiles[0], 2),
                            csvNumber(margin.percentiles[4], 2),
                            csvNumber(s.spread[SupplyIdleDays].mean, 2),
                            csvNumber(s.idleProbability, 3),
                            c.withinLimit ? QStringLiteral("yes") : QStringLiteral("no"),
                            csvNumber(s.spread[SupplyTonnes].mean, 1),
                            csvNumber(s.spread[SupplySugarLost].mean, 2),
                            QString::number(s.refusedSeasons)};
    }
    return rows;
}

} // namespace zarn::processing
