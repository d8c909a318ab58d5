#pragma once
// What every window added beside the designed ones does the same way: it
// opens where it was last closed, at its last size, fitted into the free
// area of the screen (base/settings.h), and it answers the keyboard as
// users expect:
//
//   rememberPlace(this);
//   addStandardKeys(this, {.defaultButton = ui.RunButton, .cancel = ui.CancelButton,
//                          .exportCsv = ui.ExportButton, .saveChart = ui.SaveChartButton,
//                          .close = ui.CloseButton});
//
// Return or Enter presses the default button (when the key reaches the window:
// a table's cell editor keeps its own Enter), Escape the cancel button,
// Ctrl+E export, Ctrl+S save chart, Ctrl+P the PDF report, Ctrl+W close.
// Each button's tooltip names its key. A button that is disabled or hidden
// is not pressed.

#include <QPointer>
#include <QString>

class QPushButton;
class QWidget;

namespace zarn {

// Restores the window's remembered place on its first show (or fits its
// designed size into the screen) and remembers it when the window closes,
// under "windows/<objectName>".
void rememberPlace(QWidget *window);

struct WindowKeys {
    QPushButton *defaultButton = nullptr;
    QPushButton *cancel = nullptr;
    QPushButton *exportCsv = nullptr;
    QPushButton *saveChart = nullptr;
    QPushButton *pdfReport = nullptr;
    QPushButton *close = nullptr;
};
void addStandardKeys(QWidget *window, const WindowKeys &keys);

// "Restore defaults": forgets every remembered window place, last choice,
// export folder and CSV separator; windows open now do not remember theirs
// when they close.
void restoreDefaults();

// The "PDF Report..." button addReportButtons put beside `exportButton`
// (<stem>PdfReportButton), or nullptr.
QPushButton *pdfReportButtonOf(QWidget *window, const QString &stem);
// The same for its "Export Excel..." button (<stem>ExportExcelButton).
QPushButton *exportExcelButtonOf(QWidget *window, const QString &stem);

} // namespace zarn
