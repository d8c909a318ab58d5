#include "shell/windows/savedialog.h"

#include <QFileDialog>

namespace zarn {

namespace {

SavePathAsker &asker() {
    static SavePathAsker current;
    return current;
}

} // namespace

SavePathAsker setSavePathAsker(SavePathAsker replacement) {
    SavePathAsker previous = std::move(asker());
    asker() = std::move(replacement);
    return previous;
}

QString askSavePath(const SaveRequest &request) {
    if (asker())
        return asker()(request);
    return QFileDialog::getSaveFileName(request.parent, request.title, request.suggested,
                                        request.filter);
}

} // namespace zarn
