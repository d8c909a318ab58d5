#pragma once
// The cursor layer over the two database files Sorghum.mdb and Soils.mdb
// (SQLite files opened through Qt SQL).
//
// Every user action opens the database by path, opens a table, works on it and
// closes both again; no connection is held between actions. A Database owns one
// uniquely named Qt SQL connection, which is removed when the Database and every
// Cursor made from it are gone (or on close()).
//
// Table order is rowid (insertion) order; "the last record" is the highest rowid.
// A cursor takes the table's rowids once when it is opened and fetches rows in
// blocks as it moves, so reading a whole table is a single pass. Records added
// through the cursor are appended to its order; rows added by other cursors after
// it was opened are not seen by it.
//
// Field names are matched case-insensitively and taken as they stand (blanks and
// signs included: "Capital Cost", "Postal Code", "e-mail", "CorrectionStalk&Leaves").
//
// Writes follow the recordset style: addNew() or edit() starts a pending record,
// setValue() fills it, update() saves it in one transaction, cancelUpdate()
// drops it. deleteCurrent() deletes in one transaction. SQLite stores any value
// in any column, so values are checked against each column's declared type:
//   INTEGER / INT...        whole number (a fractional value is rounded)
//   REAL / DOUBLE / NUMERIC number
//   BOOLEAN / BOOL / YESNO  yes/no (bool, 0 / non-zero, "true"/"false"/"yes"/"no")
//   TEXT(n) / VARCHAR(n)    text of at most n characters: a longer one is
//                           refused (UserError naming field and width)
//   anything else           text of width kLongestText (255)
// Texts stored by other means are cut to their field's width when read, so a
// huge text never reaches a window; each cut is noted (TakeShortenedTexts) so
// the window that shows it can say so.
// A number field refuses a text that is not a number (an empty text stores
// Null). Read back, values carry the column's kind (double, qlonglong, bool,
// QString); Null reads as an invalid QVariant.
//
// Every failure throws zarn::UserError with the title "Database Error" and a text
// naming the file and, where they apply, the table, field, index or value. A
// failed write leaves the stored data as they were.

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

namespace zarn::db {

// The widest text a field holds: the width of a text field declared without
// one (as in a database made before every text field had its width).
inline constexpr int kLongestText = 255;

// Title of every message about a failed database operation.
inline const QString kErrorTitle = QStringLiteral("Database Error");

// A text read longer than the width of its field (stored by another program
// or an older version), shortened to the width as it was read.
struct ShortenedText {
    QString field;
    int width = 0;  // what the field holds
    int length = 0; // what was stored
};

// The texts shortened on reading since the last call, from any table, one per
// field and width (the longest stored), in the order first read; the list is
// emptied. Safe from any thread.
std::vector<ShortenedText> TakeShortenedTexts();

namespace detail {
struct Connection;
struct CursorState;
} // namespace detail

class Cursor;

// How a table is opened. Both kinds offer every operation of Cursor; the kind is
// kept for callers that mirror the design's choice (seeks are made on table
// cursors there).
enum class CursorKind { Dynaset, Table };

// The declared kind of a column.
enum class FieldKind { Text, Number, Integer, YesNo };

// A field as every reader reads it: its stored name, its kind (from the
// declared type) and, for text, its width.
struct FieldInfo {
    QString name;
    FieldKind kind = FieldKind::Text;
    int width = 0; // text width; 0 for other kinds
};

// The one rule by which cursors and lookups alike read a stored value:
// readStored turns it into its field's kind (yes/no as a bool, whole numbers
// of integer fields as integers, texts cut to the field's width; a value that
// does not fit its field is passed on as it is); the value* functions give a
// value so read as text (yes/no "True"/"False"), number (yes/no -1/0; a text
// that is no number 0), integer and yes/no (a number other than 0, or
// "True"/"Yes"/"On"). Null reads as "", 0 and no.
QVariant readStored(const FieldInfo &field, const QVariant &stored);
QString valueText(const QVariant &value);
double valueNumber(const QVariant &value);
qint64 valueInteger(const QVariant &value);
bool valueYesNo(const QVariant &value);

class Database {
public:
    // Opens an existing database file read-write. A missing file is a UserError
    // naming it; the file is never created. A file that is not a database is a
    // UserError too.
    static Database open(const QString &path);

    Database(Database &&) noexcept;
    Database &operator=(Database &&) noexcept;
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;
    ~Database();

    // Opens a whole table (never a query text). A missing table is a UserError
    // naming the file and the table.
    Cursor openTable(const QString &table, CursorKind kind = CursorKind::Dynaset) const;
    Cursor openDynaset(const QString &table) const;
    Cursor openTableCursor(const QString &table) const;

    const QString &path() const;
    bool hasTable(const QString &table) const; // case-insensitive
    // The stored spelling of a table named case-insensitively; "" when none.
    QString storedTableName(const QString &table) const;
    QStringList tableNames() const; // as stored
    QStringList
    fieldNames(const QString &table) const; // in column order; UserError if no such table
    // Named indexes of the table, by the names the program uses. An index that
    // would share its name with a table is stored as "<table>.<index>" and
    // listed (and chosen) by the part after the dot.
    QStringList indexNames(const QString &table) const;
    // How each field of table is read, in table order (UserError if no such table).
    std::vector<FieldInfo> fieldInfos(const QString &table) const;

    // The Qt SQL connection, for a bound data source (QSqlTableModel) in a
    // window. Every model and query made on it must be destroyed before the
    // Database is closed.
    QSqlDatabase connection() const;

    // Closes the file at once; cursors made from this Database stop working
    // (their operations throw). Without close(), the file is closed when the
    // Database and every Cursor made from it are gone, so a cursor may outlive
    // the Database object it came from.
    void close();
    bool isOpen() const;

private:
    friend class Transaction;
    explicit Database(std::shared_ptr<detail::Connection> c);
    std::shared_ptr<detail::Connection> m_conn;
};

class Cursor {
public:
    Cursor(Cursor &&) noexcept;
    Cursor &operator=(Cursor &&) noexcept;
    Cursor(const Cursor &) = delete;
    Cursor &operator=(const Cursor &) = delete;
    ~Cursor();

    const QString &table() const; // the table's name as stored
    const QString &path() const;  // the database file
    CursorKind kind() const;
    QStringList fieldNames() const; // in column order, as stored
    bool hasField(const QString &field) const;
    FieldKind fieldKind(const QString &field) const; // UserError if no such field
    int fieldWidth(const QString &field) const;      // text width (kLongestText when undeclared)

    // --- position ---
    // An opened cursor stands on its first record (EOF and BOF when empty).
    bool eof() const;        // past the last record (also after a seek without match)
    bool bof() const;        // before the first record
    bool hasCurrent() const; // a record is current: not at BOF or EOF, not just deleted
    int recordCount() const;
    int position() const; // 0-based index of the current record in table order; -1 if none
    qint64 rowid() const; // rowid of the current record; UserError when there is none
    void moveFirst();
    void moveLast();
    // Moving drops a pending addNew()/edit() that was not saved, as leaving a
    // record does in a recordset.
    void moveNext();     // from the last record to EOF; at EOF a UserError
    void movePrevious(); // from the first record to BOF (from EOF to the last); at BOF a UserError
    void moveTo(int index); // 0-based "record index+1"; UserError when out of range

    // --- reading (the pending record while addNew/edit is open) ---
    QVariant value(const QString &field) const; // UserError: no such field, no current record
    // By column number (fieldIndex()), for readers that take many values: the
    // name is looked up once instead of on every read.
    QVariant value(int column) const;
    int fieldIndex(const QString &field) const; // column number; -1 when no such field
    // Record `index` (0-based, table order) without moving to it; UserError
    // when out of range or deleted meanwhile.
    QVariant valueAt(int index, int column) const;
    qint64 rowidAt(int index) const; // 0 when out of range
    // The texts of field `column` of records first .. first+count-1 (cut to
    // the range the cursor holds), read as text() reads them, in one query
    // that reads that field only. A record deleted meanwhile reads as "".
    QStringList textsAt(int first, int count, int column) const;
    // The index of the first record in table order whose field `column`
    // reads (as text() reads it) exactly `text`; -1 when none. A text field
    // is searched through its index, where it has one, so the cost does not
    // grow with the table.
    int firstTextMatch(int column, const QString &text) const;
    int positionOf(qint64 rowid) const; // index in table order; -1 when the cursor has none
    // The texts of field `column` of the `count` records of the table whose
    // stored values are longest (SQLite's length(); of equal lengths the
    // later record first), read as text() reads them, in one query that
    // finds them through an index on the field's length where the table has
    // one.
    QStringList longestTexts(int column, int count) const;
    QString text(const QString &field) const;   // Null reads as ""; numbers as text
    double number(const QString &field) const;  // Null or a text that is no number read as 0
    qint64 integer(const QString &field) const; // number() rounded to the nearest whole number
    bool yesNo(const QString &field) const;     // Null reads as false

    // --- writing ---
    void addNew(); // starts a new pending record (fields Null / column default)
    void edit();   // starts editing the current record
    void setValue(const QString &field, const QVariant &value); // needs addNew()/edit()
    void update();        // saves the pending record; an added record becomes current
    void cancelUpdate();  // drops the pending record
    bool editing() const; // addNew() or edit() is pending
    // The value as setValue() would store it (converted to the field's kind,
    // text cut to its width), or the UserError setValue() would throw. For
    // writers that go through a Qt SQL model instead of a cursor.
    QVariant checkValue(const QString &field, const QVariant &value) const;
    // Deletes the current record. Afterwards no record is current: moveNext()
    // goes to the record that followed it, movePrevious() to the one before.
    void deleteCurrent();

    // --- index and seek ---
    // Chooses a named index of the table (names compared case-insensitively);
    // a missing index is a UserError naming file, table and index.
    void setIndex(const QString &index);
    QString index() const;
    QStringList indexFields() const;
    // Moves to the first record in index order whose key fields equal keys
    // (texts compared case-insensitively, numbers by value); fewer keys than
    // index fields compare a leading part of the key. With no such record
    // noMatch() is true and there is no current record.
    void seek(const QVariantList &keys);
    void seek(const QVariant &key) { seek(QVariantList{key}); }
    bool noMatch() const;

    // Ends the cursor (a pending record is dropped). Called by the destructor.
    void close();

private:
    friend class Database;
    explicit Cursor(std::unique_ptr<detail::CursorState> s);
    std::unique_ptr<detail::CursorState> m_s;
};

inline Cursor Database::openDynaset(const QString &table) const {
    return openTable(table, CursorKind::Dynaset);
}
inline Cursor Database::openTableCursor(const QString &table) const {
    return openTable(table, CursorKind::Table);
}

// Groups the writes of every cursor of one Database into a single transaction,
// for actions that write many records (loading a catalogue, importing weather):
// either all of them are stored (commit()) or none (the destructor rolls back
// when commit() was not reached, e.g. when a UserError ends the action). Inside
// it, update() and deleteCurrent() do not commit on their own. After a rollback
// the cursors of that Database may still list the records added in it; open
// the tables again before going on. One Transaction per Database at a time.
class Transaction {
public:
    explicit Transaction(const Database &db);
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    ~Transaction();
    void commit(); // UserError when the file refuses the commit (then rolled back)

private:
    std::shared_ptr<detail::Connection> m_conn;
    bool m_done = false;
};

// Opens table Defaults of db and moves to its last record, the current defaults.
// An empty table is a UserError "The table Defaults of <file> holds no record".
Cursor openLastDefaults(const Database &db);

// Why SQLite refused, for a message: its own reason without the words Qt
// adds ("Unable to fetch row"); a file held by another program says so, that
// nothing was changed and to try again.
QString sqlErrorText(const QSqlError &error);
// True when another connection holds the file (SQLite's busy or locked).
bool isInUse(const QSqlError &error);

// Runs one statement on db's connection with `binds` in order and returns it
// forward-only, before its first row. A statement SQLite refuses is the
// UserError "<failed>: <SQLite's reason>" (`failed` says what and where:
// "Reading the seasons in /x/Sorghum.mdb failed").
QSqlQuery runQuery(const Database &db, const QString &sql, const QVariantList &binds,
                   const QString &failed);

// One row of ForEachRow: its columns by position, as text or number (a Null
// reads as "" or 0, a text that is no number as 0).
class RowView {
public:
    virtual ~RowView() = default;
    virtual QString text(int column) const = 0;
    virtual double number(int column) const = 0;
};

// Runs `sql` (a statement without binds that returns rows) on db's
// connection and hands each row to `row` in order. The rows are read straight
// from SQLite where the driver hands out its handle (several times faster than
// a row-by-row query, for tables of thousands of records), else through a
// query. A statement SQLite refuses is the UserError "<failed>: <reason>".
void ForEachRow(const Database &db, const QString &sql,
                const std::function<void(const RowView &)> &row, const QString &failed);

// Throws the UserError that every failure of this layer throws.
[[noreturn]] void fail(const QString &text);

// The reference database of the current program directory (gSystemPath),
// opened for one action.
Database openReferenceDatabase();

} // namespace zarn::db
