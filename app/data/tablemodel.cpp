#include "data/tablemodel.h"

#include "base/numbers.h"
#include "base/usererror.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace zarn::db {

QString TableModel::numberText(double value) {
    return PlainDecimal(value);
}

TableModel::TableModel(QObject *parent) : QAbstractTableModel(parent) {}

TableModel::~TableModel() {
    m_cursor.reset();
    m_db.reset();
}

void TableModel::open(const QString &path, const QString &table) {
    Database db = Database::open(path);
    Cursor cursor = db.openTable(table);
    std::vector<FieldKind> kinds;
    const QStringList fields = cursor.fieldNames();
    for (const QString &f : fields)
        kinds.push_back(cursor.fieldKind(f));

    beginResetModel();
    m_cursor.reset();
    m_db.reset();
    m_db.emplace(std::move(db));
    m_stored = cursor.recordCount();
    m_cursor.emplace(std::move(cursor));
    m_fields = fields;
    m_kinds = std::move(kinds);
    m_hasNew = false;
    m_pending.clear();
    endResetModel();
}

void TableModel::close() {
    beginResetModel();
    m_cursor.reset();
    if (m_db)
        m_db->close();
    m_db.reset();
    m_fields.clear();
    m_kinds.clear();
    m_stored = 0;
    m_hasNew = false;
    m_pending.clear();
    endResetModel();
}

QString TableModel::path() const {
    return m_db ? m_db->path() : QString();
}

QString TableModel::table() const {
    return m_cursor ? m_cursor->table() : QString();
}

void TableModel::select() {
    if (!m_cursor)
        return;
    // Open the table again before the model changes, so a failure leaves it as it was.
    Cursor cursor = m_db->openTable(m_cursor->table());
    beginResetModel();
    m_stored = cursor.recordCount();
    m_cursor.emplace(std::move(cursor));
    m_hasNew = false;
    m_pending.clear();
    endResetModel();
}

int TableModel::fieldIndex(const QString &field) const {
    for (int c = 0; c < m_fields.size(); ++c)
        if (m_fields[c].compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

int TableModel::textWidth(int column) const {
    if (!m_cursor || column < 0 || column >= m_fields.size() ||
        m_cursor->fieldKind(m_fields[column]) != FieldKind::Text)
        return 0;
    return m_cursor->fieldWidth(m_fields[column]);
}

QString TableModel::fieldName(int column) const {
    return column >= 0 && column < m_fields.size() ? m_fields[column] : QString();
}

void TableModel::requireRow(int row) const {
    if (row < 0 || row >= rowCount())
        fail(QStringLiteral("The table %1 of %2 has no record %3.")
                 .arg(table(), path())
                 .arg(row + 1));
}

void TableModel::requireSameRecord(int row) const {
    if (m_cursor->rowid() != rowid(row))
        fail(QStringLiteral("The record shown in table %1 of %2 is no longer where it was; "
                            "open the window again.")
                 .arg(table(), path()));
}

qint64 TableModel::rowid(int row) const {
    return row >= 0 && row < m_stored ? m_cursor->rowidAt(row) : 0;
}

int TableModel::rowOf(qint64 rowid) const {
    if (rowid <= 0 || !m_cursor)
        return -1;
    const int row = m_cursor->positionOf(rowid);
    return row < m_stored ? row : -1;
}

bool TableModel::isNew(int row) const {
    return m_hasNew && row == m_stored;
}

const TableModel::Pending *TableModel::pendingOf(int row) const {
    if (row < 0 || row >= rowCount())
        return nullptr;
    const auto it = m_pending.constFind(isNew(row) ? 0 : rowid(row));
    return it == m_pending.constEnd() ? nullptr : &it.value();
}

bool TableModel::isDirty(int row) const {
    const Pending *p = pendingOf(row);
    return p && !p->isEmpty();
}

// The value as read. Views ask for values while they paint, where no
// exception may pass: a record deleted meanwhile by another program reads as
// Null there, and the next write to it says what happened.
QVariant TableModel::stored(int row, int column) const {
    if (row < 0 || row >= m_stored || column < 0 || column >= m_fields.size())
        return QVariant();
    try {
        return m_cursor->valueAt(row, column);
    } catch (const UserError &) {
        return QVariant();
    }
}

QVariant TableModel::storedValue(int row, int column) const {
    return stored(row, column);
}

QVariant TableModel::shown(int row, int column) const {
    const QVariant v = stored(row, column);
    if (m_kinds[size_t(column)] == FieldKind::YesNo)
        return v.isValid() && !v.isNull() ? v : QVariant(false);
    if (!v.isValid() || v.isNull())
        return QString();
    if (v.typeId() == QMetaType::Double)
        return numberText(v.toDouble());
    return v.toString();
}

int TableModel::insertNewRow() {
    if (!m_cursor)
        fail(QStringLiteral("No table is open for a new record."));
    if (m_hasNew)
        return m_stored;
    const int row = m_stored;
    beginInsertRows(QModelIndex(), row, row);
    m_hasNew = true;
    m_pending.remove(0);
    endInsertRows();
    return row;
}

void TableModel::submitRow(int row) {
    requireRow(row);
    const bool adding = isNew(row);
    const qint64 key = adding ? 0 : rowid(row);
    const Pending values = m_pending.value(key);
    if (values.isEmpty())
        return;
    Cursor &c = *m_cursor;
    // Stored rows are the cursor's records in its order, so row k is the
    // cursor's record k.
    if (adding) {
        c.addNew();
    } else {
        c.moveTo(row);
        requireSameRecord(row);
        c.edit();
    }
    QList<int> columns = values.keys();
    std::sort(columns.begin(), columns.end());
    try {
        for (int col : columns)
            c.setValue(m_fields[col], values.value(col));
        c.update();
    } catch (...) {
        if (c.editing())
            c.cancelUpdate();
        throw;
    }
    m_pending.remove(key);
    if (adding) { // the new record is now the cursor's last one
        m_hasNew = false;
        m_stored = c.recordCount();
    }
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void TableModel::submitRowWith(int row, const std::function<void(const Database &)> &alsoWrite) {
    if (!m_db)
        fail(QStringLiteral("The table model is not open."));
    // What submitRow() changes in the model, to put back after a rollback.
    std::optional<qint64> key;
    Pending pendingBefore;
    const bool hadNew = m_hasNew;
    const int storedBefore = m_stored;
    if (row >= 0) {
        requireRow(row);
        key = isNew(row) ? 0 : rowid(row);
        pendingBefore = m_pending.value(*key);
    }
    try {
        Transaction t(*m_db);
        if (row >= 0)
            submitRow(row);
        if (alsoWrite)
            alsoWrite(*m_db);
        t.commit();
    } catch (...) {
        // Rolled back. The row shows its pending values again, and the cursor
        // is opened afresh, so it lists no record added in the transaction.
        if (key) {
            try {
                m_cursor.emplace(m_db->openTable(m_cursor->table()));
            } catch (...) {
            }
            m_hasNew = hadNew;
            m_stored = storedBefore;
            if (!pendingBefore.isEmpty())
                m_pending.insert(*key, pendingBefore);
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        }
        throw;
    }
}

void TableModel::revertRow(int row) {
    requireRow(row);
    if (isNew(row)) {
        beginRemoveRows(QModelIndex(), row, row);
        m_hasNew = false;
        m_pending.remove(0);
        endRemoveRows();
        return;
    }
    if (!m_pending.remove(rowid(row)))
        return;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void TableModel::deleteRow(int row) {
    requireRow(row);
    if (isNew(row)) {
        revertRow(row);
        return;
    }
    const qint64 id = rowid(row);
    Cursor &c = *m_cursor;
    c.moveTo(row);
    requireSameRecord(row);
    c.deleteCurrent();
    beginRemoveRows(QModelIndex(), row, row);
    --m_stored;
    m_pending.remove(id);
    endRemoveRows();
}

int TableModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_stored + (m_hasNew ? 1 : 0);
}

int TableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant TableModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= m_fields.size())
        return QVariant();
    if (role == ValueRole)
        return stored(index.row(), index.column());
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    if (const Pending *p = pendingOf(index.row())) {
        const auto it = p->constFind(index.column());
        if (it != p->constEnd())
            return it.value();
    }
    return shown(index.row(), index.column());
}

bool TableModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rowCount() ||
        index.column() >= m_fields.size())
        return false;
    const QVariant before = data(index, Qt::EditRole);
    const QVariant asStored = shown(index.row(), index.column());
    const bool same = asStored.typeId() == QMetaType::Bool
                          ? value.toBool() == asStored.toBool()
                          : value.toString() == asStored.toString();
    const qint64 key = isNew(index.row()) ? 0 : rowid(index.row());
    if (same) {
        const auto it = m_pending.find(key);
        if (it != m_pending.end()) {
            it->remove(index.column());
            if (it->isEmpty())
                m_pending.erase(it);
        }
    } else {
        m_pending[key].insert(index.column(), value);
    }
    if (data(index, Qt::EditRole) != before)
        emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags TableModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return fieldName(section);
    return section + 1;
}

} // namespace zarn::db
