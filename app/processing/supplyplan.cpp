#include "processing/supplyplan.h"

#include "base/usererror.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <numeric>

namespace zarn::processing {

namespace {

[[noreturn]] void refuse(const QString &text) {
    throw UserError(kSupplyPlanTitle, text);
}

QString number(double value) {
    return QString::number(value, 'g', 10);
}

bool finite(double value) {
    return std::isfinite(value);
}

bool inList(const QString &value, const QStringList &list) {
    return list.contains(value.trimmed(), Qt::CaseInsensitive);
}

// A lot of stalks cut from one field on one day, waiting at the mill.
struct Lot {
    int field = 0;
    int cutDay = 0;
    double tonnes = 0;
};

} // namespace

void CheckSupplyMill(const SupplyMill &m) {
    if (m.firstDay < 1 || m.firstDay > kLastPlanDay)
        refuse(QStringLiteral("The window's first crushing day %1 is not a day from 1 to %2 of "
                              "the sowing year and the year after.")
                   .arg(m.firstDay)
                   .arg(kLastPlanDay));
    if (m.lastDay < 1 || m.lastDay > kLastPlanDay)
        refuse(QStringLiteral("The window's last crushing day %1 is not a day from 1 to %2 of "
                              "the sowing year and the year after.")
                   .arg(m.lastDay)
                   .arg(kLastPlanDay));
    if (m.lastDay < m.firstDay)
        refuse(QStringLiteral("The window's last crushing day %1 precedes its first, %2.")
                   .arg(m.lastDay)
                   .arg(m.firstDay));
    if (!finite(m.crushRate) || m.crushRate <= 0)
        refuse(QStringLiteral("The crushing capacity %1 t/h is not a number above 0.")
                   .arg(number(m.crushRate)));
    if (!finite(m.hoursPerDay) || m.hoursPerDay <= 0 || m.hoursPerDay > 24)
        refuse(QStringLiteral("The hours the mill crushes a day, %1, are not above 0 and at "
                              "most 24.")
                   .arg(number(m.hoursPerDay)));
    if (m.daysPerWeek < 1 || m.daysPerWeek > 7)
        refuse(QStringLiteral("The mill's working days a week, %1, are not 1 to 7.")
                   .arg(m.daysPerWeek));
    if (!finite(m.harvestCapacity) || m.harvestCapacity <= 0)
        refuse(QStringLiteral("The harvest capacity %1 t/day is not a number above 0.")
                   .arg(number(m.harvestCapacity)));
    if (!finite(m.cutLossPercent) || m.cutLossPercent < 0 || m.cutLossPercent > 100)
        refuse(QStringLiteral("The sugar loss a day after cutting, %1 %, is not 0 to 100 %.")
                   .arg(number(m.cutLossPercent)));
    if (!finite(m.standingLossPercent) || m.standingLossPercent < 0 || m.standingLossPercent > 100)
        refuse(QStringLiteral("The sugar loss a day standing past maturity, %1 %, is not 0 to "
                              "100 %.")
                   .arg(number(m.standingLossPercent)));
    if (!finite(m.idleDayCost) || m.idleDayCost < 0)
        refuse(QStringLiteral("The cost of an idle mill day, %1, is not a number of 0 or more.")
                   .arg(number(m.idleDayCost)));
}

QList<SupplyField> SupplyFieldBlock(const SupplyField &first, int count, int everyDays) {
    if (count < 1)
        refuse(QStringLiteral("The block \"%1\" has %2 fields; it needs at least one.")
                   .arg(first.name)
                   .arg(count));
    if (everyDays < 0)
        refuse(QStringLiteral("The block \"%1\" sows every %2 days; the spacing cannot be below "
                              "0.")
                   .arg(first.name)
                   .arg(everyDays));
    const qint64 last = first.sowingDay + qint64(count - 1) * everyDays;
    if (first.sowingDay < 1 || last > 366)
        refuse(QStringLiteral("The block \"%1\" would sow from day %2 to day %3; sowing days "
                              "are 1 to 366.")
                   .arg(first.name)
                   .arg(first.sowingDay)
                   .arg(last));
    QList<SupplyField> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        SupplyField f = first;
        f.name = QStringLiteral("%1 %2").arg(first.name.trimmed()).arg(i + 1);
        f.sowingDay = first.sowingDay + i * everyDays;
        out.append(f);
    }
    return out;
}

void CheckSupplyFields(const QList<SupplyField> &fields, const QStringList &sites,
                       const QStringList &soils, const QStringList &varieties) {
    if (fields.isEmpty())
        refuse(QStringLiteral("The plan has no supply fields."));
    QStringList seen;
    for (const SupplyField &f : fields) {
        const QString name = f.name.trimmed();
        if (name.isEmpty())
            refuse(QStringLiteral("A supply field has no name."));
        const auto bad = [&](const QString &what) {
            refuse(QStringLiteral("Field \"%1\": %2").arg(name, what));
        };
        if (seen.contains(name, Qt::CaseInsensitive))
            bad(QStringLiteral("another field has the same name."));
        seen.append(name);
        if (!finite(f.area) || f.area <= 0)
            bad(QStringLiteral("its area %1 ha is not a number above 0.").arg(number(f.area)));
        if (!finite(f.distanceKm) || f.distanceKm < 0)
            bad(QStringLiteral("its distance to the mill %1 km is not a number of 0 or more.")
                    .arg(number(f.distanceKm)));
        if (f.sowingDay < 1 || f.sowingDay > 366)
            bad(QStringLiteral("its sowing day %1 is not a day from 1 to 366.").arg(f.sowingDay));
        if (!inList(f.site, sites))
            bad(QStringLiteral("the site \"%1\" is not known.").arg(f.site));
        if (!inList(f.soil, soils))
            bad(QStringLiteral("the soil \"%1\" is not known.").arg(f.soil));
        if (!inList(f.variety, varieties))
            bad(QStringLiteral("the variety \"%1\" is not known.").arg(f.variety));
    }
}

FieldSeason FieldSeasonOf(const SeasonOutcome &outcome, int sowingYear) {
    FieldSeason s;
    s.message = outcome.message;
    if (!outcome.simulated || !outcome.maturity || !outcome.maturity->isValid()) {
        if (s.message.isEmpty())
            s.message = QStringLiteral("the model gave no maturity");
        return s;
    }
    s.simulated = true;
    s.maturityDay = static_cast<int>(QDate(sowingYear, 1, 1).daysTo(*outcome.maturity)) + 1;
    s.dryYield = outcome.biomass;
    s.irrigationMm = outcome.irrigationMm;
    s.nitrogenKgPerHa = outcome.nitrogenKgPerHa;
    return s;
}

FieldStalks StalksOf(const FieldSeason &season, double area, const VarietyValues &variety) {
    FieldStalks f;
    f.supplied = season.simulated;
    f.maturityDay = season.maturityDay;
    f.sugarPercent = variety.sugarPercent;
    const double dryShare = (100 - variety.moisturePercent) / 100;
    if (season.simulated && dryShare > 0)
        f.freshTonnes = season.dryYield * area / dryShare;
    return f;
}

SupplySchedule ScheduleSupplyYear(const SupplyMill &mill, int sowingYear,
                                  const QList<FieldStalks> &fields) {
    SupplySchedule out;
    const int n = static_cast<int>(fields.size());
    out.fields.resize(n);
    std::vector<double> standing(n, 0); // tonnes still in the field
    for (int i = 0; i < n; ++i) {
        out.fields[i].supplied = fields[i].supplied;
        out.fields[i].fresh = fields[i].supplied ? fields[i].freshTonnes : 0;
        standing[i] = out.fields[i].fresh;
    }
    // The harvest order: maturity day, then the order in the plan.
    std::vector<int> order;
    for (int i = 0; i < n; ++i)
        if (fields[i].supplied && fields[i].freshTonnes > 0)
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return fields[a].maturityDay < fields[b].maturityDay; });
    std::size_t nextInOrder = 0; // fields before it are cut out
    std::deque<Lot> queue;
    double queued = 0;
    const double keepStanding = 1 - mill.standingLossPercent / 100;
    const double keepCut = 1 - mill.cutLossPercent / 100;
    std::vector<double> standingDayTonnes(n, 0), waitingDayTonnes(n, 0);
    double waitingTonneDays = 0;
    const QDate jan1(sowingYear, 1, 1);
    const double capacity = mill.dailyCapacity();
    out.days.reserve(mill.lastDay - mill.firstDay + 1);

    for (int d = mill.firstDay; d <= mill.lastDay; ++d) {
        SupplyDay day;
        day.day = d;
        day.date = jan1.addDays(d - 1);
        day.working = day.date.dayOfWeek() <= mill.daysPerWeek;
        if (day.working) {
            ++out.workingDays;
            day.capacity = capacity;
            // Cut the matured fields in order within the day's harvest capacity.
            double cut = mill.harvestCapacity;
            for (std::size_t k = nextInOrder; k < order.size() && cut > 0; ++k) {
                const int i = order[k];
                if (fields[i].maturityDay > d)
                    break;
                if (standing[i] <= 0)
                    continue;
                const double t = std::min(cut, standing[i]);
                standing[i] -= t;
                if (standing[i] < 1e-9)
                    standing[i] = 0;
                cut -= t;
                FieldSupply &fs = out.fields[i];
                fs.harvested += t;
                if (fs.firstCut == 0)
                    fs.firstCut = d;
                fs.lastCut = d;
                queue.push_back({i, d, t});
                queued += t;
                day.harvested += t;
            }
            while (nextInOrder < order.size() && standing[order[nextInOrder]] <= 0)
                ++nextInOrder;
            // Crush from the head of the queue within the day's capacity.
            double room = capacity;
            while (room > 0 && !queue.empty()) {
                Lot &lot = queue.front();
                const double t = std::min(room, lot.tonnes);
                const FieldStalks &f = fields[lot.field];
                const int standDays = std::max(0, lot.cutDay - f.maturityDay);
                const int waitDays = d - lot.cutDay;
                const double sugar = t * f.sugarPercent / 100;
                const double afterStanding = sugar * std::pow(keepStanding, standDays);
                const double left = afterStanding * std::pow(keepCut, waitDays);
                FieldSupply &fs = out.fields[lot.field];
                fs.crushed += t;
                fs.sugarCrushed += left;
                fs.sugarLostStanding += sugar - afterStanding;
                fs.sugarLostWaiting += afterStanding - left;
                standingDayTonnes[lot.field] += t * standDays;
                waitingDayTonnes[lot.field] += t * waitDays;
                waitingTonneDays += t * waitDays;
                day.crushed += t;
                day.sugarCrushed += left;
                day.sugarLost += sugar - left;
                room -= t;
                queued -= t;
                lot.tonnes -= t;
                if (lot.tonnes < 1e-9)
                    queue.pop_front();
            }
            if (queue.empty())
                queued = 0;
            if (day.crushed > 0)
                ++out.daysCrushed;
            else
                ++out.idleDays;
        }
        day.queue = queued;
        out.maxQueue = std::max(out.maxQueue, queued);
        out.days.append(day);
    }
    for (const Lot &lot : queue)
        out.fields[lot.field].leftInQueue += lot.tonnes;
    for (int i = 0; i < n; ++i) {
        FieldSupply &fs = out.fields[i];
        fs.leftInField = standing[i];
        if (fs.crushed > 0) {
            fs.meanStandingDays = standingDayTonnes[i] / fs.crushed;
            fs.meanWaitingDays = waitingDayTonnes[i] / fs.crushed;
        }
        out.harvested += fs.harvested;
        out.crushed += fs.crushed;
        out.leftInField += fs.leftInField;
        out.leftInQueue += fs.leftInQueue;
        out.sugarCrushed += fs.sugarCrushed;
        out.sugarLostStanding += fs.sugarLostStanding;
        out.sugarLostWaiting += fs.sugarLostWaiting;
    }
    if (out.crushed > 0)
        out.meanWaitingDays = waitingTonneDays / out.crushed;
    return out;
}

SupplyYear CostSupplyYear(const SupplyMill &mill, const QList<SupplyField> &fields,
                          const QList<VarietyValues> &varieties, const QList<FieldSeason> &seasons,
                          const SupplySchedule &schedule, const SeasonData &data,
                          const CostOptions &options, int sowingYear) {
    SupplyYear y;
    y.year = sowingYear;
    y.schedule = schedule;
    double area = 0, dry = 0, fresh = 0, sugar = 0, fibre = 0, tonneKm = 0, irrigation = 0,
           nitrogen = 0;
    for (int i = 0; i < fields.size(); ++i) {
        const SupplyField &f = fields[i];
        const FieldSeason &s = seasons[i];
        const FieldSupply &fs = schedule.fields[i];
        area += f.area;
        if (!s.simulated) {
            y.refused.append(QStringLiteral("%1: %2").arg(f.name, s.message));
            continue;
        }
        irrigation += s.irrigationMm * f.area;
        nitrogen += s.nitrogenKgPerHa * f.area;
        if (fs.crushed <= 0 || fs.fresh <= 0)
            continue;
        dry += s.dryYield * f.area * fs.crushed / fs.fresh;
        fresh += fs.crushed;
        sugar += fs.sugarCrushed;
        fibre += fs.crushed * varieties[i].fibrePercent / 100;
        tonneKm += fs.crushed * f.distanceKm;
    }
    // The plan as one season of the cost model, its variety the mix crushed.
    SeasonData mix = data;
    SeasonQuantities q;
    q.landArea = area;
    CostOptions o = options;
    if (o.prices.name.isEmpty())
        o.prices = data.reference;
    if (fresh > 0 && area > 0) {
        q.yieldPerHectare = dry / area;
        mix.variety.sugarPercent = 100 * sugar / fresh;
        mix.variety.fibrePercent = 100 * fibre / fresh;
        mix.variety.moisturePercent = 100 * (1 - dry / fresh);
        o.prices.haulKm = tonneKm / fresh;
    }
    if (area > 0) {
        q.irrigationMm = irrigation / area;
        q.nitrogenKgPerHa = nitrogen / area;
    }
    const Season season = CostSeason(mix, q, o);
    y.ethanolLitres = season.products.ethanolLitres;
    y.electricityMWh = season.products.electricityMWh;
    y.revenue = season.revenue;
    y.fullCost = season.fullCost;
    y.idleCost = schedule.idleDays * mill.idleDayCost;
    y.margin = season.fullCostMargin - y.idleCost;
    return y;
}

SupplyYear RunSupplyYear(const SupplyMill &mill, const QList<SupplyField> &fields,
                         const QList<VarietyValues> &varieties, const QList<FieldSeason> &seasons,
                         const SeasonData &data, const CostOptions &options, int sowingYear) {
    QList<FieldStalks> stalks;
    stalks.reserve(fields.size());
    for (int i = 0; i < fields.size(); ++i)
        stalks.append(StalksOf(seasons[i], fields[i].area, varieties[i]));
    return CostSupplyYear(mill, fields, varieties, seasons,
                          ScheduleSupplyYear(mill, sowingYear, stalks), data, options, sowingYear);
}

double IdleDayCostOf(const SeasonData &data, double dailyCapacity) {
    double perTonne = 0;
    for (const CostRate &r : data.rates)
        if (r.driver == Driver::TonneCrushed)
            perTonne += r.rate * r.labourPart;
    return perTonne * dailyCapacity;
}

QString SupplyMeasureName(SupplyMeasure measure) {
    switch (measure) {
    case SupplyDaysCrushed:
        return QStringLiteral("Days crushed");
    case SupplyIdleDays:
        return QStringLiteral("Idle days");
    case SupplyTonnes:
        return QStringLiteral("Tonnes crushed (t)");
    case SupplySugarLost:
        return QStringLiteral("Sugar lost (t)");
    case SupplyEthanol:
        return QStringLiteral("Ethanol (l)");
    case SupplyElectricity:
        return QStringLiteral("Electricity (MWh)");
    case SupplyMargin:
        return QStringLiteral("Full-cost margin with idle days");
    case SupplyMeasureCount:
        break;
    }
    return {};
}

double SupplyMeasureOf(const SupplyYear &y, SupplyMeasure measure) {
    const SupplySchedule &s = y.schedule;
    switch (measure) {
    case SupplyDaysCrushed:
        return s.daysCrushed;
    case SupplyIdleDays:
        return s.idleDays;
    case SupplyTonnes:
        return s.crushed;
    case SupplySugarLost:
        return s.sugarLostStanding + s.sugarLostWaiting;
    case SupplyEthanol:
        return y.ethanolLitres;
    case SupplyElectricity:
        return y.electricityMWh;
    case SupplyMargin:
        return y.margin;
    case SupplyMeasureCount:
        break;
    }
    return 0;
}

SupplySummary SummariseSupply(const QList<SupplyYear> &years, int idleLimit) {
    SupplySummary out;
    out.years = static_cast<int>(years.size());
    out.idleLimit = idleLimit;
    for (int m = 0; m < SupplyMeasureCount; ++m) {
        QList<double> values;
        values.reserve(years.size());
        for (const SupplyYear &y : years)
            values.append(SupplyMeasureOf(y, static_cast<SupplyMeasure>(m)));
        out.spread[m] = SpreadOf(values);
    }
    int over = 0;
    for (const SupplyYear &y : years) {
        if (y.schedule.idleDays > idleLimit)
            ++over;
        out.refusedSeasons += static_cast<int>(y.refused.size());
    }
    if (!years.isEmpty())
        out.idleProbability = double(over) / out.years;
    return out;
}

} // namespace zarn::processing
