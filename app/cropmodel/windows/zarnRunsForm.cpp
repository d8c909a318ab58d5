#include "cropmodel/windows/zarnRunsForm.h"

#include "base/messages.h"
#include "base/notifier.h"
#include "base/paths.h"
#include "base/sharedstate.h"
#include "base/windows/chartaxes.h"
#include "base/windows/chartexport.h"
#include "base/windows/reportexport.h"
#include "base/windows/windowregistry.h"
#include "base/windows/windowsettings.h"
#include "data/defaults.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QCursor>
#include <QDir>
#include <QHeaderView>
#include <QPainter>
#include <QToolTip>
#include <QValueAxis>

namespace zarn {

namespace {

const QString kTitle = QStringLiteral("Runs");

QString databasePath() {
    return referenceDatabase();
}

// The rows of the table as exported.
QList<QStringList> runRows(const cropmodel::RunsModel &model) {
    QList<QStringList> rows;
    for (int r = 0; r < model.rowCount(); ++r)
        if (const cropmodel::RunRecord *run = model.runAt(r))
            rows << cropmodel::runRowTexts(*run, model.isMissing(r));
    return rows;
}

Report runsReport(const cropmodel::RunsModel &model) {
    Report report;
    report.title = QStringLiteral("Model runs");
    const QList<QStringList> rows = runRows(model);
    report.inputs << qMakePair(QStringLiteral("Crop-model directory"), shared().gCeresPath)
                  << qMakePair(QStringLiteral("Runs listed"), QString::number(rows.size()));
    report.tables << tableFromCsv(QStringLiteral("Runs"), cropmodel::runColumnTitles(), rows);
    return report;
}

} // namespace

zarnRunsForm::zarnRunsForm() {
    ui.setupUi(this);
    addReportButtons(ui.zarnRunsExportButton, QStringLiteral("zarnRuns"),
                     {.build = [this] { return runsReport(m_model); },
                      .charts = {ui.zarnRunsChart},
                      .fileName = QStringLiteral("runs")});
    ui.zarnRunsTable->setModel(&m_model);
    rememberPlace(this);
    addStandardKeys(this, {.exportCsv = ui.zarnRunsExportButton,
                           .saveChart = ui.zarnRunsSaveChartButton,
                           .pdfReport = pdfReportButtonOf(this, QStringLiteral("zarnRuns")),
                           .close = ui.zarnRunsCloseButton});
    // Fixed row heights and column widths: nothing is measured row by row, so
    // a long history opens as fast as a short one.
    ui.zarnRunsTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ui.zarnRunsTable->verticalHeader()->setDefaultSectionSize(
        ui.zarnRunsTable->fontMetrics().height() + 6);
    ui.zarnRunsTable->verticalHeader()->hide();
    ui.zarnRunsTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    ui.zarnRunsTable->horizontalHeader()->setDefaultSectionSize(90);
    ui.zarnRunsTable->setColumnWidth(0, 160);
    ui.zarnRunsTable->setColumnWidth(1, 50);
    ui.zarnRunsTable->setColumnWidth(2, 150);
    ui.zarnRunsTable->setColumnWidth(5, 220);
    ui.zarnRunsTable->setColumnWidth(8, 140);
    ui.zarnRunsTable->setColumnWidth(17, 300);

    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("Above-ground biomass at maturity of the ticked runs"));
    chart->legend()->hide();
    m_set = new QBarSet(QStringLiteral("Biomass"));
    m_set->setLabelColor(Qt::black);
    m_series = new QBarSeries;
    m_series->append(m_set);
    m_series->setLabelsVisible(true);
    m_series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    m_series->setLabelsFormat(QStringLiteral("@value"));
    m_series->setLabelsPrecision(4);
    chart->addSeries(m_series);
    auto *categories = new QBarCategoryAxis;
    chart->addAxis(categories, Qt::AlignBottom);
    m_series->attachAxis(categories);
    auto *values = numberAxis(QStringLiteral("Biomass (t/ha)"));
    chart->addAxis(values, Qt::AlignLeft);
    m_series->attachAxis(values);
    ui.zarnRunsChart->setChart(chart);
    ui.zarnRunsChart->setRenderHint(QPainter::Antialiasing);
    connect(m_series, &QBarSeries::hovered, this, [this](bool status, int index, QBarSet *) {
        if (status && index >= 0 && index < m_barTips.size())
            QToolTip::showText(QCursor::pos(), m_barTips[index], ui.zarnRunsChart);
        else
            QToolTip::hideText();
    });
    connect(&m_model, &cropmodel::RunsModel::tickedChanged, this, &zarnRunsForm::drawChart);
    connect(&notifier(), &Notifier::runKept, this, &zarnRunsForm::reload);
    // The season chart starts from the runs ticked here.
    connect(&m_model, &cropmodel::RunsModel::tickedChanged, this, [this] {
        QList<int> numbers;
        for (const cropmodel::RunRecord &r : m_model.tickedRuns())
            numbers << r.number;
        emit notifier().runTicksChanged(numbers);
    });
    emit notifier().runTicksChanged({});
}

void zarnRunsForm::load() {
    guarded([&] { m_model.load(shared().gCeresPath, databasePath()); });
    if (m_model.rowCount() > 0)
        ui.zarnRunsTable->selectRow(0);
}

void zarnRunsForm::reload() {
    const cropmodel::RunRecord *current = currentRun();
    const int number = current ? current->number : 0;
    load();
    if (number > 0)
        selectRun(number);
}

const cropmodel::RunRecord *zarnRunsForm::chosenRun() const {
    const cropmodel::RunRecord *run = currentRun();
    if (!run)
        showMessage(QStringLiteral("Choose a run in the table first."), kTitle,
                    MsgIcon::Information);
    return run;
}

const cropmodel::RunRecord *zarnRunsForm::currentRun() const {
    const QModelIndexList rows = ui.zarnRunsTable->selectionModel()
                                     ? ui.zarnRunsTable->selectionModel()->selectedRows()
                                     : QModelIndexList();
    return rows.isEmpty() ? nullptr : m_model.runAt(rows.front().row());
}

void zarnRunsForm::selectRun(int number) {
    const int row = m_model.rowOf(number);
    if (row >= 0)
        ui.zarnRunsTable->selectRow(row);
}

QStringList zarnRunsForm::barLabels() const {
    auto *axis =
        qobject_cast<QBarCategoryAxis *>(ui.zarnRunsChart->chart()->axes(Qt::Horizontal).value(0));
    return axis ? axis->categories() : QStringList();
}

std::vector<double> zarnRunsForm::barValues() const {
    std::vector<double> v;
    for (int i = 0; i < m_set->count(); ++i)
        v.push_back(m_set->at(i));
    return v;
}

void zarnRunsForm::drawChart() {
    const std::vector<cropmodel::RunRecord> ticked = m_model.tickedRuns();
    QStringList labels;
    QList<qreal> values;
    m_barTips.clear();
    // Oldest first, left to right.
    for (auto it = ticked.rbegin(); it != ticked.rend(); ++it) {
        QString label = it->displayLabel();
        if (labels.contains(label)) // categories must differ
            label += QStringLiteral(" (%1)").arg(it->number);
        labels << label;
        values << (std::isfinite(it->summary.biomass) ? it->summary.biomass : 0.0);
        m_barTips << cropmodel::runInputsText(*it);
    }
    m_set->remove(0, m_set->count());
    m_set->append(values);
    auto *axis =
        qobject_cast<QBarCategoryAxis *>(ui.zarnRunsChart->chart()->axes(Qt::Horizontal).value(0));
    if (axis)
        setCategoryLabels(axis, labels);
    double top = 0;
    for (qreal v : values)
        top = std::max(top, static_cast<double>(v));
    // The tooltips of the bars, for whoever reads the chart view by name.
    ui.zarnRunsChart->setProperty("barToolTips", m_barTips);
    if (auto *y =
            qobject_cast<QCategoryAxis *>(ui.zarnRunsChart->chart()->axes(Qt::Vertical).value(0)))
        setNumberRange(y, 0, top > 0 ? top * 1.15 : 1.0, {.unit = QStringLiteral("t/ha")});
}

void zarnRunsForm::on_zarnRunsRenameButton_clicked() {
    const cropmodel::RunRecord *run = chosenRun();
    if (!run)
        return;
    // The label is edited in its cell; Enter saves it.
    const QModelIndex cell = m_model.index(m_model.rowOf(run->number), 0);
    ui.zarnRunsTable->setCurrentIndex(cell);
    ui.zarnRunsTable->edit(cell);
}

void zarnRunsForm::on_zarnRunsDeleteButton_clicked() {
    const cropmodel::RunRecord *run = chosenRun();
    if (!run)
        return;
    const cropmodel::RunRecord chosen = *run;
    const MsgResult answer =
        showMessage(QStringLiteral("Delete %1 (run %2) and its folder %3?")
                        .arg(printable(chosen.displayLabel()))
                        .arg(chosen.number)
                        .arg(cropmodel::runFolder(shared().gCeresPath, chosen.number)),
                    kTitle, MsgIcon::Question, MsgButtons::YesNo, 1);
    if (answer != MsgResult::Yes)
        return;
    guarded([&] { cropmodel::DeleteRun(shared().gCeresPath, databasePath(), chosen.number); });
    reload();
}

void zarnRunsForm::on_zarnRunsRestoreButton_clicked() {
    const cropmodel::RunRecord *run = chosenRun();
    if (!run)
        return;
    const cropmodel::RunRecord chosen = *run;
    const bool done = guarded([&] { cropmodel::RestoreRunOutputs(shared().gCeresPath, chosen); });
    if (done)
        showMessage(QStringLiteral("The outputs of %1 (run %2) are back in %3.")
                        .arg(printable(chosen.displayLabel()))
                        .arg(chosen.number)
                        .arg(shared().gCeresPath),
                    kTitle, MsgIcon::Information);
}

void zarnRunsForm::on_zarnRunsSeasonChartButton_clicked() {
    WindowRegistry::show(QStringLiteral("zarnSeasonChartForm"));
}

void zarnRunsForm::on_zarnRunsExportButton_clicked() {
    exportCsvAs(this, cropmodel::runColumnTitles(), runRows(m_model),
                QDir(shared().gSystemPath).filePath(QStringLiteral("runs.csv")));
}

void zarnRunsForm::on_zarnRunsSaveChartButton_clicked() {
    saveChartAs(ui.zarnRunsChart, this);
}

void zarnRunsForm::on_zarnRunsCloseButton_clicked() {
    close();
}

ZARN_REGISTER_WINDOW(zarnRunsForm)

} // namespace zarn
