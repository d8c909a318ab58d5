#pragma once
// The schema of the reference database (Sorghum.mdb) as the bundled schema
// script declares it, compiled into the program. A table that the program
// adds to a database made before it (the run history, the seasonal analyses)
// is created from the script's own statements, so a database brought up to
// date has exactly the tables a new one has.

#include <QString>
#include <QStringList>

namespace zarn::db {

class Database;

// The statements of the schema script that make `table` and its indexes,
// each with "IF NOT EXISTS", in script order; empty when the script has no
// such table.
QStringList SchemaStatementsFor(const QString &table);

// Runs SchemaStatementsFor(table) on `database`, inside the caller's
// transaction when one is open; a table already there is left as it is. Throws UserError naming the
// table and the database when the script has no such table or a statement fails.
void EnsureSchemaTable(const Database &database, const QString &table);

} // namespace zarn::db
