#pragma once
// "Save as" for exports (CSV tables, chart pictures): every window asks
// through chooseSaveFile(), so tests can answer with a path of their own
// (setSaveFileChooser) instead of a file dialog.

#include <QString>
#include <functional>

class QWidget;

namespace zarn {

// Returns the chosen path, or an empty string when the user cancels.
using SaveFileChooser = std::function<QString(QWidget *parent, const QString &caption,
                                              const QString &suggestedPath, const QString &filter)>;

QString chooseSaveFile(QWidget *parent, const QString &caption, const QString &suggestedPath,
                       const QString &filter);

// Replaces the chooser (an empty function restores the file dialog); returns
// the one that was in place.
SaveFileChooser setSaveFileChooser(SaveFileChooser chooser);

} // namespace zarn
