#pragma once
// Reference lookups: "read the table from first to last and take every record
// whose key equals the value; the last match wins; none leaves the values as
// they were". SQLite is asked for the last matching row in rowid order, which
// gives the same record without reading the table.
//
// Every key the program looks up by is served by an index of its own
// (lookupIndexName()), made by the schema and added when an older database
// opens (ensureLookupIndexes()), so a lookup costs the same whether the match
// is the first or the last of many records. Such an index holds the rowid
// after the key, so the last match in table order is read straight from it.
//
// Keys compare as the stored values do: texts exactly (case and blanks
// count), numbers by value. A missing table or key field is a UserError naming
// the file, table and field, like every failure of the cursor layer.

#include "data/database.h"

#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

namespace zarn::db {

// A snapshot of one record, read with the cursor layer's rules: fields by name
// (case-insensitive), Null as "" / 0 / false, a text that is no number as 0.
class Record {
public:
    Record() = default;
    // A row of `table` as read by a query of "rowid AS zarn_rowid, *": its
    // fields are read by `fields` (the table's, in table order), by the same
    // rule as a cursor's.
    Record(QSqlRecord record, QString table, QString path,
           std::shared_ptr<const std::vector<FieldInfo>> fields);

    bool hasField(const QString &field) const;
    QVariant value(const QString &field) const; // UserError when there is no such field
    QString text(const QString &field) const;
    double number(const QString &field) const;
    qint64 integer(const QString &field) const;
    bool yesNo(const QString &field) const;
    qint64 rowid() const { return m_rowid; }
    const QString &table() const { return m_table; }

private:
    QSqlRecord m_record;
    std::shared_ptr<const std::vector<FieldInfo>> m_fields;
    QString m_table;
    QString m_path;
    qint64 m_rowid = 0;
};

// The last record of table whose keyField equals key, or nothing.
std::optional<Record> lastMatch(const Database &db, const QString &table, const QString &keyField,
                                const QVariant &key);

// Every record of table whose keyField equals key, in table order.
std::vector<Record> allMatches(const Database &db, const QString &table, const QString &keyField,
                               const QVariant &key);

// The name of the index that serves lookups of table by field. These names
// start with kLookupIndexPrefix; the cursor layer does not list them among a
// table's named indexes.
inline const QString kLookupIndexPrefix = QStringLiteral("zarn_lookup ");
QString lookupIndexName(const QString &table, const QString &field);
// The index on the length of the texts of a field that a drop-down lists, so
// the longest texts are found without reading the table; same prefix.
QString lengthIndexName(const QString &table, const QString &field);

// Adds the lookup indexes that db lacks (an older database), for the tables
// and fields it has. Called when a database opens; a file that refuses the
// change (read-only, busy) is left as it is and the lookups still work.
void ensureLookupIndexes(const Database &db);

// The first `count` records of table in table order (fewer when the table
// holds fewer), without reading the rest of the table.
std::vector<Record> firstRecords(const Database &db, const QString &table, int count);

} // namespace zarn::db
