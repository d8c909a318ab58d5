#pragma once
// The axes of every chart added beside the designed windows, drawn one way:
// ticks on round values with thousands separators and the unit
// (base/charttext.h), category labels broken over lines rather than cut and
// given whole in a tooltip, and a line at zero where values change sign.
//
//   auto *npv = numberAxis(QStringLiteral("NPV change (R)"));
//   chart->addAxis(npv, Qt::AlignBottom);
//   setNumberRange(npv, lo, hi, {.unit = "R", .unitBefore = true});
//   setZeroLine(chart, npv, lo, hi);

#include <QString>
#include <QStringList>

class QAbstractSeries;
class QBarCategoryAxis;
class QCategoryAxis;
class QChart;
class QChartView;
class QWidget;

namespace zarn {

struct TickUnit {
    QString unit = {};       // "t/ha", "mm", a currency
    bool unitBefore = false; // a currency goes before the number
    int maxTicks = 6;
};

// A value axis whose tick labels are set by setNumberRange.
QCategoryAxis *numberAxis(const QString &title);

// Sets the axis to round ticks covering lo..hi, each labelled by TickLabel.
void setNumberRange(QCategoryAxis *axis, double lo, double hi, const TickUnit &unit = {});

// The tick labels of a number axis as drawn ("0", "200,000 R", ...).
QStringList tickLabels(QCategoryAxis *axis);

// Draws a line at value 0 of `values` across the chart when lo < 0 < hi and
// removes it otherwise. `values` must be attached to the chart; the line is
// left out of the legend.
void setZeroLine(QChart *chart, QCategoryAxis *values, double lo, double hi);
bool isZeroLine(const QAbstractSeries *series);

// Category labels broken over lines of about `width` characters (HTML line
// breaks, as the axis draws rich text); the names themselves stay as given
// for tooltips and exports (categoryName).
void setCategoryLabels(QBarCategoryAxis *axis, const QStringList &names, int width = 14);
QString categoryName(const QString &label);

// A caption under the chart's title, in a smaller type, drawn with the chart
// (and so in a saved PNG, SVG or PDF as well).
void setChartCaption(QChart *chart, const QString &title, const QString &caption);
// The title and caption as plain text ("Margin by treatment. box: ...").
QString chartTitleText(const QChart *chart);

} // namespace zarn
