#include "base/windows/chartaxes.h"

#include "base/charttext.h"

#include <QBarCategoryAxis>
#include <QCategoryAxis>
#include <QChart>
#include <QDateTimeAxis>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPen>
#include <QTextDocumentFragment>
#include <QValueAxis>

namespace zarn {

namespace {
const char *const kZeroLine = "zarnZeroLine";
} // namespace

QCategoryAxis *numberAxis(const QString &title) {
    auto *axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setTitleText(title);
    return axis;
}

void setNumberRange(QCategoryAxis *axis, double lo, double hi, const TickUnit &unit) {
    const Ticks t = NiceTicks(lo, hi, unit.maxTicks);
    for (const QString &label : axis->categoriesLabels())
        axis->remove(label);
    axis->setStartValue(t.first);
    for (int i = 0; i < t.count; ++i) {
        const double value = i == t.count - 1 ? t.last : t.first + i * t.step;
        axis->append(TickLabel(value, t.decimals, unit.unit, unit.unitBefore), value);
    }
    axis->setRange(t.first, t.last);
}

QStringList tickLabels(QCategoryAxis *axis) {
    return axis->categoriesLabels();
}

void setZeroLine(QChart *chart, QCategoryAxis *values, double lo, double hi) {
    for (QAbstractSeries *s : chart->series())
        if (isZeroLine(s)) {
            chart->removeSeries(s);
            delete s;
        }
    if (!(lo < 0 && hi > 0))
        return;
    QAbstractAxis *across = nullptr;
    const Qt::Orientation along =
        values->orientation() == Qt::Vertical ? Qt::Horizontal : Qt::Vertical;
    for (QAbstractAxis *a : chart->axes(along))
        across = a;
    auto *line = new QLineSeries;
    line->setObjectName(QLatin1String(kZeroLine));
    line->setName(QStringLiteral("zero"));
    QPen pen(Qt::black);
    pen.setWidthF(1.2);
    line->setPen(pen);
    // Across the whole of the other axis: its range, or every category.
    double from = 0, to = 1;
    if (auto *categories = qobject_cast<QBarCategoryAxis *>(across)) {
        from = -0.5;
        to = categories->count() - 0.5;
    } else if (auto *numbers = qobject_cast<QValueAxis *>(across)) {
        from = numbers->min();
        to = numbers->max();
    } else if (auto *dates = qobject_cast<QDateTimeAxis *>(across)) {
        from = double(dates->min().toMSecsSinceEpoch());
        to = double(dates->max().toMSecsSinceEpoch());
    }
    if (values->orientation() == Qt::Vertical) {
        line->append(from, 0);
        line->append(to, 0);
    } else {
        line->append(0, from);
        line->append(0, to);
    }
    chart->addSeries(line);
    line->attachAxis(values);
    if (across)
        line->attachAxis(across);
    for (QLegendMarker *m : chart->legend()->markers(line))
        m->setVisible(false);
}

bool isZeroLine(const QAbstractSeries *series) {
    return series && series->objectName() == QLatin1String(kZeroLine);
}

void setCategoryLabels(QBarCategoryAxis *axis, const QStringList &names, int width) {
    QStringList labels;
    for (const QString &name : names)
        labels << WrappedLabel(name, width).replace(u'\n', QStringLiteral("<br>"));
    axis->setCategories(labels);
}

QString categoryName(const QString &label) {
    QString name = label;
    return name.replace(QStringLiteral("<br>"), QStringLiteral(" "));
}

void setChartCaption(QChart *chart, const QString &title, const QString &caption) {
    chart->setTitle(QStringLiteral("%1<br><span style=\"font-size:small; font-weight:normal\">"
                                   "%2</span>")
                        .arg(title.toHtmlEscaped(), caption.toHtmlEscaped()));
}

QString chartTitleText(const QChart *chart) {
    QString html = chart->title();
    html.replace(QStringLiteral("<br>"), QStringLiteral(". "));
    return QTextDocumentFragment::fromHtml(html).toPlainText();
}

} // namespace zarn
