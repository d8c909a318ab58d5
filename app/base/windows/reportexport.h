#pragma once
// "Export Excel..." and "PDF Report..." of a window, and "Export CSV..." in the
// separator and decimal mark the user chooses.
//
// A window with "Export CSV..." adds the other two beside it with one call in
// its constructor, giving what builds its report (the tables, the inputs and
// what its balances include, from its GUI-free code) and its charts:
//
//   addReportButtons(ui.zarnRunsExportButton, QStringLiteral("zarnRuns"),
//                    {.title = ..., .build = [this] { return report(); },
//                     .charts = {ui.zarnRunsChart}, .fileName = "runs"});
//
// The buttons are named <stem>ExportExcelButton and <stem>PdfReportButton,
// sit right after the given button in its layout and are enabled whenever it
// is. Charts become native Excel charts (lines and markers over numbers or
// dates, bars) and are drawn as vectors in the PDF.

#include "base/csvfile.h"
#include "base/report.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>

class QAbstractItemModel;
class QChart;
class QChartView;
class QPushButton;
class QWidget;

namespace zarn {

struct ReportSource {
    std::function<Report()> build = {};
    QList<QPointer<QChartView>> charts = {};
    QString fileName = {}; // suggested file name without extension, in the program directory
    std::function<QString()> suggestName = {}; // when set, asked for the name instead
};

enum class ReportButtons { ExcelOnly, ExcelAndPdf };

// A window whose controls are placed by coordinates rather than in a layout
// gives the rectangles of the new buttons in `places` (Excel first).
void addReportButtons(QPushButton *beside, const QString &stem, ReportSource source,
                      ReportButtons which = ReportButtons::ExcelAndPdf,
                      const QList<QRect> &places = {});

// What the buttons do; each asks for the file (adding the extension when it
// is left out), writes it, shows a failure as a message and returns the file
// written or "".
QString exportExcelAs(QWidget *parent, const ReportSource &source);
QString printPdfReportAs(QWidget *parent, const ReportSource &source);

// The chart's series as report data: line and scatter series over numbers
// or dates, bar sets over their categories. Series of other kinds (box
// plots, areas) are left out.
ReportChart reportChartOf(const QChart *chart);

// A table as a window shows it in a table widget or view: its column
// headings and the texts of its cells (tableFromShownTexts).
ReportTable tableOfView(const QString &title, const QAbstractItemModel *model);

// The convention "Export CSV..." writes in: the one the user last chose in
// its file dialog, remembered between sessions; comma-separated with decimal
// points until then.
CsvConvention csvExportConvention();
void rememberCsvExportConvention(const CsvConvention &convention);

} // namespace zarn
