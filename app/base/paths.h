#pragma once
// Where the program's files are. Every database and directory the program
// opens is named here, from the program (system) directory of the shared
// state, so no other code builds these paths by hand.
//
// Names are found whatever their case (the program directory may come from a
// system that ignores case); a file that does not exist yet is named as
// written below.

#include <QString>

namespace zarn {

inline const QString kReferenceDatabaseName = QStringLiteral("Sorghum.mdb");
inline const QString kSoilDatabaseName = QStringLiteral("Soils.mdb");
inline const QString kModelDirectoryName = QStringLiteral("WINCERES/");

// The reference database (Sorghum.mdb) of a program directory.
QString referenceDatabase(const QString &systemPath);

// The reference database of the current program directory (gSystemPath).
QString referenceDatabase();

// The soils database (Soils.mdb) of a program directory.
QString soilDatabase(const QString &systemPath);

// The crop model's directory (WINCERES/) of a program directory, with its
// trailing "/".
QString modelDirectory(const QString &systemPath);

} // namespace zarn
