#pragma once
// Whether a chart's axes cover all of its data: every point of a line or
// scatter series, every bar and every box of a box plot lies inside the range
// of the axes it is drawn against, so neither the window nor a saved PNG or
// SVG cuts a value off. Header only: the window tests of every area use it.
#include <QAbstractBarSeries>
#include <QBarSet>
#include <QBoxPlotSeries>
#include <QBoxSet>
#include <QChart>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QHorizontalBarSeries>
#include <QHorizontalPercentBarSeries>
#include <QHorizontalStackedBarSeries>
#include <QLogValueAxis>
#include <QStringList>
#include <QValueAxis>
#include <QXYSeries>
#include <optional>
#include <utility>

namespace zarn::test {

// The range of a value, date or logarithmic axis; none for a category axis.
inline std::optional<std::pair<double, double>> axisRange(const QAbstractAxis *axis) {
    if (const auto *v = qobject_cast<const QValueAxis *>(axis))
        return std::make_pair(v->min(), v->max());
    if (const auto *l = qobject_cast<const QLogValueAxis *>(axis))
        return std::make_pair(l->min(), l->max());
    if (const auto *d = qobject_cast<const QDateTimeAxis *>(axis))
        return std::make_pair(double(d->min().toMSecsSinceEpoch()),
                              double(d->max().toMSecsSinceEpoch()));
    return std::nullopt;
}

// Every value of `chart` outside its axes, one line each ("Run 1: LAI (m2/m2):
// y 9.03 outside 0 to 4"); empty when the axes cover all the data.
inline QStringList valuesOutsideAxes(const QChart *chart) {
    QStringList outside;
    const auto check = [&](QAbstractSeries *series, Qt::Orientation o, double value,
                           const char *what) {
        for (const QAbstractAxis *axis : series->attachedAxes()) {
            if (axis->orientation() != o)
                continue;
            const auto range = axisRange(axis);
            if (!range)
                continue;
            const double slack = 1e-9 * std::max(1.0, std::abs(range->second - range->first));
            if (value < range->first - slack || value > range->second + slack)
                outside << QStringLiteral("%1: %2 %3 outside %4 to %5")
                               .arg(series->name(), QLatin1String(what))
                               .arg(value)
                               .arg(range->first)
                               .arg(range->second);
        }
    };
    for (QAbstractSeries *s : chart->series()) {
        if (const auto *xy = qobject_cast<const QXYSeries *>(s)) {
            for (const QPointF &p : xy->points()) {
                check(s, Qt::Horizontal, p.x(), "x");
                check(s, Qt::Vertical, p.y(), "y");
            }
        } else if (const auto *bars = qobject_cast<const QAbstractBarSeries *>(s)) {
            const bool horizontal = qobject_cast<const QHorizontalBarSeries *>(s) ||
                                    qobject_cast<const QHorizontalStackedBarSeries *>(s) ||
                                    qobject_cast<const QHorizontalPercentBarSeries *>(s);
            for (const QBarSet *set : bars->barSets())
                for (int i = 0; i < set->count(); ++i)
                    check(s, horizontal ? Qt::Horizontal : Qt::Vertical, set->at(i), "bar");
        } else if (const auto *boxes = qobject_cast<const QBoxPlotSeries *>(s)) {
            for (const QBoxSet *set : boxes->boxSets())
                for (int i = 0; i < set->count(); ++i)
                    check(s, Qt::Vertical, set->at(i), "box value");
        }
    }
    return outside;
}

} // namespace zarn::test
