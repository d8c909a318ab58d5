#pragma once
// Daily weather of a site and period (table CeresWeather) or of a daily
// weather file, as a table with headings and units and a chart of each
// variable; "Export CSV..." writes the table.
#include "base/windows/zarnwindow.h"
#include "cropmodel/weathertable.h"
#include "ui_WeatherTableForm.h"

#include <QDate>

class QChartView;
class QTableView;

namespace zarn {

// Lays out a table view of days: fixed row heights, no row numbers, columns
// as wide as a date and a value (measured once, never over every row).
void setUpWeatherTableView(QTableView *view);

class WeatherTableForm : public ZarnWindow {
    Q_OBJECT
public:
    WeatherTableForm();

    // Shows the stored days of (institute, site) from `from` to `to`.
    Q_INVOKABLE void showStored(const QString &institute, const QString &site, const QDate &from,
                                const QDate &to);
    // Shows the days of a daily weather file.
    Q_INVOKABLE void showFile(const QString &path);

private slots:
    void on_WeatherTableSaveChartButton_clicked();
    void on_WeatherTableVariable_currentIndexChanged(int index);
    void on_WeatherTableExportButton_clicked();
    void on_WeatherTableCloseButton_clicked();

private:
    void setDays(QList<cropmodel::DailyWeather> days, const QString &source);
    void drawChart();

    cropmodel::WeatherTableModel m_model;
    QChartView *m_chartView = nullptr;
    QString m_suggestedName;

    Ui::WeatherTableForm ui;
};

} // namespace zarn
