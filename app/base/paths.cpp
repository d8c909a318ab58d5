#include "base/paths.h"

#include "base/sharedstate.h"
#include "base/textfiles.h"

namespace zarn {

QString referenceDatabase(const QString &systemPath) {
    return findFile(systemPath, kReferenceDatabaseName);
}

QString referenceDatabase() {
    return referenceDatabase(shared().gSystemPath);
}

QString soilDatabase(const QString &systemPath) {
    return findFile(systemPath, kSoilDatabaseName);
}

QString modelDirectory(const QString &systemPath) {
    return systemPath + kModelDirectoryName;
}

} // namespace zarn
