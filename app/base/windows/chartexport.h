#pragma once
// Saving charts and tables out of the program, for every window that has a
// chart or a table to give away.
//
//   "Save chart..." of a window:  saveChartAs(ui.MyChartView, this);
//   "Export CSV..." of a window:  exportCsvAs(this, header, rows);
//   writing without asking:       saveChartImage(view, "/path/chart.svg");
//
// The file is asked for through chooseSaveFile (shell/windows/savefile.h),
// which tests answer by script. Files are written
// whole through a temporary file renamed over the target: a folder that
// cannot be written is said in a message and leaves no partial file.

#include <QString>
#include <QStringList>
#include <functional>

class QChartView;
class QWidget;

namespace zarn {

// Writes the chart shown by `view` as a PNG image, or as SVG when `path` ends
// in ".svg" (any case), at the view's size. Throws UserError naming the file
// when it cannot be written; an earlier file of that name is then untouched.
void saveChartImage(QChartView *view, const QString &path);

// "Save chart...": asks for a PNG or SVG file and writes the chart; a failure
// is shown as a message. Returns the file written, or "" (cancelled, failed).
QString saveChartAs(QChartView *view, QWidget *parent);

// "Export CSV...": asks for a CSV file, offering every separator and decimal
// mark (the one last chosen first), and writes the table (RFC 4180, UTF-8,
// header row) through writeCsv; ".csv" (".txt" for tabs) is added when the
// name has no extension; a failure is shown as a message. Returns the file
// written, or "". (reportexport.cpp)
QString exportCsvAs(QWidget *parent, const QStringList &header, const QList<QStringList> &rows,
                    const QString &suggestedPath = QString());

} // namespace zarn
