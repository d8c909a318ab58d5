#pragma once
// Daily weather as a table with headings and units: the rows of the weather
// table window and of the weather-file viewer, and their CSV export.

#include "cropmodel/weather.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

namespace zarn::cropmodel {

// Columns, in order: date, maximum and minimum temperature, rainfall, solar
// radiation.
enum class WeatherColumn { Date, Maximum, Minimum, Rainfall, Radiation };
inline constexpr int kWeatherColumns = 5;

// "Date", "Tmax (°C)", "Tmin (°C)", "Rain (mm)", "Solar radiation (MJ/m²/day)".
QString WeatherHeading(WeatherColumn column);

// The value of one column of a day (the date as its Julian day number).
double WeatherValue(const DailyWeather &day, WeatherColumn column);

// The CSV of the days: a header row of the headings, then one row per day
// with its ISO date and plain numbers (a value that is not a number stays an
// empty field).
QStringList WeatherCsvHeader();
QList<QStringList> WeatherCsvRows(const QList<DailyWeather> &days);

// A read-only table of days: one row per day, headings broken into short
// lines with the unit on the last, numbers
// with one decimal (two for radiation), right-aligned.
class WeatherTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setDays(QList<DailyWeather> days);
    const QList<DailyWeather> &days() const { return m_days; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QList<DailyWeather> m_days;
};

} // namespace zarn::cropmodel
