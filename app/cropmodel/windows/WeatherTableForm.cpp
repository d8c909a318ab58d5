#include "cropmodel/windows/WeatherTableForm.h"

#include "base/charttext.h"
#include "base/csvfile.h"
#include "base/messages.h"
#include "base/paths.h"
#include "base/sharedstate.h"
#include "base/windows/chartaxes.h"
#include "base/windows/chartexport.h"
#include "base/windows/reportexport.h"
#include "base/windows/savefile.h"
#include "base/windows/windowregistry.h"
#include "base/windows/windowsettings.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineSeries>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <QValueAxis>
#include <cmath>

namespace zarn {

namespace {

using cropmodel::WeatherColumn;

constexpr WeatherColumn kCharted[] = {WeatherColumn::Maximum, WeatherColumn::Minimum,
                                      WeatherColumn::Rainfall, WeatherColumn::Radiation};

} // namespace

void setUpWeatherTableView(QTableView *view) {
    const QFontMetrics metrics = view->fontMetrics();
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(metrics.height() + 6);
    QHeaderView *columns = view->horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setStretchLastSection(true);
    const int date = metrics.horizontalAdvance(QStringLiteral("0000-00-00")) + 16;
    const int value = metrics.horizontalAdvance(QStringLiteral("radiation")) + 16;
    columns->resizeSection(0, date);
    for (int c = 1; c < cropmodel::kWeatherColumns; ++c)
        columns->resizeSection(c, value);
}

WeatherTableForm::WeatherTableForm() {
    ui.setupUi(this);
    ui.WeatherTableView->setModel(&m_model);
    setUpWeatherTableView(ui.WeatherTableView);
    m_chartView = new QChartView(ui.WeatherTableChartArea);
    m_chartView->setObjectName(QStringLiteral("WeatherTableChart"));
    auto *layout = new QVBoxLayout(ui.WeatherTableChartArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_chartView);
    m_chartView->setRenderHint(QPainter::Antialiasing);
    addReportButtons(
        ui.WeatherTableExportButton, QStringLiteral("WeatherTable"),
        {.build =
             [this] {
                 Report report;
                 report.title = QStringLiteral("Daily weather");
                 report.inputs << qMakePair(QStringLiteral("Source"),
                                            ui.WeatherTableSource->toolTip());
                 report.tables << tableFromCsv(QStringLiteral("Weather"),
                                               cropmodel::WeatherCsvHeader(),
                                               cropmodel::WeatherCsvRows(m_model.days()));
                 return report;
             },
         .charts = {m_chartView},
         .suggestName = [this] { return QFileInfo(m_suggestedName).completeBaseName(); }},
        ReportButtons::ExcelOnly, {QRect(150, 515, 130, 32)});
    // In layouts: the table and the chart share the room the window has.
    auto *grid = new QGridLayout(this);
    ui.WeatherTableSource->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    grid->addWidget(ui.WeatherTableSource, 0, 0, 1, 2);
    grid->addWidget(ui.WeatherTableView, 1, 0, 2, 1);
    auto *choice = new QHBoxLayout;
    choice->addWidget(ui.WeatherTableVariableLabel);
    choice->addWidget(ui.WeatherTableVariable);
    choice->addStretch(1);
    grid->addLayout(choice, 1, 1);
    ui.WeatherTableView->setMinimumWidth(300);
    ui.WeatherTableChartArea->setMinimumSize(300, 260);
    grid->addWidget(ui.WeatherTableChartArea, 2, 1);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ui.WeatherTableExportButton);
    if (auto *excel = exportExcelButtonOf(this, QStringLiteral("WeatherTable")))
        buttons->addWidget(excel);
    buttons->addWidget(ui.WeatherTableSaveChartButton);
    buttons->addStretch(1);
    buttons->addWidget(ui.WeatherTableCloseButton);
    grid->addLayout(buttons, 3, 0, 1, 2);
    rememberPlace(this);
    addStandardKeys(this, {.exportCsv = ui.WeatherTableExportButton,
                           .saveChart = ui.WeatherTableSaveChartButton,
                           .close = ui.WeatherTableCloseButton});
    const QSignalBlocker block(ui.WeatherTableVariable);
    for (WeatherColumn c : kCharted)
        ui.WeatherTableVariable->addItem(cropmodel::WeatherHeading(c));
}

void WeatherTableForm::showStored(const QString &institute, const QString &site, const QDate &from,
                                  const QDate &to) {
    guarded([&] {
        auto days = cropmodel::ReadDailyWeather(referenceDatabase(), institute, site, from, to);
        const qint64 period = from.daysTo(to) + 1;
        const QString source =
            QStringLiteral("Table CeresWeather, institute %1, site %2, %3 to %4: %5 of %6 days "
                           "stored")
                .arg(printable(institute), printable(site), from.toString(Qt::ISODate),
                     to.toString(Qt::ISODate))
                .arg(days.size())
                .arg(period);
        m_suggestedName = QStringLiteral("%1%2-%3-%4.csv")
                              .arg(institute, site, from.toString(QStringLiteral("yyyyMMdd")),
                                   to.toString(QStringLiteral("yyyyMMdd")));
        setDays(std::move(days), source);
    });
}

void WeatherTableForm::showFile(const QString &path) {
    guarded([&] {
        auto days = cropmodel::ReadDailyWeatherFile(path);
        const QString source = QStringLiteral("Weather file %1: %2 days")
                                   .arg(QDir::toNativeSeparators(printable(path)))
                                   .arg(days.size());
        m_suggestedName = QFileInfo(path).fileName() + QStringLiteral(".csv");
        setDays(std::move(days), source);
    });
}

void WeatherTableForm::setDays(QList<cropmodel::DailyWeather> days, const QString &source) {
    ui.WeatherTableSource->setText(source);
    ui.WeatherTableSource->setToolTip(source);
    m_model.setDays(std::move(days));
    drawChart();
}

void WeatherTableForm::drawChart() {
    const int index = qMax(0, ui.WeatherTableVariable->currentIndex());
    const WeatherColumn column = kCharted[index];
    auto *series = new QLineSeries;
    series->setName(cropmodel::WeatherHeading(column));
    QList<QPointF> points;
    points.reserve(m_model.days().size());
    double low = 0, high = 0;
    bool any = false;
    for (const cropmodel::DailyWeather &d : m_model.days()) {
        const double v = cropmodel::WeatherValue(d, column);
        if (!std::isfinite(v))
            continue;
        points << QPointF(double(d.date.startOfDay(Qt::UTC).toMSecsSinceEpoch()), v);
        low = any ? qMin(low, v) : v;
        high = any ? qMax(high, v) : v;
        any = true;
    }
    series->replace(points);
    auto *chart = new QChart;
    chart->legend()->hide();
    chart->setTitle(cropmodel::WeatherHeading(column));
    chart->addSeries(series);
    auto *x = new QDateTimeAxis;
    x->setFormat(QStringLiteral("MMM yy"));
    x->setTickCount(6);
    if (!m_model.days().isEmpty())
        x->setRange(m_model.days().first().date.startOfDay(Qt::UTC),
                    m_model.days().last().date.startOfDay(Qt::UTC).addSecs(1));
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    const QString heading = cropmodel::WeatherHeading(column);
    auto *y = numberAxis(heading);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    setNumberRange(y, qMin(low, 0.0), high > low ? high : low + 1,
                   {.unit = UnitOfHeading(heading)});
    setZeroLine(chart, y, low, high);
    QChart *old = m_chartView->chart();
    m_chartView->setChart(chart);
    delete old;
}

void WeatherTableForm::on_WeatherTableVariable_currentIndexChanged(int) {
    drawChart();
}

void WeatherTableForm::on_WeatherTableExportButton_clicked() {
    const QString path =
        exportCsvAs(this, cropmodel::WeatherCsvHeader(), cropmodel::WeatherCsvRows(m_model.days()),
                    QDir(shared().gSystemPath).filePath(m_suggestedName));
    if (!path.isEmpty())
        ui.WeatherTableSource->setText(
            QStringLiteral("%1 days written to %2").arg(m_model.rowCount()).arg(printable(path)));
}

void WeatherTableForm::on_WeatherTableCloseButton_clicked() {
    close();
}

void WeatherTableForm::on_WeatherTableSaveChartButton_clicked() {
    saveChartAs(m_chartView, this);
}

ZARN_REGISTER_WINDOW(WeatherTableForm)

} // namespace zarn
