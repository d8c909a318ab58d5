#pragma once
// The one way a window asks where to save a file ("Export CSV...").
//
// The program asks with a file dialog; tests install a scripted asker that
// answers at once, so no test waits on a dialog. An empty answer cancels.

#include <QString>
#include <functional>

class QWidget;

namespace zarn {

struct SaveRequest {
    QWidget *parent = nullptr;
    QString title;     // "Export CSV"
    QString suggested; // full path offered
    QString filter;    // "CSV files (*.csv)"
};

using SavePathAsker = std::function<QString(const SaveRequest &)>;

// Replaces the asker; returns the previous one. An empty function restores
// the file dialog.
SavePathAsker setSavePathAsker(SavePathAsker asker);

// The path chosen, or empty when the user cancelled.
QString askSavePath(const SaveRequest &request);

} // namespace zarn
