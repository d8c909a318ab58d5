#pragma once
// The table model behind every bound window: one row per record of one table,
// in table (rowid) order, every row keyed by its rowid.
//
// Why not a plain QSqlTableModel: our tables have no primary key, so it finds
// the row to change by comparing every column; of two identical records an edit
// changes both and still reports success. This model writes through the cursor
// layer (database.h) by rowid, so exactly the record shown is changed, with the
// cursor layer's value rules: a text is cut to its field's width, a number field
// refuses a text that is no number (UserError naming file, table, field and
// value; nothing is stored), an empty text stores Null.
//
// Edits are buffered per row: setData() records a pending value (only when it
// differs from what the row shows, so a field nobody changed is never
// rewritten and a stored 0.30000000000000004 shown as "0.3" stays as it is);
// submitRow() stores the row's pending values in one transaction; revertRow()
// drops them. A new record (insertNewRow()) lives only in the model, at the end,
// until submitRow() appends it; a new row nobody typed into is not dirty.
//
// Values: Qt::DisplayRole and Qt::EditRole give text as a text field shows it
// (numbers in plain decimal form, at most 7 significant digits; whole-number
// fields in full; Null as ""); yes/no fields give a bool. ValueRole gives the
// stored value as the cursor reads it (double, qlonglong, bool, QString; Null
// invalid). A pending value is shown as it was typed.
//
// Every failure (missing file, table or field, refused value, record deleted
// meanwhile) is a UserError; the model is then as it was before the call.
// The model holds its database open from open() to close() or destruction.
// Opening reads only the table's rowids; the values of a record are read, a
// block of records at a time, when a view asks for them, so a window on a
// large table opens and moves as fast as on a small one.

#include "data/database.h"

#include <QAbstractTableModel>
#include <QHash>
#include <functional>
#include <optional>
#include <vector>

namespace zarn::db {

class TableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int ValueRole = Qt::UserRole + 1;

    explicit TableModel(QObject *parent = nullptr);
    ~TableModel() override;

    // Opens table of the database file at path (its rowids; values on demand).
    void open(const QString &path, const QString &table);
    void close();
    bool isOpen() const { return m_cursor.has_value(); }
    QString path() const;  // the database file ("" when closed)
    QString table() const; // the table's name as stored ("" when closed)

    // Reads the table again as stored: pending values and a new row are dropped.
    void select();

    // Column of a field (case-insensitive, blanks as they stand); -1 when none.
    int fieldIndex(const QString &field) const;
    // The width of a text field (kLongestText when undeclared); 0 for a field
    // that holds no text or a column that does not exist.
    int textWidth(int column) const;
    QString fieldName(int column) const;

    qint64 rowid(int row) const;                     // 0 for a new row not yet stored
    int rowOf(qint64 rowid) const;                   // -1 when no row has that rowid
    bool isNew(int row) const;                       // a new record not yet stored
    bool isDirty(int row) const;                     // has pending values
    QVariant storedValue(int row, int column) const; // as read, ignoring pending values

    // Appends a new, empty row (at most one at a time: an existing new row is
    // returned instead) and returns its row number.
    int insertNewRow();
    // Stores the row's pending values: a new row is appended to the table and
    // gets its rowid. Without pending values nothing is written (a new row
    // stays new). A UserError leaves the table and the pending values as they were.
    void submitRow(int row);
    // Stores the row's pending values and then runs `alsoWrite` on the model's
    // database, all in one transaction: every write of both is stored, or
    // none. `row` -1 stores no row. A UserError (or any failure) leaves the
    // table, the row and its pending values as they were.
    void submitRowWith(int row, const std::function<void(const Database &)> &alsoWrite);
    // Drops the row's pending values; a new row is removed.
    void revertRow(int row);
    // Deletes the row's record (a new row is only removed).
    void deleteRow(int row);

    // QAbstractTableModel
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // A number as a text field shows it: plain decimal form, at most 7
    // significant digits, no trailing zeros (966.0000000000001 -> "966").
    static QString numberText(double value);

private:
    using Pending = QHash<int, QVariant>; // column -> value as typed

    QVariant shown(int row, int column) const; // EditRole value as stored
    QVariant stored(int row, int column) const;
    const Pending *pendingOf(int row) const;
    int storedCount() const { return m_stored; }
    void requireRow(int row) const;
    void requireSameRecord(int row) const;

    // Only the rowids are read when the table opens (by the cursor); the
    // values of a record are read from the cursor, block by block, when a
    // view asks for them.
    std::optional<Database> m_db;
    std::optional<Cursor> m_cursor;
    QStringList m_fields;
    std::vector<FieldKind> m_kinds;
    int m_stored = 0;                 // stored records: rows 0 .. m_stored - 1
    bool m_hasNew = false;            // a new record, not stored yet, is row m_stored
    QHash<qint64, Pending> m_pending; // by rowid; the new record's is under 0
};

} // namespace zarn::db
