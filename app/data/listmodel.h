#pragma once
// The list behind a drop-down of names: one field of every record of one
// table, in table (rowid) order, as text() reads it.
//
// Opening reads only the table's rowids; the texts are read a block of
// records at a time when a view asks for them, and only a bounded number of
// blocks is kept, so a drop-down over a large table opens as fast as over a
// small one. A text looked for exactly (match() with Qt::MatchExactly, as
// QComboBox::findText() asks) is found through the field's index.
//
// The list is the table as it was when opened (open() again to read it
// anew). A record deleted meanwhile by another program reads as "".
// The model holds its database open from open() to close() or destruction.

#include "data/database.h"

#include <QAbstractListModel>
#include <QHash>
#include <QStringList>
#include <optional>

namespace zarn::db {

class FieldListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit FieldListModel(QObject *parent = nullptr);
    ~FieldListModel() override;

    // Lists `field` of table of the database file at path. A missing file,
    // table or field is a UserError; the model is then as it was.
    void open(const QString &path, const QString &table, const QString &field);
    void close();
    bool isOpen() const { return m_cursor.has_value(); }

    // The text of a row; "" out of range.
    QString text(int row) const;
    // The first row whose text is exactly `text`; -1 when none.
    int firstRowOf(const QString &text) const;
    // Texts among which the widest one is: every text of a list of at most
    // `count` rows; of a longer one the `count` texts with the most characters.
    QStringList widestCandidates(int count) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QModelIndexList match(const QModelIndex &start, int role, const QVariant &value, int hits = 1,
                          Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith |
                                                                Qt::MatchWrap)) const override;

private:
    // Small, so the one text a closed drop-down shows reads few others with
    // it; an open list reads one block or a few per screenful.
    static constexpr int kBlock = 32;
    static constexpr int kCachedBlocks = 512;

    std::optional<Database> m_db;
    std::optional<Cursor> m_cursor;
    int m_column = -1;
    int m_count = 0;
    mutable QHash<int, QStringList> m_blocks; // block number -> its texts
};

} // namespace zarn::db
