#pragma once
// The one way a window asks where to save a file. The program asks through
// the file dialog; tests install a chooser that answers by script, so no test
// waits on a dialog.

#include <QString>
#include <QWidget>
#include <functional>

namespace zarn {

// Returns the chosen path, or an empty text when the user cancelled.
using SaveFileChooser = std::function<QString(QWidget *parent, const QString &caption,
                                              const QString &suggestedPath, const QString &filter)>;

// Replaces the chooser; returns the previous one. An empty function restores
// the file dialog.
SaveFileChooser setSaveFileChooser(SaveFileChooser chooser);

// Asks for a file to save to; "" when cancelled.
QString chooseSaveFile(QWidget *parent, const QString &caption, const QString &suggestedPath,
                       const QString &filter);

} // namespace zarn
