#include "shell/defaultpaths.h"

#include "base/paths.h"

#include "base/sharedstate.h"
#include "base/textfiles.h"
#include "base/usererror.h"

#include <QDir>

namespace zarn {

QStringList pathDrives() {
    QStringList drives{QStringLiteral("/")};
    const QString home = directoryText(QDir::homePath());
    if (!drives.contains(home))
        drives << home;
    return drives;
}

QString driveOf(const QString &dir, const QStringList &drives) {
    const QString d = directoryText(dir);
    QString best;
    for (const QString &drive : drives)
        if (d.startsWith(drive) && drive.size() > best.size())
            best = drive;
    return best;
}

QString directoryText(const QString &dir) {
    QString d = QDir::cleanPath(QDir::fromNativeSeparators(dir));
    if (!d.endsWith(QLatin1Char('/')))
        d += QLatin1Char('/');
    return d;
}

QString fileText(const QString &dir, const QString &fileName) {
    return directoryText(dir) + fileName;
}

void chooseSystemDirectory(const QString &dir) {
    const QString d = directoryText(dir);
    const QString &database = kReferenceDatabaseName;
    // Every database action opens the reference database of this directory.
    if (!fileExists(d, database))
        throw UserError(QStringLiteral("System Default Path"),
                        QStringLiteral("The directory %1 holds no %2, so it cannot be the ZARN "
                                       "system directory; the system path stays %3")
                            .arg(d, database, shared().gSystemPath));
    shared().gSystemPath = d;
    // The bound windows open gDatabasePath: it follows the system path, so one
    // run of the program never reads one database and writes another.
    shared().gDatabasePath = referenceDatabase(d);
}

void chooseCeresDirectory(const QString &dir) {
    shared().gCeresPath = directoryText(dir);
    shared().gCeresDrive = QString();
}

} // namespace zarn
