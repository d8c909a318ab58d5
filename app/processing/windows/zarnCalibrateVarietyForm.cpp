#include "processing/windows/zarnCalibrateVarietyForm.h"

#include "base/messages.h"
#include "base/numbers.h"
#include "base/paths.h"
#include "base/sharedstate.h"
#include "base/usererror.h"
#include "base/windows/savefile.h"
#include "base/windows/windowregistry.h"
#include "cropmodel/editors.h"
#include "cropmodel/inputfiles.h"
#include "cropmodel/season.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QCheckBox>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace zarn {

using namespace processing;

namespace {

enum TrialColumn { TrialLabel, TrialSowing, TrialFlowering, TrialMaturity, TrialObserved };
enum PriorColumn { PriorEstimate, PriorName, PriorStart, PriorLow, PriorHigh };

QString number(double v) {
    return std::isfinite(v) ? PlainDecimal(std::round(v * 1000) / 1000) : QString();
}

QTableWidgetItem *cell(const QString &text, bool editable = false) {
    auto *item = new QTableWidgetItem(text);
    if (!editable)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

QString cellText(const QTableWidget *table, int row, int column) {
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text().trimmed() : QString();
}

// "about 1 min 20 s" / "about 12 s".
QString durationText(qint64 ms) {
    const qint64 s = (ms + 999) / 1000;
    if (s >= 60)
        return QStringLiteral("about %1 min %2 s").arg(s / 60).arg(s % 60);
    return QStringLiteral("about %1 s").arg(s);
}

[[noreturn]] void fieldError(int row, const QString &field, const QString &what) {
    throw UserError(kCalibrationTitle,
                    QStringLiteral("Trial %1, %2: %3").arg(row + 1).arg(field, what));
}

} // namespace

zarnCalibrateVarietyForm::zarnCalibrateVarietyForm() {
    ui.setupUi(this);
    ui.zarnCalibrateRefiner->addItems({QStringLiteral("BOBYQA (NLopt)"),
                                       QStringLiteral("Nelder-Mead (NLopt)"),
                                       QStringLiteral("None")});
    ui.zarnCalibratePriors->setRowCount(CoefficientCount);
    const Priors priors = DefaultPriors();
    for (int c = 0; c < CoefficientCount; ++c) {
        auto *check = new QTableWidgetItem;
        check->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        check->setCheckState(priors[static_cast<std::size_t>(c)].estimate ? Qt::Checked
                                                                          : Qt::Unchecked);
        ui.zarnCalibratePriors->setItem(c, PriorEstimate, check);
        ui.zarnCalibratePriors->setItem(c, PriorName, cell(CoefficientName(c)));
        ui.zarnCalibratePriors->setItem(c, PriorStart, cell(QString()));
        ui.zarnCalibratePriors->setItem(
            c, PriorLow, cell(number(priors[static_cast<std::size_t>(c)].low), true));
        ui.zarnCalibratePriors->setItem(
            c, PriorHigh, cell(number(priors[static_cast<std::size_t>(c)].high), true));
    }
    ui.zarnCalibratePriors->resizeColumnsToContents();
    ui.zarnCalibrateCoefficients->setRowCount(CoefficientCount);
    for (int c = 0; c < CoefficientCount; ++c)
        ui.zarnCalibrateCoefficients->setItem(c, 0, cell(CoefficientName(c)));
    for (QTableWidget *t : {ui.zarnCalibrateTrials, ui.zarnCalibrateStatistics})
        t->horizontalHeader()->setStretchLastSection(true);
    // The coefficients' names take the room the numbers leave, so that they
    // read whole.
    ui.zarnCalibrateCoefficients->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    ui.zarnCalibrateChart->setChart(new QChart);
    ui.zarnCalibrateSensitivityChart->setChart(new QChart);
    setRunning(false);
}

zarnCalibrateVarietyForm::~zarnCalibrateVarietyForm() {
    if (m_worker) {
        m_cancel = true;
        m_worker->wait();
        delete m_worker;
    }
}

void zarnCalibrateVarietyForm::load() {
    const SharedState &s = shared();
    guarded([&] {
        m_varieties = cropmodel::ReadVarietyRows(s.gSystemPath);
        ui.zarnCalibrateVariety->blockSignals(true);
        ui.zarnCalibrateVariety->clear();
        int chosen = 0;
        for (std::size_t i = 0; i < m_varieties.size(); ++i) {
            ui.zarnCalibrateVariety->addItem(m_varieties[i].name.trimmed());
            if (m_varieties[i].name.trimmed().compare(s.gSorghumVariety.trimmed(),
                                                      Qt::CaseInsensitive) == 0)
                chosen = static_cast<int>(i);
        }
        ui.zarnCalibrateVariety->blockSignals(false);
        ui.zarnCalibrateVariety->setCurrentIndex(chosen);
        on_zarnCalibrateVariety_currentIndexChanged(chosen);
    });
    guarded([&] {
        m_setup = std::make_unique<SeasonSetup>(ReadSeasonSetup(s.gCeresPath, s.gSystemPath));
    });
    if (ui.zarnCalibrateTrials->rowCount() == 0 && m_setup)
        on_zarnCalibrateAddTrialButton_clicked();
    guarded([&] { fillStored(); });
}

void zarnCalibrateVarietyForm::fillStored() {
    ui.zarnCalibrateStored->clear();
    for (const SavedCalibration &c : ListCalibrations(referenceDatabase()))
        ui.zarnCalibrateStored->addItem(
            QStringLiteral("%1: %2 (%3, from %4)").arg(c.id).arg(c.name, c.created, c.variety),
            c.id);
}

void zarnCalibrateVarietyForm::on_zarnCalibrateVariety_currentIndexChanged(int index) {
    if (index < 0 || index >= static_cast<int>(m_varieties.size()))
        return;
    const Coefficients c = CoefficientsOf(m_varieties[static_cast<std::size_t>(index)]);
    for (int k = 0; k < CoefficientCount; ++k)
        ui.zarnCalibratePriors->item(k, PriorStart)
            ->setText(number(c[static_cast<std::size_t>(k)]));
}

void zarnCalibrateVarietyForm::on_zarnCalibrateAddTrialButton_clicked() {
    guarded([&] {
        if (!m_setup)
            m_setup = std::make_unique<SeasonSetup>(
                ReadSeasonSetup(shared().gCeresPath, shared().gSystemPath));
        const auto values = cropmodel::CropManagementFromLines(m_setup->managementLines);
        QTableWidget *t = ui.zarnCalibrateTrials;
        const int row = t->rowCount();
        t->insertRow(row);
        t->setItem(
            row, TrialLabel,
            cell(QStringLiteral("%1 %2").arg(m_setup->experiment.code()).arg(row + 1), true));
        t->setItem(row, TrialSowing,
                   cell(values ? QString::number(static_cast<int>(values->plantingDay)) : QString(),
                        true));
        t->setItem(row, TrialFlowering, cell(QString(), true));
        t->setItem(row, TrialMaturity, cell(QString(), true));
        t->setItem(row, TrialObserved, cell(QString(), true));
        t->setCurrentCell(row, TrialSowing);
    });
}

void zarnCalibrateVarietyForm::on_zarnCalibrateRemoveTrialButton_clicked() {
    const int row = ui.zarnCalibrateTrials->currentRow();
    if (row >= 0)
        ui.zarnCalibrateTrials->removeRow(row);
}

void zarnCalibrateVarietyForm::on_zarnCalibrateObservedButton_clicked() {
    const int row = ui.zarnCalibrateTrials->currentRow();
    if (row < 0) {
        showMessage(QStringLiteral("Choose the trial the observed data belong to."),
                    kCalibrationTitle, MsgIcon::Exclamation);
        return;
    }
    const QString path = chooseOpenFile(this, QStringLiteral("Observed data"),
                                        QStringLiteral("CSV file (*.csv);;All files (*)"));
    if (!path.isEmpty())
        guarded([&] {
            cropmodel::ReadObservedData(path); // refused here, naming file, line and field
            ui.zarnCalibrateTrials->item(row, TrialObserved)->setText(path);
        });
}

QList<CalibrationTrial> zarnCalibrateVarietyForm::trialsOfControls() const {
    if (!m_setup)
        throw UserError(kCalibrationTitle,
                        QStringLiteral("The last experiment could not be read."));
    CheckCalibrationModel(shared().gCeresPath);
    QList<CalibrationTrial> trials;
    const QTableWidget *t = ui.zarnCalibrateTrials;
    for (int row = 0; row < t->rowCount(); ++row) {
        bool ok = false;
        const QString sowingText = cellText(t, row, TrialSowing);
        std::optional<int> sowing;
        if (!sowingText.isEmpty()) {
            const int day = sowingText.toInt(&ok);
            if (!ok || day < 1 || day > 366)
                fieldError(row, QStringLiteral("Sowing day"),
                           QStringLiteral("\"%1\" is no day of the year (1-366).")
                               .arg(printable(sowingText)));
            sowing = day;
        }
        CalibrationTrial trial = TrialOfExperiment(*m_setup, cellText(t, row, TrialLabel), sowing);
        const auto date = [&](int column, const QString &field) -> std::optional<QDate> {
            const QString text = cellText(t, row, column);
            if (text.isEmpty())
                return std::nullopt;
            const QDate d = QDate::fromString(text, Qt::ISODate);
            if (!d.isValid())
                fieldError(row, field,
                           QStringLiteral("\"%1\" is no date (YYYY-MM-DD).").arg(printable(text)));
            return d;
        };
        trial.flowering = date(TrialFlowering, QStringLiteral("Flowering"));
        trial.maturity = date(TrialMaturity, QStringLiteral("Maturity"));
        const QString observed = cellText(t, row, TrialObserved);
        if (!observed.isEmpty())
            trial.observed = cropmodel::ReadObservedData(observed);
        trials << trial;
    }
    return trials;
}

CalibrationOptions zarnCalibrateVarietyForm::optionsOfControls() const {
    CalibrationOptions o;
    const int v = ui.zarnCalibrateVariety->currentIndex();
    if (v < 0 || v >= static_cast<int>(m_varieties.size()))
        throw UserError(kCalibrationTitle, QStringLiteral("Choose the variety to start from."));
    o.start = CoefficientsOf(m_varieties[static_cast<std::size_t>(v)]);
    for (int c = 0; c < CoefficientCount; ++c) {
        Prior &p = o.priors[static_cast<std::size_t>(c)];
        p.estimate = ui.zarnCalibratePriors->item(c, PriorEstimate)->checkState() == Qt::Checked;
        const auto value = [&](int column, const char *end) {
            const QString text = cellText(ui.zarnCalibratePriors, c, column);
            bool ok = false;
            const double x = text.toDouble(&ok);
            if (!ok && p.estimate)
                throw UserError(kCalibrationTitle,
                                QStringLiteral("The %1 end of the prior range of %2 is \"%3\", "
                                               "not a number.")
                                    .arg(QLatin1String(end), CoefficientName(c), printable(text)));
            return ok ? x : 0.0;
        };
        p.low = value(PriorLow, "low");
        p.high = value(PriorHigh, "high");
    }
    o.count = ui.zarnCalibrateCount->value();
    o.seed = static_cast<std::uint64_t>(ui.zarnCalibrateSeed->value());
    o.refiner = ui.zarnCalibrateRefiner->currentIndex() == 0   ? Refiner::Bobyqa
                : ui.zarnCalibrateRefiner->currentIndex() == 1 ? Refiner::NelderMead
                                                               : Refiner::None;
    o.dateSd = ui.zarnCalibrateDateSd->value();
    o.relativeSd = ui.zarnCalibrateRelSd->value() / 100;
    return o;
}

void zarnCalibrateVarietyForm::setRunning(bool running) {
    for (QWidget *w : std::initializer_list<QWidget *>{
             ui.zarnCalibrateRunButton, ui.zarnCalibrateScreenButton, ui.zarnCalibrateOpenButton,
             ui.zarnCalibrateSaveVarietyButton, ui.zarnCalibrateAddTrialButton,
             ui.zarnCalibrateRemoveTrialButton, ui.zarnCalibrateObservedButton})
        w->setEnabled(!running);
    ui.zarnCalibrateCancelButton->setEnabled(running);
}

void zarnCalibrateVarietyForm::showProgress(int done, int total) {
    ui.zarnCalibrateProgress->setMaximum(std::max(1, total));
    ui.zarnCalibrateProgress->setValue(std::min(done, total));
    const qint64 elapsed = m_clock.elapsed();
    if (done > 0 && done < total)
        ui.zarnCalibrateTimeLeft->setText(QStringLiteral("%1 of %2 sets, %3 left")
                                              .arg(done)
                                              .arg(total)
                                              .arg(durationText(elapsed * (total - done) / done)));
}

void zarnCalibrateVarietyForm::on_zarnCalibrateRunButton_clicked() {
    if (m_worker)
        return;
    guarded([&] {
        m_runTrials = trialsOfControls();
        m_runOptions = optionsOfControls();
        CheckCalibration(m_runTrials, m_runOptions);
        m_runVariety = ui.zarnCalibrateVariety->currentText();
        m_screeningRun = false;
        startWorker(QStringLiteral("Calibrating..."), [this](const CalibrationProgress &progress) {
            m_result = CalibrateVariety(m_runTrials, m_runOptions, progress);
        });
    });
}

void zarnCalibrateVarietyForm::on_zarnCalibrateScreenButton_clicked() {
    if (m_worker)
        return;
    guarded([&] {
        m_runTrials = trialsOfControls();
        m_runOptions = optionsOfControls();
        m_screeningRun = true;
        startWorker(QStringLiteral("Screening..."), [this](const CalibrationProgress &progress) {
            ScreeningOptions o;
            o.priors = m_runOptions.priors;
            o.start = m_runOptions.start;
            o.seed = m_runOptions.seed;
            m_screening = ScreenCoefficients(m_runTrials, o, progress);
        });
    });
}

// Runs `job` on a worker thread, its progress shown here and Cancel heard;
// a refusal is kept for finishRun() to show.
void zarnCalibrateVarietyForm::startWorker(
    const QString &status, const std::function<void(const CalibrationProgress &)> &job) {
    m_cancel = false;
    m_error.clear();
    m_clock.start();
    ui.zarnCalibrateTimeLeft->setText(status);
    setRunning(true);
    m_worker = QThread::create([this, job] {
        try {
            job([this](int done, int total) {
                QMetaObject::invokeMethod(
                    this, [this, done, total] { showProgress(done, total); }, Qt::QueuedConnection);
                return !m_cancel.load();
            });
        } catch (const UserError &e) {
            m_errorTitle = e.title();
            m_error = e.text();
        }
    });
    connect(m_worker, &QThread::finished, this, &zarnCalibrateVarietyForm::finishRun,
            Qt::QueuedConnection);
    m_worker->start();
}

void zarnCalibrateVarietyForm::on_zarnCalibrateCancelButton_clicked() {
    m_cancel = true;
}

void zarnCalibrateVarietyForm::finishRun() {
    if (!m_worker)
        return;
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
    setRunning(false);
    if (!m_error.isEmpty()) {
        ui.zarnCalibrateTimeLeft->setText(QStringLiteral("Refused."));
        showMessage(m_error, m_errorTitle, MsgIcon::Exclamation);
    } else if (m_screeningRun) {
        ui.zarnCalibrateTimeLeft->setText(
            m_screening.cancelled ? QStringLiteral("Screening cancelled.")
                                  : QStringLiteral("Screened in %1 runs.").arg(m_screening.runs));
        if (!m_screening.cancelled)
            showScreening();
    } else if (m_result.cancelled) {
        ui.zarnCalibrateTimeLeft->setText(QStringLiteral("Cancelled: nothing kept."));
    } else {
        ui.zarnCalibrateTimeLeft->setText(QStringLiteral("Done: %1 model runs in %2 s.")
                                              .arg(m_result.runs)
                                              .arg(m_result.seconds, 0, 'f', 1));
        guarded([&] {
            m_storedId = SaveCalibration(referenceDatabase(),
                                         QStringLiteral("%1 calibrated").arg(m_runVariety),
                                         m_runVariety, m_runTrials, m_runOptions, m_result);
            fillStored();
        });
        showResult();
    }
    emit runEnded();
}

void zarnCalibrateVarietyForm::showResult() {
    const CalibrationResult &r = m_result;
    QTableWidget *t = ui.zarnCalibrateCoefficients;
    for (int c = 0; c < CoefficientCount; ++c) {
        const std::size_t k = static_cast<std::size_t>(c);
        const StageResult &s = IsPhenology(c) ? r.phenology : r.growth;
        const bool estimated = s.ran && s.coefficients.contains(c);
        t->setItem(c, 1, cell(number(r.start[k])));
        t->setItem(c, 2, cell(estimated ? number(s.mean[k]) : QString()));
        t->setItem(c, 3, cell(estimated ? number(s.sd[k]) : QString()));
        t->setItem(c, 4, cell(estimated ? number(s.best[k]) : QString()));
        t->setItem(c, 5, cell(estimated ? number(s.refined[k]) : QString()));
        t->setItem(c, 6, cell(number(r.final[k])));
    }
    QStringList notes;
    for (const auto &[name, s] : {std::pair{QStringLiteral("Phenology"), &r.phenology},
                                  std::pair{QStringLiteral("Growth"), &r.growth}})
        if (s->ran)
            notes << QStringLiteral("%1: %2 sets (%3 impossible), best log-likelihood %4; "
                                    "refinement %5 in %6 runs, log-likelihood %7.")
                         .arg(name)
                         .arg(s->sets)
                         .arg(s->impossible)
                         .arg(number(s->bestLogLikelihood), s->refineNote)
                         .arg(s->refineEvaluations)
                         .arg(number(s->refinedLogLikelihood));
    ui.zarnCalibrateStagesNote->setText(notes.join(u'\n'));

    QTableWidget *st = ui.zarnCalibrateStatistics;
    st->setRowCount(static_cast<int>(r.fits.size()));
    for (int i = 0; i < r.fits.size(); ++i) {
        const VariableFit &f = r.fits[i];
        const QStringList values{f.trial,
                                 f.variable,
                                 QString::number(f.after.n),
                                 number(f.before.rmse),
                                 number(f.after.rmse),
                                 number(f.before.nrmse),
                                 number(f.after.nrmse),
                                 number(f.before.meanBias),
                                 number(f.after.meanBias),
                                 number(f.before.d),
                                 number(f.after.d)};
        for (int c = 0; c < values.size(); ++c)
            st->setItem(i, c, cell(values[c]));
    }

    // Simulated against observed, before and after, with the 1:1 line; each
    // variable scaled to its largest observation so that days and tonnes share
    // the axes.
    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("Simulated against observed (share of the largest "
                                   "observation of each variable)"));
    auto *before = new QScatterSeries;
    before->setName(QStringLiteral("Before"));
    auto *after = new QScatterSeries;
    after->setName(QStringLiteral("After"));
    std::map<QString, double> scale;
    for (const FitPoint &p : r.points)
        scale[p.variable] = std::max(scale[p.variable], std::abs(p.observed));
    double top = 0;
    for (const FitPoint &p : r.points) {
        const double s = scale[p.variable] > 0 ? scale[p.variable] : 1;
        before->append(p.observed / s, p.before / s);
        after->append(p.observed / s, p.after / s);
        top = std::max({top, p.observed / s, p.before / s, p.after / s});
    }
    auto *line = new QLineSeries;
    line->setName(QStringLiteral("1:1"));
    line->append(0, 0);
    line->append(top * 1.05, top * 1.05);
    chart->addSeries(line);
    chart->addSeries(before);
    chart->addSeries(after);
    auto *x = new QValueAxis;
    x->setTitleText(QStringLiteral("Observed"));
    x->setRange(0, top * 1.05);
    auto *y = new QValueAxis;
    y->setTitleText(QStringLiteral("Simulated"));
    y->setRange(0, top * 1.05);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (QAbstractSeries *s : chart->series()) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
    QChart *old = ui.zarnCalibrateChart->chart();
    ui.zarnCalibrateChart->setChart(chart);
    delete old;
}

void zarnCalibrateVarietyForm::showScreening() {
    const ScreeningResult &r = m_screening;
    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("Morris screening: mu* (effect of each coefficient over its "
                                   "prior range, share of the largest for each output)"));
    auto *series = new QHorizontalBarSeries;
    for (int o = 0; o < ScreenedOutputCount; ++o) {
        auto *set = new QBarSet(ScreenedOutputName(o));
        double most = 0;
        for (double v : r.muStar[static_cast<std::size_t>(o)])
            if (std::isfinite(v))
                most = std::max(most, v);
        for (double v : r.muStar[static_cast<std::size_t>(o)])
            *set << (std::isfinite(v) && most > 0 ? v / most : 0.0);
        series->append(set);
    }
    chart->addSeries(series);
    auto *names = new QBarCategoryAxis;
    for (int c : r.coefficients)
        names->append(CoefficientCode(c));
    auto *values = new QValueAxis;
    values->setRange(0, 1);
    chart->addAxis(names, Qt::AlignLeft);
    chart->addAxis(values, Qt::AlignBottom);
    series->attachAxis(names);
    series->attachAxis(values);
    QChart *old = ui.zarnCalibrateSensitivityChart->chart();
    ui.zarnCalibrateSensitivityChart->setChart(chart);
    delete old;
    ui.zarnCalibrateResultTabs->setCurrentWidget(ui.zarnCalibrateSensitivityTab);
}

void zarnCalibrateVarietyForm::on_zarnCalibrateOpenButton_clicked() {
    guarded([&] {
        const int id = ui.zarnCalibrateStored->currentData().toInt();
        if (id <= 0)
            throw UserError(kCalibrationTitle, QStringLiteral("No calibration is stored yet."));
        m_result = LoadCalibration(referenceDatabase(), id);
        m_storedId = id;
        showResult();
    });
}

void zarnCalibrateVarietyForm::on_zarnCalibrateSaveVarietyButton_clicked() {
    guarded([&] {
        if (m_storedId == 0)
            throw UserError(
                kCalibrationTitle,
                QStringLiteral("Calibrate a variety or open a stored calibration first."));
        const SharedState &s = shared();
        QString start;
        for (const SavedCalibration &c : ListCalibrations(referenceDatabase()))
            if (c.id == m_storedId)
                start = c.variety;
        const QString name = ui.zarnCalibrateNewName->text().trimmed();
        const int number =
            SaveCalibratedVariety(s.gSystemPath, s.gCeresPath, start, name, m_result.final);
        showMessage(QStringLiteral("The variety \"%1\" (number %2) was added to table Variety "
                                   "and written to the variety file.")
                        .arg(printable(name))
                        .arg(number),
                    kCalibrationTitle, MsgIcon::Information);
        m_varieties = cropmodel::ReadVarietyRows(s.gSystemPath);
        ui.zarnCalibrateVariety->blockSignals(true);
        const QString current = ui.zarnCalibrateVariety->currentText();
        ui.zarnCalibrateVariety->clear();
        for (const auto &row : m_varieties)
            ui.zarnCalibrateVariety->addItem(row.name.trimmed());
        ui.zarnCalibrateVariety->setCurrentText(current);
        ui.zarnCalibrateVariety->blockSignals(false);
    });
}

void zarnCalibrateVarietyForm::on_zarnCalibrateCloseButton_clicked() {
    close();
}

ZARN_REGISTER_WINDOW(zarnCalibrateVarietyForm)

} // namespace zarn
