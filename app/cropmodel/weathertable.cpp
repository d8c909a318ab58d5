#include "cropmodel/weathertable.h"

#include "base/csvfile.h"

#include <cmath>

namespace zarn::cropmodel {

QString WeatherHeading(WeatherColumn column) {
    switch (column) {
    case WeatherColumn::Date:
        return QStringLiteral("Date");
    case WeatherColumn::Maximum:
        return QStringLiteral("Tmax (°C)");
    case WeatherColumn::Minimum:
        return QStringLiteral("Tmin (°C)");
    case WeatherColumn::Rainfall:
        return QStringLiteral("Rain (mm)");
    case WeatherColumn::Radiation:
        return QStringLiteral("Solar radiation (MJ/m²/day)");
    }
    return QString();
}

double WeatherValue(const DailyWeather &day, WeatherColumn column) {
    switch (column) {
    case WeatherColumn::Date:
        return double(day.date.toJulianDay());
    case WeatherColumn::Maximum:
        return day.maximum;
    case WeatherColumn::Minimum:
        return day.minimum;
    case WeatherColumn::Rainfall:
        return day.rainfall;
    case WeatherColumn::Radiation:
        return day.radiation;
    }
    return 0;
}

QStringList WeatherCsvHeader() {
    QStringList header;
    for (int c = 0; c < kWeatherColumns; ++c)
        header << WeatherHeading(WeatherColumn(c));
    return header;
}

QList<QStringList> WeatherCsvRows(const QList<DailyWeather> &days) {
    QList<QStringList> rows;
    rows.reserve(days.size());
    for (const DailyWeather &d : days)
        rows << QStringList{csvDate(d.date), csvNumber(d.maximum), csvNumber(d.minimum),
                            csvNumber(d.rainfall), csvNumber(d.radiation)};
    return rows;
}

void WeatherTableModel::setDays(QList<DailyWeather> days) {
    beginResetModel();
    m_days = std::move(days);
    endResetModel();
}

int WeatherTableModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_days.size());
}

int WeatherTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : kWeatherColumns;
}

QVariant WeatherTableModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_days.size())
        return {};
    const auto column = WeatherColumn(index.column());
    if (role == Qt::TextAlignmentRole)
        return column == WeatherColumn::Date ? QVariant()
                                             : QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
    if (role != Qt::DisplayRole)
        return {};
    const DailyWeather &d = m_days[index.row()];
    if (column == WeatherColumn::Date)
        return d.date.toString(Qt::ISODate);
    const double v = WeatherValue(d, column);
    if (!std::isfinite(v))
        return QString();
    return QString::number(v, 'f', column == WeatherColumn::Radiation ? 2 : 1);
}

QVariant WeatherTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= kWeatherColumns)
        return {};
    // The unit on a line of its own, so narrow columns show it whole.
    return WeatherHeading(WeatherColumn(section))
        .replace(QStringLiteral(" ("), QStringLiteral("\n("))
        .replace(QStringLiteral("Solar "), QStringLiteral("Solar\n"));
}

} // namespace zarn::cropmodel
