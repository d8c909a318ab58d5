#pragma once
// Excel workbooks (.xlsx) of a report: a sheet "Inputs" with the title, the
// date it was made, the inputs that produced it and what each balance or
// margin includes; one sheet per table, its header row naming each column
// with its unit, numbers stored as numbers with a number format of the
// decimals shown, dates as dates; and each chart as a native Excel chart on a
// sheet of its own beside the data it draws.

#include "base/report.h"

namespace zarn {

// The workbook's bytes.
QByteArray WorkbookBytes(const Report &report);

// Writes the workbook to `path` through a temporary file renamed over the
// target: a folder that cannot be written or a full disk leaves no partial
// file and any earlier file as it was. Throws UserError naming the file.
void WriteWorkbook(const QString &path, const Report &report);

} // namespace zarn
