#include "shell/windows/zarnUserGuideForm.h"

#include "base/messages.h"
#include "base/sharedstate.h"
#include "base/textfiles.h"
#include "base/windows/windowregistry.h"

#include <QFile>
#include <QFileInfo>

namespace zarn {

zarnUserGuideForm::zarnUserGuideForm() {
    ui.setupUi(this);
}

void zarnUserGuideForm::load() {
    const QString path = findFile(shared().gSystemPath, kUserGuideFile);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ui.zarnUserGuideText->setPlainText(
            QStringLiteral("The user guide %1 could not be read.").arg(path));
        return;
    }
    // Pictures named in the guide are found beside it.
    ui.zarnUserGuideText->setSearchPaths({QFileInfo(path).absolutePath()});
    ui.zarnUserGuideText->setMarkdown(QString::fromUtf8(f.readAll()));
}

void zarnUserGuideForm::on_zarnUserGuideCloseButton_clicked() {
    close();
}

ZARN_REGISTER_WINDOW(zarnUserGuideForm)

} // namespace zarn
