#include "cropmodel/windows/zarnSeasonChartForm.h"

#include "base/csvfile.h"
#include "base/messages.h"
#include "base/notifier.h"
#include "base/paths.h"
#include "base/sharedstate.h"
#include "base/windows/chartaxes.h"
#include "base/windows/chartexport.h"
#include "base/windows/reportexport.h"
#include "base/windows/savefile.h"
#include "base/windows/windowregistry.h"
#include "base/windows/windowsettings.h"
#include "cropmodel/windows/zarnRunsForm.h"
#include "data/defaults.h"

#include <QCategoryAxis>
#include <QChart>
#include <QDateTimeAxis>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QProgressDialog>
#include <QScatterSeries>
#include <QThread>
#include <QTimer>
#include <QValueAxis>
#include <QXYSeries>
#include <algorithm>
#include <atomic>
#include <set>
#include <unordered_map>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace zarn {

namespace {

const QString kDefaultVariable = QStringLiteral("LAI");
// The most observation markers drawn for one variable.
constexpr qsizetype kMaxObservedMarkers = 2000;

double xOf(const cropmodel::SeasonPoint &p, bool byDate) {
    return byDate ? static_cast<double>(p.date.startOfDay(Qt::UTC).toMSecsSinceEpoch())
                  : static_cast<double>(p.dap);
}

bool hasX(const cropmodel::SeasonPoint &p, bool byDate) {
    return byDate ? p.date.isValid() : p.dap != cropmodel::kNoDap;
}

QString statText(double v, int decimals) {
    return std::isfinite(v) ? QString::number(v, 'f', decimals) : QStringLiteral("-");
}

} // namespace

zarnSeasonChartForm::zarnSeasonChartForm() {
    ui.setupUi(this);
    addReportButtons(ui.zarnSeasonChartExportButton, QStringLiteral("zarnSeasonChart"),
                     {.build = [this] { return seasonReport(); },
                      .charts = {ui.zarnSeasonChartView},
                      .fileName = QStringLiteral("season")});
    rememberPlace(this);
    addStandardKeys(this, {.exportCsv = ui.zarnSeasonChartExportButton,
                           .saveChart = ui.zarnSeasonChartSaveChartButton,
                           .pdfReport = pdfReportButtonOf(this, QStringLiteral("zarnSeasonChart")),
                           .close = ui.zarnSeasonChartCloseButton});
    // Which observed file is drawn and how it was read.
    m_observedStatus = new QLabel(this);
    m_observedStatus->setObjectName(QStringLiteral("zarnSeasonChartObservedStatus"));
    ui.zarnSeasonChartButtons->insertWidget(
        ui.zarnSeasonChartButtons->indexOf(ui.zarnSeasonChartObservedButton) + 1, m_observedStatus);
    ui.zarnSeasonChartRuns->setModel(&m_runs);
    ui.zarnSeasonChartRuns->setUniformItemSizes(true);
    ui.zarnSeasonChartRuns->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui.zarnSeasonChartSplitter->setSizes({240, 800});
    ui.zarnSeasonChartStatistics->setColumnCount(7);
    ui.zarnSeasonChartStatistics->setHorizontalHeaderLabels(
        {QStringLiteral("Variable"), QStringLiteral("Run"), QStringLiteral("n"),
         QStringLiteral("RMSE"), QStringLiteral("nRMSE (%)"), QStringLiteral("Mean bias"),
         QStringLiteral("Willmott d")});
    ui.zarnSeasonChartStatistics->verticalHeader()->hide();
    ui.zarnSeasonChartStatistics->horizontalHeader()->setStretchLastSection(true);
    auto *chart = new QChart;
    // At the side, where a run's label and a variable's name fit in full.
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->legend()->setShowToolTips(true);
    ui.zarnSeasonChartView->setChart(chart);
    ui.zarnSeasonChartView->setRenderHint(QPainter::Antialiasing);

    connect(&m_runs, &cropmodel::RunsModel::tickedChanged, this, [this] {
        if (m_ticking)
            return; // the load ticks its runs first and draws once
        fillVariables();
        redraw();
    });
    connect(ui.zarnSeasonChartVariables, &QListWidget::itemChanged, this, [this] {
        if (!m_filling)
            redraw();
    });
    connect(ui.zarnSeasonChartXAxis, &QComboBox::currentIndexChanged, this,
            &zarnSeasonChartForm::redraw);
}

zarnSeasonChartForm::~zarnSeasonChartForm() {
    // The outputs of many runs and their lines take tens of megabytes: freed
    // here, and handed back to the system rather than kept by the allocator.
    ui.zarnSeasonChartView->chart()->removeAllSeries();
    m_plotted.clear();
    m_outputs.clear();
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void zarnSeasonChartForm::load() {
    guarded([&] { m_runs.load(shared().gCeresPath, referenceDatabase()); });
    // The runs ticked in the runs window, else the newest run that did not fail.
    std::vector<int> ticks;
    if (WindowRegistry::find(QStringLiteral("zarnRunsForm")))
        ticks.assign(notifier().tickedRuns().begin(), notifier().tickedRuns().end());
    if (ticks.empty())
        for (int row = 0; row < m_runs.rowCount(); ++row)
            if (const cropmodel::RunRecord *r = m_runs.runAt(row); r && !r->failed) {
                ticks.push_back(r->number);
                break;
            }
    m_ticking = true;
    for (int n : ticks)
        m_runs.setTicked(n, true);
    m_ticking = false;
    fillVariables();
    redraw();
}

const std::vector<cropmodel::SeasonVariable> &
zarnSeasonChartForm::outputsOf(const cropmodel::RunRecord &run) {
    auto it = m_outputs.find(run.number);
    if (it == m_outputs.end())
        it = m_outputs
                 .emplace(run.number, cropmodel::ReadSeasonOutputs(
                                          cropmodel::runFolder(shared().gCeresPath, run.number)))
                 .first;
    return it->second;
}

void zarnSeasonChartForm::fillVariables() {
    std::set<QString> ticked;
    bool first = ui.zarnSeasonChartVariables->count() == 0;
    for (int i = 0; i < ui.zarnSeasonChartVariables->count(); ++i) {
        QListWidgetItem *item = ui.zarnSeasonChartVariables->item(i);
        if (item->checkState() == Qt::Checked)
            ticked.insert(item->data(Qt::UserRole).toString());
    }
    // Every variable any ticked run has, in file and column order.
    std::vector<const cropmodel::SeasonVariable *> listed;
    for (const cropmodel::RunRecord &r : m_runs.tickedRuns())
        for (const cropmodel::SeasonVariable &v : outputsOf(r))
            if (std::none_of(listed.begin(), listed.end(),
                             [&](const auto *o) { return o->name == v.name; }))
                listed.push_back(&v);
    if (listed.empty() && ui.zarnSeasonChartVariables->count() > 0)
        return; // keep the list while no run is ticked
    m_filling = true;
    ui.zarnSeasonChartVariables->clear();
    for (const cropmodel::SeasonVariable *v : listed) {
        auto *item = new QListWidgetItem(QStringLiteral("%1  [%2]").arg(v->caption(), v->file));
        item->setData(Qt::UserRole, v->name);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        const bool on = first ? v->name == kDefaultVariable : ticked.count(v->name) > 0;
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        ui.zarnSeasonChartVariables->addItem(item);
    }
    m_filling = false;
}

bool zarnSeasonChartForm::tickVariable(const QString &name, bool ticked) {
    for (int i = 0; i < ui.zarnSeasonChartVariables->count(); ++i) {
        QListWidgetItem *item = ui.zarnSeasonChartVariables->item(i);
        if (item->data(Qt::UserRole).toString().compare(name, Qt::CaseInsensitive) == 0) {
            item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
            return true;
        }
    }
    return false;
}

QStringList zarnSeasonChartForm::variableCaptions() const {
    QStringList out;
    for (int i = 0; i < ui.zarnSeasonChartVariables->count(); ++i)
        out << ui.zarnSeasonChartVariables->item(i)->text();
    return out;
}

void zarnSeasonChartForm::setByDate(bool byDate) {
    ui.zarnSeasonChartXAxis->setCurrentIndex(byDate ? 1 : 0);
}

QStringList zarnSeasonChartForm::seriesNames() const {
    QStringList names;
    for (QAbstractSeries *s : ui.zarnSeasonChartView->chart()->series())
        names << s->name();
    return names;
}

void zarnSeasonChartForm::redraw() {
    const bool byDate = ui.zarnSeasonChartXAxis->currentIndex() == 1;
    QStringList variables;
    for (int i = 0; i < ui.zarnSeasonChartVariables->count(); ++i)
        if (ui.zarnSeasonChartVariables->item(i)->checkState() == Qt::Checked)
            variables << ui.zarnSeasonChartVariables->item(i)->data(Qt::UserRole).toString();

    m_plotted.clear();
    const std::vector<cropmodel::RunRecord> ticked = m_runs.tickedRuns();
    for (auto it = ticked.rbegin(); it != ticked.rend(); ++it)
        for (const QString &name : variables)
            for (const cropmodel::SeasonVariable &v : outputsOf(*it))
                if (v.name == name)
                    m_plotted.push_back({it->displayLabel(), v});

    QChart *chart = ui.zarnSeasonChartView->chart();
    // The series of the last drawing serve again in their places, as far as
    // each place holds the same kind (a line's colour is its place's): taking
    // every series out and adding it again costs the chart time in the square
    // of their number (its legend and colours look each one up among all).
    // They are emptied first, so that changing their axes lays out no path.
    const QList<QAbstractSeries *> kept = chart->series();
    for (QAbstractSeries *s : kept)
        static_cast<QXYSeries *>(s)->replace(QList<QPointF>());
    qsizetype reused = 0;
    bool reusing = true;
    // The kept series at the next place when it is of the kind asked for.
    auto reuse = [&](QAbstractSeries::SeriesType type) -> QXYSeries * {
        reusing = reusing && reused < kept.size() && kept[reused]->type() == type;
        return reusing ? static_cast<QXYSeries *>(kept[reused++]) : nullptr;
    };
    for (QAbstractAxis *a : chart->axes())
        chart->removeAxis(a), delete a;

    QAbstractAxis *x = nullptr;
    if (byDate) {
        auto *dates = new QDateTimeAxis;
        dates->setFormat(QStringLiteral("yyyy-MM-dd"));
        dates->setTitleText(QStringLiteral("Date"));
        x = dates;
    } else {
        x = numberAxis(QStringLiteral("Days after planting"));
    }
    chart->addAxis(x, Qt::AlignBottom);

    // One value axis per unit, left and right in turn.
    std::map<QString, QCategoryAxis *> yAxes;
    std::map<QString, std::pair<double, double>> ranges;
    double xmin = 1e300, xmax = -1e300;
    auto yFor = [&](const QString &unit, const QString &title) {
        auto it = yAxes.find(unit);
        if (it != yAxes.end())
            return it->second;
        auto *y = numberAxis(title);
        chart->addAxis(y, yAxes.size() % 2 == 0 ? Qt::AlignLeft : Qt::AlignRight);
        return yAxes[unit] = y;
    };
    // Every point of every series counts in its unit's range, the first
    // series of a unit too.
    auto extend = [&](const QString &unit, double xv, double yv) {
        xmin = std::min(xmin, xv);
        xmax = std::max(xmax, xv);
        auto &r = ranges.try_emplace(unit, 1e300, -1e300).first->second;
        r.first = std::min(r.first, yv);
        r.second = std::max(r.second, yv);
    };
    // Each unit's axis title names its variables, in the order they are drawn:
    // made in one pass over the lines, not once per line.
    std::map<QString, QStringList> namesByUnit;
    for (const cropmodel::PlotSeries &p : m_plotted) {
        QStringList &names = namesByUnit[p.variable.unit];
        if (!names.contains(p.variable.name))
            names << p.variable.name;
    }
    auto titleOf = [&](const QString &unit) {
        const QString names = namesByUnit[unit].join(QStringLiteral(", "));
        return unit.isEmpty() ? names : QStringLiteral("%1 (%2)").arg(names, unit);
    };

    // Every series and axis is made and the ranges found first; the axes get
    // their ranges once, and only then are the series added and attached, so
    // that no series added changes the ranges of those before it (which drew
    // every line again for every line added). A series is added and attached
    // empty and gets its points last: the chart lays out a line's path (and
    // its outline for the mouse) whenever it is added, attached or its axes
    // change, and this way lays out each line once, against its final axes.
    struct Made {
        QXYSeries *series;
        QCategoryAxis *y;
        QList<QPointF> points;
        bool kept;
    };
    std::vector<Made> made;
    for (const cropmodel::PlotSeries &p : m_plotted) {
        QXYSeries *line = reuse(QAbstractSeries::SeriesTypeLine);
        const bool wasKept = line != nullptr;
        if (!line)
            line = new QLineSeries;
        line->setName(p.caption());
        QList<QPointF> points;
        points.reserve(static_cast<qsizetype>(p.variable.points.size()));
        for (const cropmodel::SeasonPoint &pt : p.variable.points)
            if (hasX(pt, byDate)) {
                points.append(QPointF(xOf(pt, byDate), pt.value));
                extend(p.variable.unit, points.back().x(), pt.value);
            }
        made.push_back(
            {line, yFor(p.variable.unit, titleOf(p.variable.unit)), std::move(points), wasKept});
    }

    if (m_observed) {
        for (const QString &name : variables) {
            const qsizetype col = m_observed->variables.indexOf(name);
            const auto found = std::find_if(m_plotted.begin(), m_plotted.end(),
                                            [&](const auto &p) { return p.variable.name == name; });
            if (col < 0 || found == m_plotted.end())
                continue;
            // Days after planting of an observation keyed by date come from the
            // first run that has that date.
            auto *points = static_cast<QScatterSeries *>(reuse(QAbstractSeries::SeriesTypeScatter));
            const bool wasKept = points != nullptr;
            if (!points) {
                points = new QScatterSeries;
                points->setMarkerSize(8);
            }
            points->setName(QStringLiteral("Observed: ") + found->variable.caption());
            // The run's x of each day the observations are keyed by (the
            // first where a day repeats): one look-up per observation.
            std::unordered_map<qint64, double> xOfKey;
            if (byDate != m_observed->byDate)
                for (const auto &pt : found->variable.points) {
                    const bool keyed =
                        m_observed->byDate ? pt.date.isValid() : pt.dap != cropmodel::kNoDap;
                    if (keyed && hasX(pt, byDate))
                        xOfKey.emplace(m_observed->byDate ? pt.date.toJulianDay() : pt.dap,
                                       xOf(pt, byDate));
                }
            QList<QPointF> xy;
            for (const auto &row : m_observed->rows) {
                const double v = row.values[static_cast<std::size_t>(col)];
                if (!std::isfinite(v))
                    continue;
                double xv = 0;
                if (byDate == m_observed->byDate) {
                    xv = byDate
                             ? static_cast<double>(row.date.startOfDay(Qt::UTC).toMSecsSinceEpoch())
                             : row.dap;
                } else {
                    const auto m =
                        xOfKey.find(m_observed->byDate ? row.date.toJulianDay() : qint64(row.dap));
                    if (m == xOfKey.end())
                        continue;
                    xv = m->second;
                }
                xy.append(QPointF(xv, v));
                extend(found->variable.unit, xv, v);
            }
            // Each marker is an item of its own to the chart, so repeated
            // observations are drawn once and a file of very many is thinned
            // evenly for drawing (the statistics use every observation).
            std::sort(xy.begin(), xy.end(), [](const QPointF &a, const QPointF &b) {
                return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
            });
            xy.erase(std::unique(xy.begin(), xy.end()), xy.end());
            if (xy.size() > kMaxObservedMarkers) {
                QList<QPointF> thinned;
                thinned.reserve(kMaxObservedMarkers);
                for (qsizetype k = 0; k < kMaxObservedMarkers; ++k)
                    thinned.append(xy[k * xy.size() / kMaxObservedMarkers]);
                points->setName(
                    points->name() +
                    QStringLiteral(", %1 of %2 drawn").arg(kMaxObservedMarkers).arg(xy.size()));
                xy = thinned;
            }
            made.push_back({points, yFor(found->variable.unit, titleOf(found->variable.unit)),
                            std::move(xy), wasKept});
        }
    }

    auto setRanges = [&] {
        if (xmin <= xmax) {
            if (byDate)
                static_cast<QDateTimeAxis *>(x)->setRange(
                    QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(xmin), Qt::UTC),
                    QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(xmax), Qt::UTC));
            else
                setNumberRange(static_cast<QCategoryAxis *>(x), xmin, xmax > xmin ? xmax : xmin + 1,
                               {.maxTicks = 10});
        }
        for (auto &[unit, axis] : yAxes) {
            const auto [lo, hi] = ranges[unit];
            if (lo <= hi) {
                const double pad = hi > lo ? (hi - lo) * 0.05 : 1.0;
                setNumberRange(axis, std::min(0.0, lo), hi + pad, {.unit = unit});
            }
        }
    };
    setRanges();
    // The kept series beyond those used again go, the last first, before new
    // ones take the places after the used ones.
    for (qsizetype i = kept.size() - 1; i >= reused; --i) {
        chart->removeSeries(kept[i]);
        delete kept[i];
    }
    for (const Made &m : made) {
        if (!m.kept)
            chart->addSeries(m.series);
        m.series->attachAxis(x);
        m.series->attachAxis(m.y);
    }
    setRanges(); // as they were found, whatever attaching did
    for (Made &m : made)
        m.series->replace(m.points);
    chart->setTitle(m_plotted.empty() ? QStringLiteral("Tick a run and a variable")
                                      : QStringLiteral("Through the season"));
    fillStatistics();
}

void zarnSeasonChartForm::fillStatistics() {
    QTableWidget *t = ui.zarnSeasonChartStatistics;
    t->setRowCount(0);
    if (!m_observed)
        return;
    for (const cropmodel::PlotSeries &p : m_plotted) {
        if (!m_observed->variables.contains(p.variable.name))
            continue;
        const cropmodel::FitStatistics s =
            cropmodel::CompareWithObserved(p.variable, *m_observed, p.variable.name);
        const int row = t->rowCount();
        t->insertRow(row);
        const QStringList cells = {p.variable.caption(), p.run,
                                   QString::number(s.n), statText(s.rmse, 3),
                                   statText(s.nrmse, 1), statText(s.meanBias, 3),
                                   statText(s.d, 3)};
        for (int c = 0; c < cells.size(); ++c)
            t->setItem(row, c, new QTableWidgetItem(cells[c]));
    }
}

bool zarnSeasonChartForm::loadObserved(const QString &path) {
    // The file is read on a thread of its own while this window shows the
    // progress and stays responsive; Cancel stops the reading.
    QProgressDialog progress(QStringLiteral("Reading the observed data..."),
                             QStringLiteral("Cancel"), 0, 1000, this);
    progress.setWindowTitle(cropmodel::kObservedErrorTitle);
    // Modal over this window while the file is read: nothing here changes
    // under the reading.
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setValue(0);
    std::atomic<bool> cancelled = false;
    std::atomic<int> permille = 0;
    std::optional<cropmodel::ObservedData> data;
    std::optional<UserError> failure;
    QEventLoop wait;
    QThread *reader = QThread::create([&] {
        try {
            data = cropmodel::ReadObservedData(path, [&](qint64 done, qint64 total) {
                permille = total > 0 ? int(done * 1000 / total) : 0;
                return !cancelled.load();
            });
        } catch (const UserError &e) {
            failure = e;
        } catch (const std::exception &e) {
            failure = UserError(cropmodel::kObservedErrorTitle,
                                QStringLiteral("The observed-data file %1 could not be read: %2")
                                    .arg(printable(path), QString::fromLocal8Bit(e.what())));
        }
    });
    QTimer tick;
    connect(&tick, &QTimer::timeout, &progress, [&] { progress.setValue(permille.load()); });
    connect(&progress, &QProgressDialog::canceled, this, [&] { cancelled = true; });
    connect(reader, &QThread::finished, &wait, &QEventLoop::quit);
    tick.start(50);
    reader->start();
    wait.exec();
    reader->wait();
    delete reader;
    tick.stop();
    progress.reset();
    // A refused file draws nothing: the observations shown before are dropped too.
    const bool ok = !failure && data;
    if (failure)
        guarded([&] { throw *failure; });
    m_observed = ok ? std::move(data) : std::nullopt;
    m_observedStatus->setText(m_observed
                                  ? QStringLiteral("%1, %2").arg(
                                        printable(QFileInfo(path).fileName()), m_observed->readAs)
                                  : QString());
    redraw();
    return ok;
}

void zarnSeasonChartForm::on_zarnSeasonChartObservedButton_clicked() {
    const QString path = chooseOpenFile(this, QStringLiteral("Observed data"),
                                        QStringLiteral("CSV file (*.csv);;All files (*)"));
    if (!path.isEmpty())
        loadObserved(path);
}

void zarnSeasonChartForm::on_zarnSeasonChartExportButton_clicked() {
    QStringList header;
    QList<QStringList> rows;
    cropmodel::SeasonTable(m_plotted, header, rows);
    exportCsvAs(this, header, rows,
                QDir(shared().gSystemPath).filePath(QStringLiteral("season.csv")));
}

Report zarnSeasonChartForm::seasonReport() const {
    Report report;
    report.title = QStringLiteral("Season chart");
    QStringList runs, variables;
    for (const cropmodel::PlotSeries &p : m_plotted) {
        if (!runs.contains(p.run))
            runs << p.run;
        if (!variables.contains(p.variable.caption()))
            variables << p.variable.caption();
    }
    report.inputs << qMakePair(QStringLiteral("Runs"), runs.join(QStringLiteral("; ")))
                  << qMakePair(QStringLiteral("Variables"), variables.join(QStringLiteral("; ")));
    if (m_observed)
        report.inputs << qMakePair(QStringLiteral("Observed data"),
                                   m_observed->file + QStringLiteral(" (") + m_observed->readAs +
                                       QStringLiteral(")"));
    QStringList header;
    QList<QStringList> rows;
    cropmodel::SeasonTable(m_plotted, header, rows);
    report.tables << tableFromCsv(QStringLiteral("Season"), header, rows);
    if (ui.zarnSeasonChartStatistics->rowCount() > 0)
        report.tables << tableOfView(QStringLiteral("Fit to observed"),
                                     ui.zarnSeasonChartStatistics->model());
    return report;
}

void zarnSeasonChartForm::on_zarnSeasonChartSaveChartButton_clicked() {
    saveChartAs(ui.zarnSeasonChartView, this);
}

void zarnSeasonChartForm::on_zarnSeasonChartCloseButton_clicked() {
    close();
}

ZARN_REGISTER_WINDOW(zarnSeasonChartForm)

} // namespace zarn
