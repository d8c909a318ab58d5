#include "data/listmodel.h"

#include "base/usererror.h"

#include <algorithm>

namespace zarn::db {

FieldListModel::FieldListModel(QObject *parent) : QAbstractListModel(parent) {}

FieldListModel::~FieldListModel() {
    m_cursor.reset();
    m_db.reset();
}

void FieldListModel::open(const QString &path, const QString &table, const QString &field) {
    // Opened before the model changes, so a failure leaves it as it was.
    Database db = Database::open(path);
    Cursor cursor = db.openTable(table);
    const int column = cursor.fieldIndex(field);
    if (column < 0)
        fail(QStringLiteral("The field %1 does not exist in table %2 of %3.")
                 .arg(field, cursor.table(), path));
    beginResetModel();
    m_blocks.clear();
    m_cursor.reset();
    m_db.reset();
    m_db.emplace(std::move(db));
    m_count = cursor.recordCount();
    m_cursor.emplace(std::move(cursor));
    m_column = column;
    endResetModel();
}

void FieldListModel::close() {
    beginResetModel();
    m_blocks.clear();
    m_cursor.reset();
    if (m_db)
        m_db->close();
    m_db.reset();
    m_count = 0;
    m_column = -1;
    endResetModel();
}

// Views ask for texts while they paint, where no exception may pass: a table
// that cannot be read any more reads as "".
QString FieldListModel::text(int row) const {
    if (row < 0 || row >= m_count)
        return QString();
    const int block = row / kBlock;
    auto it = m_blocks.constFind(block);
    if (it == m_blocks.constEnd()) {
        QStringList texts;
        try {
            texts = m_cursor->textsAt(block * kBlock, kBlock, m_column);
        } catch (const UserError &) {
            return QString();
        }
        if (m_blocks.size() >= kCachedBlocks)
            m_blocks.clear();
        it = m_blocks.insert(block, texts);
    }
    return it->value(row - block * kBlock);
}

int FieldListModel::firstRowOf(const QString &text) const {
    if (!m_cursor)
        return -1;
    try {
        return m_cursor->firstTextMatch(m_column, text);
    } catch (const UserError &) {
        return -1;
    }
}

QStringList FieldListModel::widestCandidates(int count) const {
    QStringList texts;
    if (!m_cursor || count <= 0)
        return texts;
    if (m_count <= count) {
        for (int row = 0; row < m_count; ++row)
            texts << text(row);
        return texts;
    }
    try {
        texts = m_cursor->longestTexts(m_column, count);
    } catch (const UserError &) {
    }
    return texts;
}

int FieldListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_count;
}

QVariant FieldListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.column() != 0 || index.row() >= m_count)
        return QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    return text(index.row());
}

QModelIndexList FieldListModel::match(const QModelIndex &start, int role, const QVariant &value,
                                      int hits, Qt::MatchFlags flags) const {
    // The first row whose text equals (Qt::MatchExactly compares whole values,
    // whatever the case flag), from the top: asked by findText().
    const bool textRole = role == Qt::DisplayRole || role == Qt::EditRole;
    if (textRole && hits == 1 && start.isValid() && start.row() == 0 && start.column() == 0 &&
        (flags & Qt::MatchTypeMask) == Qt::MatchExactly && !(flags & Qt::MatchRecursive) &&
        value.typeId() == QMetaType::QString) {
        const int row = firstRowOf(value.toString());
        return row < 0 ? QModelIndexList() : QModelIndexList{index(row, 0)};
    }
    return QAbstractListModel::match(start, role, value, hits, flags);
}

} // namespace zarn::db
