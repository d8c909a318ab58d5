#include "base/windows/reportexport.h"

#include "base/filememo.h"
#include "base/messages.h"
#include "base/sharedstate.h"
#include "base/textfiles.h"
#include "base/windows/chartaxes.h"
#include "base/windows/pdfreport.h"
#include "base/windows/savefile.h"
#include "base/workbook.h"

#include <QAbstractBarSeries>
#include <QAbstractItemModel>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QBoxLayout>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QPainter>
#include <QPushButton>
#include <QScatterSeries>
#include <QValueAxis>
#include <QXYSeries>

namespace zarn {

namespace {

QString suggested(const ReportSource &source, const QString &suffix) {
    QString name = source.suggestName ? source.suggestName() : source.fileName;
    if (name.isEmpty())
        name = QStringLiteral("report");
    return QDir(shared().gSystemPath).filePath(name + suffix);
}

// Keeps a button enabled exactly when another one is.
class EnabledFollower : public QObject {
public:
    EnabledFollower(QPushButton *leader, QPushButton *follower)
        : QObject(follower), m_follower(follower) {
        leader->installEventFilter(this);
        follower->setEnabled(leader->isEnabled());
    }
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::EnabledChange && m_follower)
            m_follower->setEnabled(static_cast<QWidget *>(watched)->isEnabled());
        return false;
    }

private:
    QPointer<QPushButton> m_follower;
};

// Puts `button` right after `beside` in the layout that holds it.
void placeAfter(QPushButton *beside, QPushButton *button) {
    QWidget *parent = beside->parentWidget();
    const auto findIn = [&](auto &&self, QLayout *layout) -> bool {
        if (!layout)
            return false;
        const int index = layout->indexOf(beside);
        if (index >= 0) {
            if (auto *box = qobject_cast<QBoxLayout *>(layout)) {
                box->insertWidget(index + 1, button);
                return true;
            }
            if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
                int row = 0, col = 0, rs = 0, cs = 0;
                grid->getItemPosition(index, &row, &col, &rs, &cs);
                auto *pair = new QHBoxLayout;
                grid->removeWidget(beside);
                pair->addWidget(beside);
                pair->addWidget(button);
                grid->addLayout(pair, row, col, rs, cs);
                return true;
            }
            layout->addWidget(button);
            return true;
        }
        for (int i = 0; i < layout->count(); ++i)
            if (self(self, layout->itemAt(i)->layout()))
                return true;
        return false;
    };
    if (!parent || !findIn(findIn, parent->layout()))
        button->setParent(parent);
}

QString csvFilter(const CsvConvention &c) {
    const QString extension =
        c.separator == QLatin1Char('\t') ? QStringLiteral("*.txt *.tsv") : QStringLiteral("*.csv");
    return QStringLiteral("CSV, %1 (%2)").arg(csvConventionText(c), extension);
}

const QString kConventionMemo = QStringLiteral("csv-export-convention");

} // namespace

CsvConvention csvExportConvention() {
    QFile f(QDir(memoDirectory()).filePath(kConventionMemo));
    if (!f.open(QIODevice::ReadOnly))
        return CsvConvention();
    return csvConventionFromKey(QString::fromUtf8(f.read(64)));
}

void rememberCsvExportConvention(const CsvConvention &convention) {
    // A preference that cannot be kept is no reason to fail the export.
    QDir().mkpath(memoDirectory());
    try {
        writeBytesAt(QDir(memoDirectory()).filePath(kConventionMemo),
                     csvConventionKey(convention).toUtf8());
    } catch (const UserError &) {
    }
}

QString exportCsvAs(QWidget *parent, const QStringList &header, const QList<QStringList> &rows,
                    const QString &suggestedPath) {
    CsvConvention convention = csvExportConvention();
    QStringList filters;
    for (const CsvConvention &c : csvConventions())
        filters << csvFilter(c);
    QString chosen = csvFilter(convention);
    QString path = chooseSaveFile(parent, QStringLiteral("Export CSV"), suggestedPath,
                                  filters.join(QStringLiteral(";;")), &chosen);
    if (path.isEmpty())
        return QString();
    for (const CsvConvention &c : csvConventions())
        if (csvFilter(c) == chosen && !(c == convention)) {
            convention = c;
            rememberCsvExportConvention(c);
        }
    path = withSuffix(path, convention.separator == QLatin1Char('\t') ? QStringLiteral(".txt")
                                                                      : QStringLiteral(".csv"));
    return guarded([&] { writeCsv(path, header, rows, convention); }) ? path : QString();
}

ReportTable tableOfView(const QString &title, const QAbstractItemModel *model) {
    QStringList header;
    QList<QStringList> rows;
    if (model) {
        for (int c = 0; c < model->columnCount(); ++c)
            header << model->headerData(c, Qt::Horizontal).toString();
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList texts;
            for (int c = 0; c < model->columnCount(); ++c)
                texts << model->data(model->index(r, c)).toString();
            rows << texts;
        }
    }
    return tableFromShownTexts(title, header, rows);
}

ReportChart reportChartOf(const QChart *chart) {
    ReportChart out;
    if (!chart)
        return out;
    out.title = chartTitleText(chart);
    const auto axisTitle = [&](Qt::Orientation o) {
        const QList<QAbstractAxis *> axes = chart->axes(o);
        return axes.isEmpty() ? QString() : axes.first()->titleText();
    };
    out.xTitle = axisTitle(Qt::Horizontal);
    out.yTitle = axisTitle(Qt::Vertical);
    for (QAbstractSeries *series : chart->series()) {
        if (isZeroLine(series))
            continue;
        if (auto *xy = qobject_cast<QXYSeries *>(series)) {
            bool dates = false;
            for (QAbstractAxis *axis : xy->attachedAxes())
                if (axis->orientation() == Qt::Horizontal && qobject_cast<QDateTimeAxis *>(axis))
                    dates = true;
            out.xIsDate = out.xIsDate || dates;
            ReportSeries s;
            s.name = xy->name();
            s.line = !qobject_cast<QScatterSeries *>(xy);
            for (const QPointF &p : xy->points())
                s.points << (dates ? QPointF(p.x() / 86400000.0, p.y()) : p);
            out.series << s;
        } else if (auto *bars = qobject_cast<QAbstractBarSeries *>(series)) {
            const bool horizontal =
                bars->type() == QAbstractSeries::SeriesTypeHorizontalBar ||
                bars->type() == QAbstractSeries::SeriesTypeHorizontalStackedBar ||
                bars->type() == QAbstractSeries::SeriesTypeHorizontalPercentBar;
            out.kind = horizontal ? ReportChart::Kind::HorizontalBars : ReportChart::Kind::Bars;
            for (QAbstractAxis *axis : bars->attachedAxes())
                if (auto *categories = qobject_cast<QBarCategoryAxis *>(axis)) {
                    for (const QString &label : categories->categories())
                        out.categories << categoryName(label);
                    (horizontal ? out.yTitle : out.xTitle) = categories->titleText();
                    (horizontal ? out.xTitle : out.yTitle) = QString();
                    for (QAbstractAxis *other : bars->attachedAxes())
                        if (other != axis)
                            (horizontal ? out.xTitle : out.yTitle) = other->titleText();
                }
            for (QBarSet *set : bars->barSets()) {
                ReportSeries s;
                s.name = set->label();
                for (int i = 0; i < set->count(); ++i)
                    s.points << QPointF(i, set->at(i));
                out.series << s;
            }
        }
    }
    if (out.kind != ReportChart::Kind::XY) {
        // Bars and lines are not mixed in one native chart: the bars stay.
        QList<ReportSeries> kept;
        for (const ReportSeries &s : out.series)
            if (!s.points.isEmpty())
                kept << s;
        out.series = kept;
    }
    return out;
}

QString exportExcelAs(QWidget *parent, const ReportSource &source) {
    QString path = chooseSaveFile(parent, QStringLiteral("Export Excel"),
                                  suggested(source, QStringLiteral(".xlsx")),
                                  QStringLiteral("Excel workbook (*.xlsx)"));
    if (path.isEmpty())
        return QString();
    path = withSuffix(path, QStringLiteral(".xlsx"));
    return guarded([&] {
        Report report = source.build();
        for (const QPointer<QChartView> &view : source.charts)
            if (view && view->chart())
                report.charts << reportChartOf(view->chart());
        WriteWorkbook(path, report);
    })
               ? path
               : QString();
}

QString printPdfReportAs(QWidget *parent, const ReportSource &source) {
    QString path = chooseSaveFile(parent, QStringLiteral("PDF Report"),
                                  suggested(source, QStringLiteral(".pdf")),
                                  QStringLiteral("PDF document (*.pdf)"));
    if (path.isEmpty())
        return QString();
    path = withSuffix(path, QStringLiteral(".pdf"));
    return guarded([&] {
        const Report report = source.build();
        QList<PdfFigure> figures;
        for (const QPointer<QChartView> &view : source.charts) {
            if (!view || !view->chart())
                continue;
            QChartView *v = view.data();
            QString title = v->chart()->title();
            if (title.isEmpty())
                title = v->toolTip().isEmpty() ? QStringLiteral("Chart") : v->toolTip();
            figures << PdfFigure{title, [v](QPainter &painter, const QRectF &area) {
                                     // The chart as the window shows it, scaled
                                     // into the area: text and lines stay vectors.
                                     v->render(&painter, area, QRect(), Qt::KeepAspectRatio);
                                 }};
        }
        WritePdfReport(path, report, figures);
    })
               ? path
               : QString();
}

void addReportButtons(QPushButton *beside, const QString &stem, ReportSource source,
                      ReportButtons which, const QList<QRect> &places) {
    QWidget *window = beside->window();
    const auto place = [&](QPushButton *after, QPushButton *button, int index) {
        if (index < places.size())
            button->setGeometry(places[index]);
        else
            placeAfter(after, button);
    };
    auto *excel = new QPushButton(QStringLiteral("Export Excel..."), beside->parentWidget());
    excel->setObjectName(stem + QStringLiteral("ExportExcelButton"));
    place(beside, excel, 0);
    new EnabledFollower(beside, excel);
    QObject::connect(excel, &QPushButton::clicked, window,
                     [window, source] { exportExcelAs(window, source); });
    if (which == ReportButtons::ExcelAndPdf) {
        auto *pdf = new QPushButton(QStringLiteral("PDF Report..."), beside->parentWidget());
        pdf->setObjectName(stem + QStringLiteral("PdfReportButton"));
        place(excel, pdf, 1);
        new EnabledFollower(beside, pdf);
        QObject::connect(pdf, &QPushButton::clicked, window,
                         [window, source] { printPdfReportAs(window, source); });
    }
}

} // namespace zarn
