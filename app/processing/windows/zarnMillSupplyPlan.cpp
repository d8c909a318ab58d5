#include "processing/windows/zarnMillSupplyPlan.h"

#include "base/messages.h"
#include "base/numbers.h"
#include "base/paths.h"
#include "base/sharedstate.h"
#include "base/textfiles.h"
#include "base/windows/chartexport.h"
#include "base/windows/reportexport.h"
#include "base/windows/savefile.h"
#include "base/windows/windowregistry.h"
#include "cropmodel/editors.h"
#include "cropmodel/weather.h"
#include "processing/batchplan.h"

#include <QAreaSeries>
#include <QChart>
#include <QCloseEvent>
#include <QDateTime>
#include <QHeaderView>
#include <QLineSeries>
#include <QValueAxis>
#include <algorithm>

namespace zarn {

using namespace processing;

namespace {

enum FieldColumn {
    ColName,
    ColSite,
    ColSoil,
    ColArea,
    ColDistance,
    ColVariety,
    ColSowing,
    ColCount
};

QString number(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}

QTableWidgetItem *cell(const QString &text) {
    auto *item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

} // namespace

zarnMillSupplyPlan::zarnMillSupplyPlan() {
    ui.setupUi(this);
    ui.zarnSupplyFields->setColumnCount(ColCount);
    ui.zarnSupplyFields->setHorizontalHeaderLabels(
        {QStringLiteral("Field"), QStringLiteral("Site"), QStringLiteral("Soil"),
         QStringLiteral("Area (ha)"), QStringLiteral("Distance (km)"), QStringLiteral("Variety"),
         QStringLiteral("Sowing day")});
    ui.zarnSupplyFields->verticalHeader()->setVisible(false);
    ui.zarnSupplyYears->setColumnCount(10);
    ui.zarnSupplyYears->setHorizontalHeaderLabels(
        {QStringLiteral("Year"), QStringLiteral("Days crushed"), QStringLiteral("Idle days"),
         QStringLiteral("Crushed (t)"), QStringLiteral("Left (t)"),
         QStringLiteral("Sugar lost (t)"), QStringLiteral("Ethanol (l)"),
         QStringLiteral("Electricity (MWh)"), QStringLiteral("Margin"),
         QStringLiteral("Refused seasons")});
    ui.zarnSupplyYears->verticalHeader()->setVisible(false);
    ui.zarnSupplySpread->setColumnCount(4);
    ui.zarnSupplySpread->setHorizontalHeaderLabels({QStringLiteral("Measure"),
                                                    QStringLiteral("Mean"), QStringLiteral("P10"),
                                                    QStringLiteral("P90")});
    ui.zarnSupplySpread->verticalHeader()->setVisible(false);
    ui.zarnSupplyCompare->verticalHeader()->setVisible(false);
    ui.zarnSupplyProgress->setValue(0);
    ui.zarnSupplyChart->setRenderHint(QPainter::Antialiasing);
    ui.zarnSupplySplitter->setStretchFactor(0, 2);
    ui.zarnSupplySplitter->setStretchFactor(1, 3);
    // "Export Excel..." and "PDF Report..." beside "Export CSV...": the years
    // and their spread as the CSV writes them, the spread and comparison as
    // shown, the daily chart of the chosen year.
    addReportButtons(ui.zarnSupplyExportButton, QStringLiteral("zarnSupply"),
                     {.build = [this] { return report(); },
                      .charts = {ui.zarnSupplyChart},
                      .fileName = QStringLiteral("supply")});
    m_poll.setInterval(100);
    connect(&m_poll, &QTimer::timeout, this, &zarnMillSupplyPlan::poll);
    setRunning(false);
}

zarnMillSupplyPlan::~zarnMillSupplyPlan() {
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void zarnMillSupplyPlan::load() {
    const double crushRate = calculationValues().mill().crushRate;
    if (crushRate > 0)
        ui.zarnSupplyCrushRate->setText(PlainDecimal(crushRate));
    ui.zarnSupplyBlockName->setText(QStringLiteral("Block"));
    refreshSaved();
}

void zarnMillSupplyPlan::refreshSaved() {
    ui.zarnSupplySaved->clear();
    guarded([&] {
        for (const SavedSupplyPlan &p : ListSupplyPlans(referenceDatabase())) {
            auto *item =
                new QListWidgetItem(QStringLiteral("%1: %2 (%3)").arg(p.id).arg(p.name, p.created));
            item->setData(Qt::UserRole, p.id);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            ui.zarnSupplySaved->addItem(item);
        }
    });
}

void zarnMillSupplyPlan::setRunning(bool running) {
    ui.zarnSupplyRunButton->setEnabled(!running);
    ui.zarnSupplyCancelButton->setEnabled(running);
    ui.zarnSupplyMillFrame->setEnabled(!running);
    ui.zarnSupplyFieldsFrame->setEnabled(!running);
    ui.zarnSupplyOpenButton->setEnabled(!running);
    ui.zarnSupplySearchButton->setEnabled(!running);
    ui.zarnSupplyExportButton->setEnabled(!running && !m_plan.years.isEmpty());
}

SupplyMill zarnMillSupplyPlan::readMill() const {
    SupplyMill m;
    m.firstDay = ui.zarnSupplyFirstDay->value();
    m.lastDay = ui.zarnSupplyLastDay->value();
    m.crushRate = ReadAmount(ui.zarnSupplyCrushRate->text(), QStringLiteral("Crushing capacity"));
    m.hoursPerDay = ReadAmount(ui.zarnSupplyHours->text(), QStringLiteral("Hours crushed a day"));
    m.daysPerWeek = ui.zarnSupplyDaysPerWeek->value();
    m.harvestCapacity =
        ReadAmount(ui.zarnSupplyHarvest->text(), QStringLiteral("Harvest capacity"));
    m.cutLossPercent =
        ReadAmount(ui.zarnSupplyCutLoss->text(), QStringLiteral("Sugar loss after cutting"), true);
    m.standingLossPercent = ReadAmount(ui.zarnSupplyStandingLoss->text(),
                                       QStringLiteral("Sugar loss standing past maturity"), true);
    m.idleDayCost =
        ReadAmount(ui.zarnSupplyIdleCost->text(), QStringLiteral("Cost of an idle mill day"), true);
    CheckSupplyMill(m);
    return m;
}

QList<SupplyField> zarnMillSupplyPlan::readFields() const {
    QList<SupplyField> out;
    const auto text = [&](int row, int col) {
        const QTableWidgetItem *item = ui.zarnSupplyFields->item(row, col);
        return item ? item->text().trimmed() : QString();
    };
    for (int r = 0; r < ui.zarnSupplyFields->rowCount(); ++r) {
        SupplyField f;
        f.name = text(r, ColName);
        const QString field = QStringLiteral("Field \"%1\": ").arg(f.name);
        f.site = text(r, ColSite);
        f.soil = text(r, ColSoil);
        f.area = ReadAmount(text(r, ColArea), field + QStringLiteral("area"), true);
        f.distanceKm = ReadAmount(text(r, ColDistance), field + QStringLiteral("distance"), true);
        f.variety = text(r, ColVariety);
        f.sowingDay = static_cast<int>(
            ReadAmount(text(r, ColSowing), field + QStringLiteral("sowing day"), true));
        out.append(f);
    }
    return out;
}

void zarnMillSupplyPlan::appendField(const SupplyField &f) {
    const int r = ui.zarnSupplyFields->rowCount();
    ui.zarnSupplyFields->insertRow(r);
    const QStringList values{f.name,
                             f.site,
                             f.soil,
                             PlainDecimal(f.area),
                             PlainDecimal(f.distanceKm),
                             f.variety,
                             QString::number(f.sowingDay)};
    for (int c = 0; c < ColCount; ++c)
        ui.zarnSupplyFields->setItem(r, c, new QTableWidgetItem(values[c]));
}

void zarnMillSupplyPlan::on_zarnSupplyAddBlockButton_clicked() {
    guarded([&] {
        const SharedState &s = shared();
        SupplyField first;
        first.name = ui.zarnSupplyBlockName->text().trimmed();
        first.site = s.gShortSite;
        first.soil = QString::number(s.gSoil);
        first.area = ReadAmount(ui.zarnSupplyBlockArea->text(), QStringLiteral("Block area"));
        first.distanceKm =
            ReadAmount(ui.zarnSupplyBlockDistance->text(), QStringLiteral("Block distance"));
        first.variety = s.gSorghumVariety;
        first.sowingDay = ui.zarnSupplyBlockFrom->value();
        for (const SupplyField &f : SupplyFieldBlock(first, ui.zarnSupplyBlockCount->value(),
                                                     ui.zarnSupplyBlockEvery->value()))
            appendField(f);
    });
}

void zarnMillSupplyPlan::on_zarnSupplyAddFieldButton_clicked() {
    const SharedState &s = shared();
    appendField({QStringLiteral("Field %1").arg(ui.zarnSupplyFields->rowCount() + 1), s.gShortSite,
                 QString::number(s.gSoil), 20, 15, s.gSorghumVariety,
                 ui.zarnSupplyBlockFrom->value()});
}

void zarnMillSupplyPlan::on_zarnSupplyRemoveFieldButton_clicked() {
    const int r = ui.zarnSupplyFields->currentRow();
    if (r >= 0)
        ui.zarnSupplyFields->removeRow(r);
}

void zarnMillSupplyPlan::on_zarnSupplyRunButton_clicked() {
    guarded([&] {
        const SharedState &s = shared();
        const QString db = referenceDatabase();
        // Everything is checked before a season runs.
        const SupplyMill mill = readMill();
        const QList<SupplyField> fields = readFields();
        QStringList varieties;
        for (const cropmodel::VarietyRow &row : cropmodel::ReadVarietyRows(s.gSystemPath))
            varieties << row.name.trimmed();
        // Every field runs on its own site's weather and its own soil.
        CheckSupplyFields(fields, SupplySites(db),
                          SupplySoils(s.gSystemPath) << QString::number(s.gSoil), varieties);
        SeasonWork base;
        const std::uint64_t seed = static_cast<std::uint64_t>(ui.zarnSupplySeed->value());
        base.weather = MakeSeasonWeather(
            cropmodel::ReadSiteWeather(db, s.gInst, s.gShortSite), s.gInst + s.gShortSite,
            ui.zarnSupplyStoredYears->isChecked(), ui.zarnSupplyWeatherYears->value(), seed);
        base.setup = ReadSeasonSetup(s.gCeresPath, s.gSystemPath);
        if (!fileExists(s.gCeresPath, QStringLiteral("sorghum.exe")))
            throw UserError(kSupplyPlanTitle,
                            QStringLiteral("The crop model %1 does not exist.")
                                .arg(s.gCeresPath + QStringLiteral("sorghum.exe")));
        base.modelProgram = findFile(s.gCeresPath, QStringLiteral("sorghum.exe"));
        m_work = SupplyWork(base, fields,
                            {s.gInst, s.gShortSite, ui.zarnSupplyStoredYears->isChecked(),
                             ui.zarnSupplyWeatherYears->value(), seed},
                            db, s, calculationValues().figures());

        m_pending = SupplyPlan{};
        m_pending.created = QDateTime::currentDateTime().toString(Qt::ISODate);
        m_pending.name = QStringLiteral("%1 fields, days %2-%3, %4")
                             .arg(fields.size())
                             .arg(mill.firstDay)
                             .arg(mill.lastDay)
                             .arg(base.weather.description);
        m_pending.weather = base.weather.description;
        m_pending.seed = seed;
        m_pending.mill = mill;
        m_pending.fields = fields;
        ui.zarnSupplyProgress->setRange(0, m_work.count());
        ui.zarnSupplyProgress->setValue(0);
        ui.zarnSupplyStatus->setText(QStringLiteral("Running %1 seasons...").arg(m_work.count()));
        m_searching = false;
        startWork([this] {
            m_seasons =
                RunSupplySeasons(m_work, 0, &m_stop, [this](int done, int) { m_done = done; });
        });
    });
}

void zarnMillSupplyPlan::startWork(std::function<void()> work) {
    m_done = 0;
    m_stop = false;
    m_finished = false;
    m_failure.clear();
    if (m_thread.joinable())
        m_thread.join();
    m_thread = std::thread([this, work = std::move(work)] {
        try {
            work();
        } catch (const UserError &e) {
            m_failure = e.text();
        }
        m_finished = true;
    });
    setRunning(true);
    m_poll.start();
}

void zarnMillSupplyPlan::on_zarnSupplySearchButton_clicked() {
    guarded([&] {
        const SharedState s = shared();
        const QString db = referenceDatabase();
        const SupplyMill mill = readMill();
        SupplySearch search;
        search.first.name = ui.zarnSupplyBlockName->text().trimmed();
        search.first.site = s.gShortSite;
        search.first.soil = QString::number(s.gSoil);
        search.first.distanceKm =
            ReadAmount(ui.zarnSupplyBlockDistance->text(), QStringLiteral("Block distance"));
        search.first.variety = s.gSorghumVariety;
        search.first.sowingDay = ui.zarnSupplyBlockFrom->value();
        search.first.area = 1;
        search.count = ui.zarnSupplyBlockCount->value();
        for (const QString &a : ui.zarnSupplySearchAreas->text().split(u',', Qt::SkipEmptyParts))
            search.areas << ReadAmount(a, QStringLiteral("Search area"));
        for (const QString &k : ui.zarnSupplySearchSpacings->text().split(u',', Qt::SkipEmptyParts))
            search.spacings << static_cast<int>(ReadAmount(k, QStringLiteral("Search spacing")));
        search.idleLimit = ui.zarnSupplyIdleLimit->value();
        search.maxIdleProbability = ReadAmount(ui.zarnSupplySearchLimit->text(),
                                               QStringLiteral("Most P(idle > N)"), false, 100) /
                                    100;
        m_maxIdleProbability = search.maxIdleProbability;
        // The block itself is checked before anything runs.
        for (int k : search.spacings) {
            QList<SupplyField> block = SupplyFieldBlock(search.first, search.count, k);
            QStringList varieties{s.gSorghumVariety};
            CheckSupplyFields(block, SupplySites(db),
                              SupplySoils(s.gSystemPath) << QString::number(s.gSoil), varieties);
        }
        SeasonWork base;
        base.weather = MakeSeasonWeather(
            cropmodel::ReadSiteWeather(db, s.gInst, s.gShortSite), s.gInst + s.gShortSite,
            ui.zarnSupplyStoredYears->isChecked(), ui.zarnSupplyWeatherYears->value(),
            static_cast<std::uint64_t>(ui.zarnSupplySeed->value()));
        base.setup = ReadSeasonSetup(s.gCeresPath, s.gSystemPath);
        if (!fileExists(s.gCeresPath, QStringLiteral("sorghum.exe")))
            throw UserError(kSupplyPlanTitle,
                            QStringLiteral("The crop model %1 does not exist.")
                                .arg(s.gCeresPath + QStringLiteral("sorghum.exe")));
        base.modelProgram = findFile(s.gCeresPath, QStringLiteral("sorghum.exe"));
        const int total = static_cast<int>(search.spacings.size()) * search.count *
                          static_cast<int>(base.weather.years.size());
        ui.zarnSupplyProgress->setRange(0, 0); // busy: the search runs spacing by spacing
        ui.zarnSupplyStatus->setText(QStringLiteral("Searching %1 plans (%2 seasons)...")
                                         .arg(search.areas.size() * search.spacings.size())
                                         .arg(total));
        m_searching = true;
        const CalculationFigures figures = calculationValues().figures();
        const SupplyWeather weather{s.gInst, s.gShortSite, ui.zarnSupplyStoredYears->isChecked(),
                                    ui.zarnSupplyWeatherYears->value(),
                                    static_cast<std::uint64_t>(ui.zarnSupplySeed->value())};
        startWork([this, mill, search, base, s, db, figures, weather] {
            m_candidates =
                SearchSupplyPlans(mill, search, base, weather, db, s, figures, 0, &m_stop);
        });
    });
}

void zarnMillSupplyPlan::poll() {
    if (!m_searching)
        ui.zarnSupplyProgress->setValue(m_done);
    if (m_finished)
        finishRun();
}

void zarnMillSupplyPlan::finishRun() {
    m_poll.stop();
    if (m_thread.joinable())
        m_thread.join();
    setRunning(false);
    if (m_searching)
        ui.zarnSupplyProgress->setRange(0, 1);
    if (m_stop) {
        ui.zarnSupplyStatus->setText(QStringLiteral("Cancelled; nothing stored."));
        emit runEnded();
        return;
    }
    if (m_searching) {
        ui.zarnSupplyProgress->setValue(1);
        guarded([&] {
            if (!m_failure.isEmpty())
                throw UserError(kSupplyPlanTitle, m_failure);
            showCandidates();
        });
        emit runEnded();
        return;
    }
    guarded([&] {
        if (!m_failure.isEmpty())
            throw UserError(kSupplyPlanTitle, m_failure);
        m_pending.years =
            ScheduleSupplyPlan(m_pending.mill, m_pending.fields, m_work.chains, m_seasons);
        m_pending.id = SaveSupplyPlan(referenceDatabase(), m_pending);
        m_plan = m_pending;
        ui.zarnSupplyStatus->setText(QStringLiteral("Plan %1 stored: %2 seasons in %3 s.")
                                         .arg(m_plan.id)
                                         .arg(m_work.count())
                                         .arg(number(m_seasons.modelSeconds, 1)));
        refreshSaved();
        showPlan();
    });
    emit runEnded();
}

void zarnMillSupplyPlan::on_zarnSupplyCancelButton_clicked() {
    m_stop = true;
}

void zarnMillSupplyPlan::showPlan() {
    const QString cur = shared().gCurrencyType;
    ui.zarnSupplyYears->setRowCount(static_cast<int>(m_plan.years.size()));
    ui.zarnSupplyChartYear->blockSignals(true);
    ui.zarnSupplyChartYear->clear();
    for (int r = 0; r < m_plan.years.size(); ++r) {
        const SupplyYear &y = m_plan.years[r];
        const SupplySchedule &s = y.schedule;
        const QStringList values{QString::number(y.year),
                                 QString::number(s.daysCrushed),
                                 QString::number(s.idleDays),
                                 number(s.crushed, 0),
                                 number(s.leftInField + s.leftInQueue, 0),
                                 number(s.sugarLostStanding + s.sugarLostWaiting, 1),
                                 number(y.ethanolLitres, 0),
                                 number(y.electricityMWh, 0),
                                 cur + QLatin1Char(' ') + number(y.margin, 0),
                                 y.refused.join(QStringLiteral("; "))};
        for (int c = 0; c < values.size(); ++c)
            ui.zarnSupplyYears->setItem(r, c, cell(values[c]));
        ui.zarnSupplyChartYear->addItem(QString::number(y.year));
    }
    ui.zarnSupplyChartYear->blockSignals(false);
    const int limit = ui.zarnSupplyIdleLimit->value();
    const SupplySummary sum = SummariseSupply(m_plan.years, limit);
    ui.zarnSupplySpread->setRowCount(SupplyMeasureCount);
    for (int m = 0; m < SupplyMeasureCount; ++m) {
        const Spread &sp = sum.spread[m];
        const int d = m == SupplySugarLost ? 1 : 0;
        const QStringList values{SupplyMeasureName(static_cast<SupplyMeasure>(m)),
                                 number(sp.mean, d), number(sp.percentiles[0], d),
                                 number(sp.percentiles[4], d)};
        for (int c = 0; c < 4; ++c)
            ui.zarnSupplySpread->setItem(m, c, cell(values[c]));
    }
    ui.zarnSupplySummaryText->setText(
        QStringLiteral("%1: %2 fields, %3 years. Probability of more than %4 idle days: %5 %. "
                       "Seasons the model refused (no supply): %6.")
            .arg(m_plan.name)
            .arg(m_plan.fields.size())
            .arg(sum.years)
            .arg(limit)
            .arg(number(100 * sum.idleProbability, 0))
            .arg(sum.refusedSeasons));
    ui.zarnSupplyExportButton->setEnabled(!m_plan.years.isEmpty());
    drawChart();
}

void zarnMillSupplyPlan::on_zarnSupplyChartYear_currentIndexChanged(int) {
    drawChart();
}

void zarnMillSupplyPlan::drawChart() {
    auto *chart = new QChart;
    const int index = ui.zarnSupplyChartYear->currentIndex();
    if (index >= 0 && index < m_plan.years.size()) {
        const SupplyYear &y = m_plan.years[index];
        chart->setTitle(QStringLiteral("Supply against capacity, sown %1").arg(y.year));
        auto *crushed = new QLineSeries;
        crushed->setName(QStringLiteral("Crushed (t)"));
        auto *capacity = new QLineSeries;
        capacity->setName(QStringLiteral("Capacity (t)"));
        auto *harvested = new QLineSeries;
        harvested->setName(QStringLiteral("Cut (t)"));
        auto *queue = new QLineSeries;
        queue->setName(QStringLiteral("Waiting at the mill (t)"));
        double top = 1;
        for (const SupplyDay &d : y.schedule.days) {
            crushed->append(d.day, d.crushed);
            capacity->append(d.day, d.capacity);
            harvested->append(d.day, d.harvested);
            queue->append(d.day, d.queue);
            top = std::max({top, d.crushed, d.capacity, d.harvested, d.queue});
        }
        auto *x = new QValueAxis;
        x->setTitleText(QStringLiteral("Day (from 1 January of the sowing year)"));
        x->setLabelFormat(QStringLiteral("%d"));
        auto *yAxis = new QValueAxis;
        yAxis->setTitleText(QStringLiteral("t a day"));
        yAxis->setRange(0, top * 1.05);
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(yAxis, Qt::AlignLeft);
        for (QLineSeries *s : {capacity, harvested, crushed, queue}) {
            chart->addSeries(s);
            s->attachAxis(x);
            s->attachAxis(yAxis);
        }
        if (!y.schedule.days.isEmpty())
            x->setRange(y.schedule.days.first().day,
                        std::max(y.schedule.days.last().day, y.schedule.days.first().day + 1));
    }
    chart->legend()->setAlignment(Qt::AlignBottom);
    ui.zarnSupplyChart->setChart(chart);
}

void zarnMillSupplyPlan::showCandidates() {
    const QString cur = shared().gCurrencyType;
    const int limit = ui.zarnSupplyIdleLimit->value();
    QTableWidget *t = ui.zarnSupplySearchResults;
    t->clear();
    t->setColumnCount(7);
    t->setHorizontalHeaderLabels({QStringLiteral("Area (ha)"), QStringLiteral("Spacing (days)"),
                                  QStringLiteral("Mean margin"), QStringLiteral("P10 margin"),
                                  QStringLiteral("Mean idle days"),
                                  QStringLiteral("P(more than %1 idle days)").arg(limit),
                                  QStringLiteral("Within the limit")});
    t->verticalHeader()->setVisible(false);
    t->setRowCount(static_cast<int>(m_candidates.size()));
    for (int r = 0; r < m_candidates.size(); ++r) {
        const SupplyCandidate &c = m_candidates[r];
        const QStringList values{
            PlainDecimal(c.area),
            QString::number(c.spacing),
            cur + QLatin1Char(' ') + number(c.summary.spread[SupplyMargin].mean, 0),
            cur + QLatin1Char(' ') + number(c.summary.spread[SupplyMargin].percentiles[0], 0),
            number(c.summary.spread[SupplyIdleDays].mean, 1),
            number(100 * c.summary.idleProbability, 0) + QStringLiteral(" %"),
            c.withinLimit ? QStringLiteral("yes") : QStringLiteral("no")};
        for (int col = 0; col < values.size(); ++col)
            t->setItem(r, col, cell(values[col]));
    }
    t->resizeColumnsToContents();
    ui.zarnSupplyStatus->setText(
        m_candidates.isEmpty() || !m_candidates[0].withinLimit
            ? QStringLiteral("No plan holds the probability of more than %1 idle days at %2 % "
                             "or less.")
                  .arg(limit)
                  .arg(number(100 * m_maxIdleProbability, 0))
            : QStringLiteral("Best within the limit: %1 ha a field sown every %2 days.")
                  .arg(PlainDecimal(m_candidates[0].area))
                  .arg(m_candidates[0].spacing));
    ui.zarnSupplyTabs->setCurrentWidget(ui.zarnSupplySearchTab);
}

void zarnMillSupplyPlan::on_zarnSupplyOpenButton_clicked() {
    QListWidgetItem *item = ui.zarnSupplySaved->currentItem();
    if (!item)
        return;
    guarded([&] {
        m_plan = LoadSupplyPlan(referenceDatabase(), item->data(Qt::UserRole).toInt());
        ui.zarnSupplyStatus->setText(QStringLiteral("Plan %1 opened.").arg(m_plan.id));
        showPlan();
    });
}

void zarnMillSupplyPlan::on_zarnSupplyCompareButton_clicked() {
    guarded([&] {
        QList<SupplyPlan> plans;
        for (int i = 0; i < ui.zarnSupplySaved->count(); ++i)
            if (ui.zarnSupplySaved->item(i)->checkState() == Qt::Checked)
                plans.append(LoadSupplyPlan(
                    referenceDatabase(), ui.zarnSupplySaved->item(i)->data(Qt::UserRole).toInt()));
        const int limit = ui.zarnSupplyIdleLimit->value();
        QTableWidget *t = ui.zarnSupplyCompare;
        t->clear();
        t->setColumnCount(static_cast<int>(plans.size()) + 1);
        QStringList header{QStringLiteral("Mean (P10 - P90)")};
        for (const SupplyPlan &p : plans)
            header << QStringLiteral("%1: %2").arg(p.id).arg(p.name);
        t->setHorizontalHeaderLabels(header);
        t->setRowCount(SupplyMeasureCount + 2);
        for (int m = 0; m < SupplyMeasureCount; ++m)
            t->setItem(m, 0, cell(SupplyMeasureName(static_cast<SupplyMeasure>(m))));
        t->setItem(SupplyMeasureCount, 0,
                   cell(QStringLiteral("P(more than %1 idle days)").arg(limit)));
        t->setItem(SupplyMeasureCount + 1, 0, cell(QStringLiteral("Fields")));
        for (int c = 0; c < plans.size(); ++c) {
            const SupplySummary s = SummariseSupply(plans[c].years, limit);
            for (int m = 0; m < SupplyMeasureCount; ++m) {
                const Spread &sp = s.spread[m];
                t->setItem(m, c + 1,
                           cell(QStringLiteral("%1 (%2 - %3)")
                                    .arg(number(sp.mean, 0), number(sp.percentiles[0], 0),
                                         number(sp.percentiles[4], 0))));
            }
            t->setItem(SupplyMeasureCount, c + 1,
                       cell(number(100 * s.idleProbability, 0) + QStringLiteral(" %")));
            t->setItem(SupplyMeasureCount + 1, c + 1,
                       cell(QString::number(plans[c].fields.size())));
        }
        t->resizeColumnsToContents();
        ui.zarnSupplyTabs->setCurrentWidget(ui.zarnSupplyPlansTab);
    });
}

Report zarnMillSupplyPlan::report() const {
    const SupplyMill &mill = m_plan.mill;
    const QString currency = shared().gCurrencyType;
    Report r;
    r.title = QStringLiteral("Mill supply plan") +
              (m_plan.name.isEmpty() ? QString() : QStringLiteral(": ") + m_plan.name);
    r.inputs = {
        {QStringLiteral("Crushing window (days of the sowing year)"),
         QStringLiteral("%1 to %2").arg(mill.firstDay).arg(mill.lastDay)},
        {QStringLiteral("Crushing capacity"),
         QStringLiteral("%1 t/h x %2 h a day, %3 days a week")
             .arg(PlainDecimal(mill.crushRate), PlainDecimal(mill.hoursPerDay))
             .arg(mill.daysPerWeek)},
        {QStringLiteral("Harvest capacity (t a working day)"), PlainDecimal(mill.harvestCapacity)},
        {QStringLiteral("Sugar lost a day cut and waiting (%)"), PlainDecimal(mill.cutLossPercent)},
        {QStringLiteral("Sugar lost a day standing past maturity (%)"),
         PlainDecimal(mill.standingLossPercent)},
        {QStringLiteral("Cost of an idle mill day (%1)").arg(currency),
         PlainDecimal(mill.idleDayCost)},
        {QStringLiteral("Fields"), QString::number(m_plan.fields.size())},
        {QStringLiteral("Weather"), m_plan.weather},
        {QStringLiteral("Seed"), QString::number(m_plan.seed)},
        {QStringLiteral("Idle-day limit"), QString::number(ui.zarnSupplyIdleLimit->value())},
    };
    r.tables << tableFromCsv(QStringLiteral("Years"), SupplyCsvHeader(),
                             SupplyCsvRows(m_plan, ui.zarnSupplyIdleLimit->value()));
    r.tables << tableOfView(QStringLiteral("Spread across years"), ui.zarnSupplySpread->model());
    if (ui.zarnSupplyCompare->model() && ui.zarnSupplyCompare->model()->rowCount() > 0)
        r.tables << tableOfView(QStringLiteral("Plans compared"), ui.zarnSupplyCompare->model());
    r.notes << QStringLiteral(
        "Each year is one season of the full-cost model for the whole plan: every sown hectare, "
        "the stalks crushed with the sugar still in them, haulage by each field's distance, "
        "irrigation and nitrogen as applied, capital and maintenance, then the idle mill days "
        "of the window at their cost. Sugar lost while fields stand past maturity or cut "
        "stalks wait makes less ethanol; stalks not crushed when the window closes earn "
        "nothing.");
    return r;
}

void zarnMillSupplyPlan::on_zarnSupplyExportButton_clicked() {
    const QString path =
        exportCsvAs(this, SupplyCsvHeader(), SupplyCsvRows(m_plan, ui.zarnSupplyIdleLimit->value()),
                    shared().gSystemPath + QStringLiteral("supply.csv"));
    if (!path.isEmpty())
        ui.zarnSupplyStatus->setText(QStringLiteral("Exported to ") + path);
}

void zarnMillSupplyPlan::on_zarnSupplySavePlanButton_clicked() {
    guarded([&] {
        const SharedState &s = shared();
        // The same checks as Run: a plan that would be refused is not saved.
        BatchPlan plan;
        plan.supply = true;
        plan.mill = readMill();
        plan.fields = readFields();
        QStringList varieties;
        for (const cropmodel::VarietyRow &row : cropmodel::ReadVarietyRows(s.gSystemPath))
            varieties << row.name.trimmed();
        CheckSupplyFields(plan.fields, SupplySites(referenceDatabase()),
                          SupplySoils(s.gSystemPath) << QString::number(s.gSoil), varieties);
        if (!fileExists(s.gCeresPath, QStringLiteral("sorghum.exe")))
            throw UserError(kSupplyPlanTitle,
                            QStringLiteral("The crop model %1 does not exist.")
                                .arg(s.gCeresPath + QStringLiteral("sorghum.exe")));
        plan.programDir = s.gSystemPath;
        plan.ceresDir = s.gCeresPath;
        plan.modelProgram = findFile(s.gCeresPath, QStringLiteral("sorghum.exe"));
        plan.institute = s.gInst;
        plan.site = s.gShortSite;
        plan.storedYears = ui.zarnSupplyStoredYears->isChecked();
        plan.years = ui.zarnSupplyWeatherYears->value();
        plan.seed = static_cast<std::uint64_t>(ui.zarnSupplySeed->value());
        plan.variety = s.gSorghumVariety;
        plan.land = s.gLandName;
        plan.calculation = s.gCalculationsStored;
        plan.currency = s.gCurrencyType;
        plan.steamBagasseRatio = calculationValues().mill().steamBagasseRatio;
        plan.moistBagasseEnergy = s.gMoistBagasseEnergy;
        plan.idleLimit = ui.zarnSupplyIdleLimit->value();
        const QString path = chooseSaveFile(this, QStringLiteral("Save the supply plan as a plan"),
                                            s.gSystemPath + QStringLiteral("supply.json"),
                                            QStringLiteral("Plans (*.json)"));
        if (path.isEmpty())
            return;
        writeBytesAt(path, BatchPlanJson(plan), QStringLiteral("saving the plan"));
        ui.zarnSupplyStatus->setText(QStringLiteral("Plan saved: zarn-batch run %1").arg(path));
    });
}

void zarnMillSupplyPlan::on_zarnSupplyCloseButton_clicked() {
    close();
}

void zarnMillSupplyPlan::closeEvent(QCloseEvent *event) {
    // Closing during a run stops it; nothing is stored.
    if (m_thread.joinable()) {
        m_stop = true;
        m_thread.join();
        m_poll.stop();
    }
    ZarnWindow::closeEvent(event);
}

ZARN_REGISTER_WINDOW(zarnMillSupplyPlan)

} // namespace zarn
