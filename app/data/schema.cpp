#include "data/schema.h"

#include "data/database.h"
#include "data/schemasql.h"

#include <QRegularExpression>

namespace zarn::db {

namespace {

// The script's statements without its comment lines, each without its ";".
QStringList scriptStatements() {
    static const QStringList statements = [] {
        QStringList lines;
        for (const QString &line : QString::fromUtf8(kReferenceSchemaSql).split(u'\n'))
            if (!line.trimmed().startsWith(QLatin1String("--")))
                lines << line;
        QStringList out;
        for (const QString &s : lines.join(u'\n').split(u';'))
            if (!s.trimmed().isEmpty())
                out << s.trimmed();
        return out;
    }();
    return statements;
}

} // namespace

QStringList SchemaStatementsFor(const QString &table) {
    static const QRegularExpression createTable(QStringLiteral("^CREATE\\s+TABLE\\s+\"([^\"]+)\""),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression createIndex(
        QStringLiteral("^CREATE\\s+(UNIQUE\\s+)?INDEX\\s+(\"[^\"]+\")\\s+ON\\s+\"([^\"]+)\""),
        QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (const QString &s : scriptStatements()) {
        if (const auto m = createTable.match(s); m.hasMatch()) {
            if (m.captured(1) == table)
                out << QStringLiteral("CREATE TABLE IF NOT EXISTS ") +
                           s.mid(m.capturedStart(1) - 1);
        } else if (const auto i = createIndex.match(s); i.hasMatch() && i.captured(3) == table) {
            out << QStringLiteral("CREATE %1INDEX IF NOT EXISTS ")
                           .arg(i.captured(1).isEmpty() ? QString() : QStringLiteral("UNIQUE ")) +
                       s.mid(i.capturedStart(2));
        }
    }
    return out;
}

void EnsureSchemaTable(const Database &database, const QString &table) {
    const QStringList statements = SchemaStatementsFor(table);
    if (statements.isEmpty())
        fail(QStringLiteral("The schema of the reference database declares no table %1, so it "
                            "cannot be added to %2.")
                 .arg(table, database.path()));
    for (const QString &sql : statements)
        runQuery(database, sql, {},
                 QStringLiteral("Adding the table %1 to %2").arg(table, database.path()));
}

} // namespace zarn::db
