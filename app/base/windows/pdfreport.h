#pragma once
// Printed reports: a report (base/report.h) as a paginated A4 PDF made with
// Qt's own PDF writer. The first page carries the title, the date it was made,
// the inputs and what each balance or margin includes; then each printed
// table with its units in the header row (repeated on every page it runs
// over) and each figure drawn as vectors; every page is numbered
// "Page n of N".

#include "base/report.h"

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>
#include <functional>

class QPainter;

namespace zarn {

// A figure of the report: its caption and what paints it into a rectangle.
struct PdfFigure {
    QString title;
    std::function<void(QPainter &painter, const QRectF &area)> paint;
};

// Tables of more rows than this are left out of the printed report; a line
// says so and where to find them (the workbook and CSV export).
inline constexpr int kMostPrintedRows = 500;

QByteArray PdfReportBytes(const Report &report, const QList<PdfFigure> &figures);

// Writes the report to `path` through a temporary file renamed over the
// target: a folder that cannot be written or a full disk leaves no partial
// file. Throws UserError naming the file.
void WritePdfReport(const QString &path, const Report &report, const QList<PdfFigure> &figures);

} // namespace zarn
