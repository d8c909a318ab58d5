#include "data/lookup.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace zarn::db {

namespace {

QString quoted(const QString &identifier) {
    QString q = identifier;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// A table's stored name, its fields and the stored name of one of them (all
// looked up case-insensitively): what a lookup needs to know of the schema.
struct StoredNames {
    QString table, field;
    std::shared_ptr<const std::vector<FieldInfo>> fields;
};

QString storedTable(const Database &db, const QString &table) {
    const QString stored = db.storedTableName(table);
    if (stored.isEmpty())
        fail(QStringLiteral("The table %1 does not exist in %2").arg(table, db.path()));
    return stored;
}

StoredNames storedNames(const Database &db, const QString &table, const QString &field) {
    StoredNames names;
    names.table = storedTable(db, table);
    names.fields = std::make_shared<const std::vector<FieldInfo>>(db.fieldInfos(names.table));
    for (const FieldInfo &f : *names.fields)
        if (f.name.compare(field, Qt::CaseInsensitive) == 0) {
            names.field = f.name;
            return names;
        }
    fail(QStringLiteral("The field %1 does not exist in table %2 of %3")
             .arg(field, names.table, db.path()));
}

std::vector<Record> select(const Database &db, const QString &table, const QString &keyField,
                           const QVariant &key, bool lastOnly) {
    const StoredNames names = storedNames(db, table, keyField);
    const QString &t = names.table;
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT rowid AS zarn_rowid, * FROM %1 WHERE %2 = ? ORDER BY rowid %3")
                  .arg(quoted(t), quoted(names.field),
                       lastOnly ? QStringLiteral("DESC LIMIT 1") : QStringLiteral("ASC")));
    q.addBindValue(key);
    if (!q.exec())
        fail(QStringLiteral("The table %1 of %2 cannot be read: %3")
                 .arg(t, db.path(), sqlErrorText(q.lastError())));
    std::vector<Record> rows;
    while (q.next())
        rows.emplace_back(q.record(), t, db.path(), names.fields);
    return rows;
}

// Every (table, key field) the program looks a record up by. Keep in step
// with the "zarn_lookup" indexes of bundle/sql/sorghum-0-schema.sql.
const std::pair<const char *, const char *> kLookupKeys[] = {
    {"Calculation", "Number"},
    {"Crushing", "Method"},
    {"Currency", "CurrencyName"},
    {"Energy", "Description"},
    {"EnergyConversion", "EnergyTypes"},
    {"EnergyConversion", "Description"},
    {"Equipment", "Type"},
    {"Harvest", "Method"},
    {"Institutes", "Institute"},
    {"Land", "Name"},
    {"Land", "Site"},
    {"Load", "Description"},
    {"Sites", "Sites"},
    {"Sites", "ShortSite"},
    {"Variety", "VarietyName"},
};

// Every (table, field) a drop-down lists: an index on the length of its texts
// gives the longest ones (for the drop-down's width) without reading the
// table. Keep in step with the schema too.
const std::pair<const char *, const char *> kListedFields[] = {
    {"Equipment", "Type"},
    {"Institutes", "Institute"},
    {"Sites", "Sites"},
    {"Variety", "VarietyName"},
};

// An index to add: its name and what it indexes ("\"Field\"" or
// "length(\"Field\")" with the field's stored name put in for %1).
struct WantedIndex {
    QString name, table, field, expression;
};

} // namespace

QString lookupIndexName(const QString &table, const QString &field) {
    return kLookupIndexPrefix + table + QLatin1Char('.') + field;
}

QString lengthIndexName(const QString &table, const QString &field) {
    return lookupIndexName(table, field) + QStringLiteral(" length");
}

void ensureLookupIndexes(const Database &db) {
    QSqlDatabase d = db.connection();
    QSqlQuery q(d);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND "
                               "substr(name, 1, %1) = '%2'")
                    .arg(kLookupIndexPrefix.size())
                    .arg(kLookupIndexPrefix)))
        return;
    QStringList present;
    while (q.next())
        present << q.value(0).toString();
    q.finish();
    std::vector<WantedIndex> missing;
    for (const auto &[table, field] : kLookupKeys) {
        const QString t = QString::fromLatin1(table), f = QString::fromLatin1(field);
        if (!present.contains(lookupIndexName(t, f)))
            missing.push_back({lookupIndexName(t, f), t, f, QStringLiteral("%1")});
    }
    for (const auto &[table, field] : kListedFields) {
        const QString t = QString::fromLatin1(table), f = QString::fromLatin1(field);
        if (!present.contains(lengthIndexName(t, f)))
            missing.push_back({lengthIndexName(t, f), t, f, QStringLiteral("length(%1)")});
    }
    if (missing.empty())
        return;
    // A busy file is not waited for: the index is added on a later open.
    q.exec(QStringLiteral("PRAGMA busy_timeout = 0"));
    for (const WantedIndex &entry : missing) {
        const QString &table = entry.table;
        const QString &field = entry.field;
        if (!db.hasTable(table))
            continue;
        const auto fields = db.fieldNames(table);
        const auto it = std::find_if(fields.begin(), fields.end(), [&](const QString &name) {
            return name.compare(field, Qt::CaseInsensitive) == 0;
        });
        if (it == fields.end())
            continue;
        if (!q.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                        .arg(quoted(entry.name), quoted(table), entry.expression.arg(quoted(*it)))))
            break; // read-only or busy: try again next time
    }
    q.exec(QStringLiteral("PRAGMA busy_timeout = 5000"));
}

Record::Record(QSqlRecord record, QString table, QString path,
               std::shared_ptr<const std::vector<FieldInfo>> fields)
    : m_record(std::move(record)), m_fields(std::move(fields)), m_table(std::move(table)),
      m_path(std::move(path)) {
    const int i = m_record.indexOf(QStringLiteral("zarn_rowid"));
    if (i >= 0) {
        m_rowid = m_record.value(i).toLongLong();
        m_record.remove(i);
    }
}

bool Record::hasField(const QString &field) const {
    return m_record.indexOf(field) >= 0;
}

QVariant Record::value(const QString &field) const {
    const int i = m_record.indexOf(field);
    if (i < 0)
        fail(QStringLiteral("The field %1 does not exist in table %2 of %3")
                 .arg(field, m_table, m_path));
    const QVariant raw = m_record.value(i);
    // The fields after zarn_rowid are the table's, in its order.
    if (m_fields && size_t(i) < m_fields->size())
        return readStored((*m_fields)[size_t(i)], raw);
    return readStored(FieldInfo{field, FieldKind::Text, kLongestText}, raw);
}

QString Record::text(const QString &field) const {
    return valueText(value(field));
}

double Record::number(const QString &field) const {
    return valueNumber(value(field));
}

qint64 Record::integer(const QString &field) const {
    return valueInteger(value(field));
}

bool Record::yesNo(const QString &field) const {
    return valueYesNo(value(field));
}

std::optional<Record> lastMatch(const Database &db, const QString &table, const QString &keyField,
                                const QVariant &key) {
    auto rows = select(db, table, keyField, key, true);
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

std::vector<Record> allMatches(const Database &db, const QString &table, const QString &keyField,
                               const QVariant &key) {
    return select(db, table, keyField, key, false);
}

std::vector<Record> firstRecords(const Database &db, const QString &table, int count) {
    const QString stored = storedTable(db, table);
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT rowid AS zarn_rowid, * FROM %1 ORDER BY rowid LIMIT ?")
                  .arg(quoted(stored)));
    q.addBindValue(std::max(0, count));
    if (!q.exec())
        fail(QStringLiteral("The table %1 of %2 cannot be read: %3")
                 .arg(stored, db.path(), sqlErrorText(q.lastError())));
    std::vector<Record> rows;
    const auto fields = std::make_shared<const std::vector<FieldInfo>>(db.fieldInfos(stored));
    while (q.next())
        rows.emplace_back(q.record(), stored, db.path(), fields);
    return rows;
}

} // namespace zarn::db
