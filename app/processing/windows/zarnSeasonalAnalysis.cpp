#include "processing/windows/zarnSeasonalAnalysis.h"

#include "base/charttext.h"
#include "base/csvfile.h"
#include "base/messages.h"
#include "base/numbers.h"
#include "base/paths.h"
#include "base/settings.h"
#include "base/sharedstate.h"
#include "base/textfiles.h"
#include "base/windows/chartaxes.h"
#include "base/windows/chartexport.h"
#include "base/windows/reportexport.h"
#include "base/windows/savefile.h"
#include "base/windows/windowregistry.h"
#include "base/windows/windowsettings.h"
#include "cropmodel/editors.h"
#include "cropmodel/weather.h"
#include "processing/batchplan.h"
#include "processing/exportreports.h"

#include <QBarCategoryAxis>
#include <QBoxPlotSeries>
#include <QBoxSet>
#include <QCategoryAxis>
#include <QChart>
#include <QCloseEvent>
#include <QCursor>
#include <QDate>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QToolTip>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace zarn {

using namespace processing;

namespace {

QString databasePath() {
    return referenceDatabase();
}

QString number(double value) {
    return PlainDecimal(value);
}

// "about 1 min 20 s" / "about 12 s".
QString durationText(qint64 ms) {
    const qint64 s = (ms + 999) / 1000;
    if (s >= 60)
        return QStringLiteral("about %1 min %2 s").arg(s / 60).arg(s % 60);
    return QStringLiteral("about %1 s").arg(s);
}

} // namespace

zarnSeasonalAnalysis::zarnSeasonalAnalysis() {
    ui.setupUi(this);
    addReportButtons(ui.zarnSeasonalExportButton, QStringLiteral("zarnSeasonal"),
                     {.build =
                          [this] {
                              Report report =
                                  processing::SeasonalReport(m_analysis, shared().gCurrencyType);
                              report.tables.prepend(tableOfView(QStringLiteral("Summary"),
                                                                ui.zarnSeasonalSummary->model()));
                              if (!ui.zarnSeasonalBest->text().isEmpty())
                                  report.notes.prepend(ui.zarnSeasonalBest->text());
                              return report;
                          },
                      .charts = {ui.zarnSeasonalBoxChart, ui.zarnSeasonalCdfChart},
                      .fileName = QStringLiteral("seasons")});
    for (QComboBox *box : {ui.zarnSeasonalFactor1, ui.zarnSeasonalFactor2})
        for (SeasonFactor f : {SeasonFactor::None, SeasonFactor::SowingDay, SeasonFactor::Variety,
                               SeasonFactor::Irrigation, SeasonFactor::Density})
            box->addItem(FactorName(f));
    for (int m = 0; m < MeasureCount; ++m)
        ui.zarnSeasonalMeasure->addItem(MeasureName(static_cast<SeasonMeasure>(m)));
    ui.zarnSeasonalMeasure->setCurrentIndex(Margin);
    ui.zarnSeasonalSummary->setColumnCount(12);
    ui.zarnSeasonalSummary->setHorizontalHeaderLabels(
        {QStringLiteral("Treatment"), QStringLiteral("Measure"), QStringLiteral("Seasons"),
         QStringLiteral("Mean"), QStringLiteral("SD"), QStringLiteral("Min"), QStringLiteral("P10"),
         QStringLiteral("P25"), QStringLiteral("Median"), QStringLiteral("P75"),
         QStringLiteral("P90"), QStringLiteral("Max")});
    ui.zarnSeasonalSummary->verticalHeader()->setVisible(false);
    ui.zarnSeasonalSummary->horizontalHeader()->setSectionResizeMode(0,
                                                                     QHeaderView::ResizeToContents);
    ui.zarnSeasonalSummary->horizontalHeader()->setSectionResizeMode(1,
                                                                     QHeaderView::ResizeToContents);
    ui.zarnSeasonalSummary->setWordWrap(false);
    for (QChartView *view : {ui.zarnSeasonalBoxChart, ui.zarnSeasonalCdfChart})
        view->setRenderHint(QPainter::Antialiasing);
    // Sowing days may be typed as dates; the dates of the days show beside.
    m_year = QDate::currentDate().year();
    for (QLabel **dates : {&m_dates1, &m_dates2}) {
        *dates = new QLabel(ui.zarnSeasonalSetupFrame);
        (*dates)->setObjectName(dates == &m_dates1 ? QStringLiteral("zarnSeasonalDates1")
                                                   : QStringLiteral("zarnSeasonalDates2"));
        (*dates)->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        ui.zarnSeasonalSetupLayout->addWidget(*dates, dates == &m_dates1 ? 2 : 3, 6);
    }
    ui.zarnSeasonalSetupLayout->setColumnStretch(6, 1);
    for (QLineEdit *values : {ui.zarnSeasonalValues1, ui.zarnSeasonalValues2})
        values->setToolTip(QStringLiteral("Values separated by commas. Sowing days as days of "
                                          "the year (92) or as dates of the experiment's year "
                                          "(1 Apr, 1/4, 1996-04-01)."));
    for (QLineEdit *values : {ui.zarnSeasonalValues1, ui.zarnSeasonalValues2})
        connect(values, &QLineEdit::textChanged, this, [this] { showDates(); });
    for (QComboBox *factor : {ui.zarnSeasonalFactor1, ui.zarnSeasonalFactor2})
        connect(factor, &QComboBox::currentIndexChanged, this, [this] { showDates(); });
    restoreChoices();
    rememberPlace(this);
    addStandardKeys(this, {.defaultButton = ui.zarnSeasonalRunButton,
                           .cancel = ui.zarnSeasonalCancelButton,
                           .exportCsv = ui.zarnSeasonalExportButton,
                           .saveChart = ui.zarnSeasonalSaveBoxButton,
                           .pdfReport = pdfReportButtonOf(this, QStringLiteral("zarnSeasonal")),
                           .close = ui.zarnSeasonalCloseButton});
    connect(&m_runner, &SeasonalRunner::progressed, this, &zarnSeasonalAnalysis::showProgress);
    connect(&m_runner, &SeasonalRunner::finished, this, &zarnSeasonalAnalysis::runFinished);
}

void zarnSeasonalAnalysis::load() {
    const SharedState &s = shared();
    ui.zarnSeasonalExperiment->setText(QStringLiteral("(no experiment)"));
    guarded([&] {
        const auto experiments = cropmodel::ReadExperiments(s.gCeresPath);
        if (!experiments.empty() && experiments.back().code().size() >= 6) {
            bool ok = false;
            const int yy = experiments.back().code().mid(4, 2).toInt(&ok);
            if (ok)
                m_year = FullYear(yy);
        }
        if (!experiments.empty())
            ui.zarnSeasonalExperiment->setText(QStringLiteral("%1 %2 — site %3 %4, variety %5")
                                                   .arg(experiments.back().code(),
                                                        experiments.back().title(), s.gInst,
                                                        s.gShortSite, s.gSorghumVariety));
    });
    refreshSaved();
    showDates();
}

void zarnSeasonalAnalysis::showDates() {
    const auto show = [this](QComboBox *factor, QLineEdit *values, QLabel *dates) {
        const bool sowing = FactorOfName(factor->currentText()) == SeasonFactor::SowingDay;
        const QString text = sowing ? DatesOfDays(values->text(), m_year) : QString();
        dates->setText(text);
        dates->setToolTip(text);
    };
    show(ui.zarnSeasonalFactor1, ui.zarnSeasonalValues1, m_dates1);
    show(ui.zarnSeasonalFactor2, ui.zarnSeasonalValues2, m_dates2);
}

// The set-up of the last run, for the next session.
void zarnSeasonalAnalysis::rememberChoices() const {
    remember(QStringLiteral("seasonal/factor1"), ui.zarnSeasonalFactor1->currentText());
    remember(QStringLiteral("seasonal/values1"), ui.zarnSeasonalValues1->text());
    remember(QStringLiteral("seasonal/factor2"), ui.zarnSeasonalFactor2->currentText());
    remember(QStringLiteral("seasonal/values2"), ui.zarnSeasonalValues2->text());
    remember(QStringLiteral("seasonal/years"), ui.zarnSeasonalYears->value());
    remember(QStringLiteral("seasonal/seed"), ui.zarnSeasonalSeed->value());
    remember(QStringLiteral("seasonal/storedYears"), ui.zarnSeasonalStoredYears->isChecked());
}

void zarnSeasonalAnalysis::restoreChoices() {
    const auto text = [](const char *key) {
        return remembered(QString::fromLatin1(key)).toString();
    };
    if (const int i = ui.zarnSeasonalFactor1->findText(text("seasonal/factor1")); i >= 0)
        ui.zarnSeasonalFactor1->setCurrentIndex(i);
    if (const int i = ui.zarnSeasonalFactor2->findText(text("seasonal/factor2")); i >= 0)
        ui.zarnSeasonalFactor2->setCurrentIndex(i);
    ui.zarnSeasonalValues1->setText(text("seasonal/values1"));
    ui.zarnSeasonalValues2->setText(text("seasonal/values2"));
    ui.zarnSeasonalYears->setValue(
        remembered(QStringLiteral("seasonal/years"), ui.zarnSeasonalYears->value()).toInt());
    ui.zarnSeasonalSeed->setValue(
        remembered(QStringLiteral("seasonal/seed"), ui.zarnSeasonalSeed->value()).toInt());
    ui.zarnSeasonalStoredYears->setChecked(
        remembered(QStringLiteral("seasonal/storedYears"), false).toBool());
}

void zarnSeasonalAnalysis::refreshSaved() {
    ui.zarnSeasonalSaved->clear();
    guarded([&] {
        for (const SavedAnalysis &a : ListSeasonalAnalyses(databasePath()))
            ui.zarnSeasonalSaved->addItem(
                QStringLiteral("%1: %2 (%3)").arg(a.id).arg(a.name, a.created), a.id);
    });
    ui.zarnSeasonalOpenButton->setEnabled(ui.zarnSeasonalSaved->count() > 0);
}

void zarnSeasonalAnalysis::setRunning(bool running) {
    ui.zarnSeasonalRunButton->setEnabled(!running);
    ui.zarnSeasonalCancelButton->setEnabled(running);
    ui.zarnSeasonalOpenButton->setEnabled(!running && ui.zarnSeasonalSaved->count() > 0);
    ui.zarnSeasonalSetupFrame->setEnabled(!running);
    ui.zarnSeasonalExportButton->setEnabled(!running && !m_analysis.seasons.isEmpty());
}

void zarnSeasonalAnalysis::on_zarnSeasonalRunButton_clicked() {
    guarded([&] {
        const SharedState &s = shared();
        const QString db = databasePath();
        QStringList varieties;
        for (const cropmodel::VarietyRow &row : cropmodel::ReadVarietyRows(s.gSystemPath))
            varieties << row.name.trimmed();
        rememberChoices();
        SeasonalPlan plan;
        plan.treatments = Treatments(factorLevels(), varieties);
        // Everything is checked before a season runs: the site's weather,
        // the experiment's files, the model and every treatment's chain.
        const QList<cropmodel::DailyWeather> stored =
            cropmodel::ReadSiteWeather(db, s.gInst, s.gShortSite);
        const std::uint64_t seed = static_cast<std::uint64_t>(ui.zarnSeasonalSeed->value());
        plan.weather = MakeSeasonWeather(stored, s.gInst + s.gShortSite,
                                         ui.zarnSeasonalStoredYears->isChecked(),
                                         ui.zarnSeasonalYears->value(), seed);
        plan.setup = ReadSeasonSetup(s.gCeresPath, s.gSystemPath);
        if (!fileExists(s.gCeresPath, QStringLiteral("sorghum.exe")))
            throw UserError(kSeasonalTitle, QStringLiteral("The crop model %1 does not exist.")
                                                .arg(s.gCeresPath + QStringLiteral("sorghum.exe")));
        plan.modelProgram = findFile(s.gCeresPath, QStringLiteral("sorghum.exe"));
        for (const Treatment &t : plan.treatments)
            plan.chains << LoadSeasonChain(db, s, calculationValues().figures(),
                                           t.variety.value_or(s.gSorghumVariety));

        m_pending = SeasonalAnalysis{};
        m_pending.created = QDateTime::currentDateTime().toString(Qt::ISODate);
        m_pending.experiment = plan.setup.experiment.code();
        m_pending.name = QStringLiteral("%1, %2").arg(plan.setup.experiment.code().trimmed(),
                                                      plan.weather.description);
        m_pending.weather = plan.weather.description;
        m_pending.seed = seed;
        m_pending.treatments = plan.treatments;
        ui.zarnSeasonalProgress->setRange(
            0, static_cast<int>(plan.treatments.size() * plan.weather.years.size()));
        ui.zarnSeasonalProgress->setValue(0);
        ui.zarnSeasonalStatus->setText(
            QStringLiteral("Starting %1 seasons...").arg(ui.zarnSeasonalProgress->maximum()));
        m_runner.start(plan);
        setRunning(true);
    });
}

QList<FactorLevels> zarnSeasonalAnalysis::factorLevels() const {
    // Sowing days may be typed as dates of the experiment's year.
    const auto levels = [this](QComboBox *factor, QLineEdit *values) {
        const SeasonFactor f = FactorOfName(factor->currentText());
        const QString typed =
            f == SeasonFactor::SowingDay ? DaysFromDates(values->text(), m_year) : values->text();
        return FactorLevels{f, typed.split(u',')};
    };
    return {levels(ui.zarnSeasonalFactor1, ui.zarnSeasonalValues1),
            levels(ui.zarnSeasonalFactor2, ui.zarnSeasonalValues2)};
}

void zarnSeasonalAnalysis::on_zarnSeasonalSavePlanButton_clicked() {
    guarded([&] {
        const SharedState &s = shared();
        // The same checks as Run: a plan that would be refused is not saved.
        QStringList varieties;
        for (const cropmodel::VarietyRow &row : cropmodel::ReadVarietyRows(s.gSystemPath))
            varieties << row.name.trimmed();
        const QList<FactorLevels> factors = factorLevels();
        Treatments(factors, varieties);
        if (!fileExists(s.gCeresPath, QStringLiteral("sorghum.exe")))
            throw UserError(kSeasonalTitle, QStringLiteral("The crop model %1 does not exist.")
                                                .arg(s.gCeresPath + QStringLiteral("sorghum.exe")));
        BatchPlan plan;
        plan.programDir = s.gSystemPath;
        plan.ceresDir = s.gCeresPath;
        plan.modelProgram = findFile(s.gCeresPath, QStringLiteral("sorghum.exe"));
        plan.institute = s.gInst;
        plan.site = s.gShortSite;
        plan.storedYears = ui.zarnSeasonalStoredYears->isChecked();
        plan.years = ui.zarnSeasonalYears->value();
        plan.seed = static_cast<std::uint64_t>(ui.zarnSeasonalSeed->value());
        plan.factors = factors;
        plan.variety = s.gSorghumVariety;
        plan.land = s.gLandName;
        plan.calculation = s.gCalculationsStored;
        plan.currency = s.gCurrencyType;
        plan.steamBagasseRatio = calculationValues().mill().steamBagasseRatio;
        plan.moistBagasseEnergy = s.gMoistBagasseEnergy;
        const QString path = chooseSaveFile(this, QStringLiteral("Save the analysis as a plan"),
                                            s.gSystemPath + QStringLiteral("analysis.json"),
                                            QStringLiteral("Plans (*.json)"));
        if (path.isEmpty())
            return;
        writeBytesAt(path, BatchPlanJson(plan), QStringLiteral("saving the plan"));
        ui.zarnSeasonalStatus->setText(QStringLiteral("Plan saved: zarn-batch run %1").arg(path));
    });
}

void zarnSeasonalAnalysis::showProgress(int done, int total) {
    ui.zarnSeasonalProgress->setMaximum(total);
    ui.zarnSeasonalProgress->setValue(done);
    const qint64 elapsed = m_runner.elapsedMs();
    QString text = QStringLiteral("%1 of %2 seasons done").arg(done).arg(total);
    if (done > 0 && done < total)
        text += QStringLiteral(", ") + durationText(elapsed * (total - done) / done) +
                QStringLiteral(" left");
    ui.zarnSeasonalStatus->setText(text);
}

void zarnSeasonalAnalysis::on_zarnSeasonalCancelButton_clicked() {
    m_runner.cancel();
    setRunning(false);
    ui.zarnSeasonalStatus->setText(QStringLiteral("Cancelled: nothing was stored."));
}

void zarnSeasonalAnalysis::runFinished() {
    m_pending.seasons = m_runner.records();
    m_analysis = m_pending;
    guarded([&] { m_analysis.id = SaveSeasonalAnalysis(databasePath(), m_analysis); });
    int simulated = 0;
    for (const SeasonRecord &r : m_analysis.seasons)
        simulated += r.outcome.simulated ? 1 : 0;
    ui.zarnSeasonalStatus->setText(QStringLiteral("%1 seasons in %2 s, %3 simulated")
                                       .arg(m_analysis.seasons.size())
                                       .arg(QString::number(m_runner.elapsedMs() / 1000.0, 'f', 1))
                                       .arg(simulated));
    refreshSaved();
    setRunning(false);
    showAnalysis();
}

void zarnSeasonalAnalysis::on_zarnSeasonalOpenButton_clicked() {
    guarded([&] {
        const int id = ui.zarnSeasonalSaved->currentData().toInt();
        m_analysis = LoadSeasonalAnalysis(databasePath(), id);
        showAnalysis();
        setRunning(false);
    });
}

void zarnSeasonalAnalysis::showAnalysis() {
    m_summaries = Summarise(m_analysis.seasons, static_cast<int>(m_analysis.treatments.size()));
    QTableWidget *table = ui.zarnSeasonalSummary;
    table->setRowCount(static_cast<int>(m_summaries.size()) * MeasureCount);
    const QString currency = shared().gCurrencyType;
    int row = 0;
    for (int t = 0; t < m_summaries.size(); ++t) {
        const TreatmentSummary &sum = m_summaries[t];
        for (int m = 0; m < MeasureCount; ++m, ++row) {
            const Spread &sp = sum.spread[m];
            QString measure = MeasureName(static_cast<SeasonMeasure>(m));
            if ((m == Balance || m == Margin) && !currency.isEmpty())
                measure += QStringLiteral(" (") + currency + u')';
            QStringList cells{m == 0 ? m_analysis.treatments[t].label : QString(), measure,
                              QStringLiteral("%1 of %2").arg(sum.simulated).arg(sum.seasons)};
            const bool any = sp.n > 0;
            for (double v : {sp.mean, sp.sd, sp.min, sp.percentiles[0], sp.percentiles[1],
                             sp.percentiles[2], sp.percentiles[3], sp.percentiles[4], sp.max})
                cells << (any ? number(v) : QStringLiteral("—"));
            for (int c = 0; c < cells.size(); ++c) {
                auto *item = new QTableWidgetItem(cells[c]);
                if (c >= 2)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                table->setItem(row, c, item);
            }
        }
    }
    const BestTreatments best = Best(m_summaries);
    const bool anySimulated =
        std::any_of(m_summaries.begin(), m_summaries.end(),
                    [](const TreatmentSummary &t) { return t.simulated > 0; });
    if (best.byMean < 0) {
        ui.zarnSeasonalBest->setText(
            anySimulated ? QStringLiteral("These seasons were stored before their full costs were "
                                          "worked out: run the analysis again to rank the "
                                          "treatments by full-cost margin.")
                         : QStringLiteral("No season was simulated."));
    } else {
        // Ranked by the mean full-cost margin, the risk beside it.
        QStringList lines{QStringLiteral("%1 — %2. Ranked by mean full-cost margin (every cost "
                                         "of the season's own yield, water and nitrogen, "
                                         "capital as in the season economics):")
                              .arg(m_analysis.name, m_analysis.created)};
        int rank = 0;
        for (const int t : RankByMargin(m_summaries)) {
            const TreatmentSummary &sum = m_summaries[t];
            const MarginRisk &risk = sum.risk;
            lines << QStringLiteral("%1. %2: mean %3 %4, probability of a loss %5 %, P10 %3 %6, "
                                    "%7 per mm of irrigation")
                         .arg(++rank)
                         .arg(m_analysis.treatments[t].label, currency,
                              number(sum.spread[Margin].mean),
                              QString::number(risk.lossProbability * 100, 'f', 0), number(risk.p10),
                              risk.marginPerMm ? currency + u' ' + number(*risk.marginPerMm)
                                               : QStringLiteral("— (no irrigation)"));
        }
        lines << QStringLiteral("Best full-cost margin reached in 8 of 10 years: %1 (%2 %3).")
                     .arg(m_analysis.treatments[best.by8Of10].label, currency,
                          number(m_summaries[best.by8Of10].marginIn8Of10));
        ui.zarnSeasonalBest->setText(lines.join(u'\n'));
    }
    drawCharts();
    ui.zarnSeasonalExportButton->setEnabled(!m_analysis.seasons.isEmpty());
}

void zarnSeasonalAnalysis::on_zarnSeasonalMeasure_currentIndexChanged(int) {
    drawCharts();
}

void zarnSeasonalAnalysis::drawCharts() {
    const auto measure =
        static_cast<SeasonMeasure>(std::max(0, ui.zarnSeasonalMeasure->currentIndex()));
    const QString currency = shared().gCurrencyType;

    auto *box = new QChart;
    setChartCaption(box, MeasureName(measure) + QStringLiteral(" by treatment"), kBoxPlotCaption);
    auto *series = new QBoxPlotSeries;
    QStringList names;
    double lo = 0, hi = 0;
    bool anyBox = false;
    for (int t = 0; t < m_summaries.size(); ++t) {
        const Spread &sp = m_summaries[t].spread[measure];
        // Whiskers at the 10th and 90th percentiles, the box the quartiles.
        names << ShortLabel(m_analysis.treatments[t]);
        auto *set = new QBoxSet(names.last());
        set->setValue(QBoxSet::LowerExtreme, sp.percentiles[0]);
        set->setValue(QBoxSet::LowerQuartile, sp.percentiles[1]);
        set->setValue(QBoxSet::Median, sp.percentiles[2]);
        set->setValue(QBoxSet::UpperQuartile, sp.percentiles[3]);
        set->setValue(QBoxSet::UpperExtreme, sp.percentiles[4]);
        series->append(set);
        if (sp.n > 0) {
            lo = anyBox ? std::min(lo, sp.percentiles[0]) : sp.percentiles[0];
            hi = anyBox ? std::max(hi, sp.percentiles[4]) : sp.percentiles[4];
            anyBox = true;
        }
    }
    box->addSeries(series);
    const bool money = measure == Balance || measure == Margin;
    const QString unit = money ? currency : MeasureUnit(measure);
    auto *treatments = new QBarCategoryAxis;
    treatments->setTitleText(QStringLiteral("Treatment"));
    setCategoryLabels(treatments, names);
    auto *values = numberAxis(money && !currency.isEmpty()
                                  ? MeasureName(measure) + QStringLiteral(" (") + currency + u')'
                                  : MeasureName(measure));
    box->addAxis(treatments, Qt::AlignBottom);
    box->addAxis(values, Qt::AlignLeft);
    series->attachAxis(treatments);
    series->attachAxis(values);
    setNumberRange(values, lo, hi, {.unit = unit, .unitBefore = money});
    setZeroLine(box, values, lo, hi);
    box->legend()->hide();
    connect(series, &QBoxPlotSeries::hovered, this, [this, unit, money](bool on, QBoxSet *set) {
        if (!on || !set) {
            QToolTip::hideText();
            return;
        }
        const auto text = [&](QBoxSet::ValuePositions p) {
            return TickLabel(set->at(p), 2, unit, money);
        };
        QToolTip::showText(QCursor::pos(),
                           QStringLiteral("%1\n90th percentile %2\nupper quartile %3\nmedian "
                                          "%4\nlower quartile %5\n10th percentile %6")
                               .arg(set->label(), text(QBoxSet::UpperExtreme),
                                    text(QBoxSet::UpperQuartile), text(QBoxSet::Median),
                                    text(QBoxSet::LowerQuartile), text(QBoxSet::LowerExtreme)),
                           ui.zarnSeasonalBoxChart);
    });
    ui.zarnSeasonalBoxChart->setChart(box);

    // Cumulative probability of the full-cost margin: the share of seasons
    // whose margin is at most x, per treatment.
    auto *cdf = new QChart;
    setChartCaption(cdf, QStringLiteral("Cumulative probability of the full-cost margin"),
                    QStringLiteral("share of seasons with a margin at or below the value"));
    auto *x = numberAxis(kFullCostMarginLabel + QStringLiteral(" (%1)").arg(currency));
    auto *y = numberAxis(QStringLiteral("Probability"));
    cdf->addAxis(x, Qt::AlignBottom);
    cdf->addAxis(y, Qt::AlignLeft);
    setNumberRange(y, 0, 1);
    lo = 0;
    hi = 0;
    bool any = false;
    for (int t = 0; t < m_analysis.treatments.size(); ++t) {
        QList<double> values;
        for (const SeasonRecord &r : m_analysis.seasons)
            if (r.treatment == t && r.outcome.simulated && std::isfinite(r.products.margin))
                values << r.products.margin;
        if (values.isEmpty())
            continue;
        std::sort(values.begin(), values.end());
        auto *line = new QLineSeries;
        line->setName(ShortLabel(m_analysis.treatments[t]));
        for (qsizetype i = 0; i < values.size(); ++i) {
            const double p = static_cast<double>(i + 1) / static_cast<double>(values.size());
            line->append(values[i], static_cast<double>(i) / static_cast<double>(values.size()));
            line->append(values[i], p);
        }
        lo = any ? std::min(lo, values.first()) : values.first();
        hi = any ? std::max(hi, values.last()) : values.last();
        any = true;
        cdf->addSeries(line);
        line->attachAxis(x);
        line->attachAxis(y);
    }
    setNumberRange(x, lo, hi, {.unit = currency, .unitBefore = true, .maxTicks = 5});
    setZeroLine(cdf, x, lo, hi);
    cdf->legend()->setAlignment(Qt::AlignBottom);
    ui.zarnSeasonalCdfChart->setChart(cdf);
}

void zarnSeasonalAnalysis::on_zarnSeasonalExportButton_clicked() {
    const QString path = exportCsvAs(this, SeasonCsvHeader(), SeasonCsvRows(m_analysis),
                                     shared().gSystemPath + QStringLiteral("seasons.csv"));
    if (!path.isEmpty())
        ui.zarnSeasonalStatus->setText(QStringLiteral("Exported to ") + path);
}

void zarnSeasonalAnalysis::on_zarnSeasonalCloseButton_clicked() {
    close();
}

void zarnSeasonalAnalysis::closeEvent(QCloseEvent *event) {
    // Closing during a run cancels it: no scratch files, nothing stored.
    if (m_runner.isRunning())
        m_runner.cancel();
    ZarnWindow::closeEvent(event);
}

void zarnSeasonalAnalysis::on_zarnSeasonalSaveBoxButton_clicked() {
    saveChartAs(ui.zarnSeasonalBoxChart, this);
}

void zarnSeasonalAnalysis::on_zarnSeasonalSaveCdfButton_clicked() {
    saveChartAs(ui.zarnSeasonalCdfChart, this);
}

ZARN_REGISTER_WINDOW(zarnSeasonalAnalysis)

} // namespace zarn
