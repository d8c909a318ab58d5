#include "data/database.h"

#include "base/messages.h"
#include "base/paths.h"

#include "data/lookup.h"

#include "base/usererror.h"

#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace zarn::db {

void fail(const QString &text) {
    throw UserError(kErrorTitle, text);
}

bool isInUse(const QSqlError &error) {
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    return ok && (code == 5 || code == 6); // SQLITE_BUSY, SQLITE_LOCKED
}

QSqlQuery runQuery(const Database &db, const QString &sql, const QVariantList &binds,
                   const QString &failed) {
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    if (q.prepare(sql)) {
        for (const QVariant &b : binds)
            q.addBindValue(b);
        if (q.exec())
            return q;
    }
    fail(failed + QStringLiteral(": ") + sqlErrorText(q.lastError()));
}

namespace {

// SQLite's own handle of a connection, for reads that go straight to SQLite;
// nullptr when the driver hands out none.
sqlite3 *sqliteHandle(const QSqlDatabase &db) {
    const QVariant handle = db.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(handle.constData());
    return nullptr;
}

class SqliteRow : public RowView {
public:
    explicit SqliteRow(sqlite3_stmt *st) : m_st(st) {}
    QString text(int column) const override {
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_st, column));
        return bytes ? QString::fromUtf8(bytes, sqlite3_column_bytes(m_st, column)) : QString();
    }
    double number(int column) const override {
        switch (sqlite3_column_type(m_st, column)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            return sqlite3_column_double(m_st, column);
        case SQLITE_NULL:
            return 0;
        default: {
            bool ok = false;
            const double d = QLocale::c().toDouble(text(column).trimmed(), &ok);
            return ok && std::isfinite(d) ? d : 0;
        }
        }
    }

private:
    sqlite3_stmt *m_st;
};

class QueryRow : public RowView {
public:
    explicit QueryRow(const QSqlQuery &q) : m_q(q) {}
    QString text(int column) const override { return m_q.value(column).toString(); }
    double number(int column) const override {
        const QVariant v = m_q.value(column);
        bool ok = false;
        const double d = v.typeId() == QMetaType::QString
                             ? QLocale::c().toDouble(v.toString().trimmed(), &ok)
                             : v.toDouble(&ok);
        return ok && std::isfinite(d) ? d : 0;
    }

private:
    const QSqlQuery &m_q;
};

} // namespace

void ForEachRow(const Database &db, const QString &sql,
                const std::function<void(const RowView &)> &row, const QString &failed) {
    if (sqlite3 *h = sqliteHandle(db.connection())) {
        sqlite3_stmt *st = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &st, nullptr) == SQLITE_OK) {
            const auto finalize = qScopeGuard([st] { sqlite3_finalize(st); });
            const SqliteRow view(st);
            int rc = SQLITE_ROW;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW)
                row(view);
            if (rc == SQLITE_DONE)
                return;
            fail(failed + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(h)));
        }
        sqlite3_finalize(st);
        // Refused: the query below names the reason as the driver words it.
    }
    QSqlQuery q = runQuery(db, sql, {}, failed);
    const QueryRow view(q);
    while (q.next())
        row(view);
    if (q.lastError().isValid())
        fail(failed + QStringLiteral(": ") + sqlErrorText(q.lastError()));
}

QString sqlErrorText(const QSqlError &error) {
    if (isInUse(error))
        return QStringLiteral("the database is in use by another program; nothing was changed. "
                              "Try again when the other program has finished with it");
    const QString reason = error.databaseText().trimmed();
    return reason.isEmpty() ? error.driverText().trimmed() : reason;
}

namespace {

QString quoted(const QString &identifier) {
    QString q = identifier;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

struct Column {
    QString name;
    FieldKind kind = FieldKind::Text;
    int width = 0;
    bool textAffinity = false; // SQLite stores every value put in as text
};

// Kind and width from a declared column type such as "TEXT(10)", "REAL",
// "INTEGER", "BOOLEAN". Same order of tests as SQLite's own affinity rules,
// with yes/no recognised first.
Column columnFromDeclaration(const QString &name, const QString &declared) {
    Column c;
    c.name = name;
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("BOOL")) || t.contains(QLatin1String("YESNO")) ||
        t == QLatin1String("BIT"))
        c.kind = FieldKind::YesNo;
    else if (t.contains(QLatin1String("INT")))
        c.kind = FieldKind::Integer;
    else if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) ||
             t.contains(QLatin1String("TEXT"))) {
        c.kind = FieldKind::Text;
        c.textAffinity = true;
    } else if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) ||
               t.contains(QLatin1String("DOUB")) || t.contains(QLatin1String("NUM")) ||
               t.contains(QLatin1String("DEC")) || t.contains(QLatin1String("CURRENCY")) ||
               t.contains(QLatin1String("MONEY")))
        c.kind = FieldKind::Number;
    else
        c.kind = FieldKind::Text;
    if (c.kind == FieldKind::Text) {
        static const QRegularExpression widthRe(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
        const auto m = widthRe.match(t);
        if (m.hasMatch())
            c.width = std::min(m.captured(1).toInt(), kLongestText);
        if (c.width <= 0)
            c.width = kLongestText;
    }
    return c;
}

// A text as a field of width `width` holds it: at most its first `width`
// characters. Texts read are cut as well, so a text stored by another program
// never reaches a window longer than its field.
// The texts shortened since TakeShortenedTexts() last emptied the list; kept
// few, as one field of a long table may be cut on every row.
std::mutex gShortenedMutex;
std::vector<ShortenedText> gShortened;
constexpr std::size_t kMostShortenedNoted = 64;

void noteShortened(const QString &field, int width, qsizetype length) {
    const std::lock_guard lock(gShortenedMutex);
    for (ShortenedText &s : gShortened)
        if (s.width == width && s.field.compare(field, Qt::CaseInsensitive) == 0) {
            s.length = std::max(s.length, int(std::min<qsizetype>(length, INT_MAX)));
            return;
        }
    if (gShortened.size() < kMostShortenedNoted)
        gShortened.push_back({field, width, int(std::min<qsizetype>(length, INT_MAX))});
}

QString cut(QString text, int width, const QString &field) {
    if (text.size() > width) {
        noteShortened(field, width, text.size());
        text.truncate(width);
    }
    return text;
}

bool isNumericType(const QVariant &v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

std::optional<double> parseNumber(const QString &text) {
    bool ok = false;
    const double d = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<bool> parseYesNo(const QString &text) {
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("yes") || t == QLatin1String("on"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("no") || t == QLatin1String("off"))
        return false;
    if (const auto d = parseNumber(t))
        return *d != 0;
    return std::nullopt;
}

QString numberText(double d) {
    return QString::number(d, 'g', 15);
}

qint64 roundedWhole(double d) {
    if (d >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (d <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return std::llround(d);
}

// A stored value as the column's kind. Values put in by other means than this
// layer may not fit their column; those are passed on as they are.
QVariant fromStored(const Column &c, const QVariant &raw) {
    if (raw.isNull() || !raw.isValid())
        return QVariant();
    switch (c.kind) {
    case FieldKind::Text:
        if (isNumericType(raw) && raw.typeId() == QMetaType::Double)
            return numberText(raw.toDouble());
        return cut(raw.toString(), c.width, c.name);
    case FieldKind::Number:
        if (isNumericType(raw))
            return raw.toDouble();
        if (const auto d = parseNumber(raw.toString()))
            return *d;
        return cut(raw.toString(), kLongestText, c.name);
    case FieldKind::Integer:
        if (raw.typeId() == QMetaType::Double)
            return roundedWhole(raw.toDouble());
        if (isNumericType(raw))
            return raw.toLongLong();
        if (const auto d = parseNumber(raw.toString()))
            return roundedWhole(*d);
        return cut(raw.toString(), kLongestText, c.name);
    case FieldKind::YesNo:
        if (raw.typeId() == QMetaType::Bool)
            return raw.toBool();
        if (isNumericType(raw))
            return raw.toDouble() != 0;
        if (const auto b = parseYesNo(raw.toString()))
            return *b;
        return cut(raw.toString(), kLongestText, c.name);
    }
    return raw;
}

} // namespace

std::vector<ShortenedText> TakeShortenedTexts() {
    const std::lock_guard lock(gShortenedMutex);
    return std::exchange(gShortened, {});
}

namespace detail {

struct Connection {
    QString path;
    QString name;
    bool open = false;
    bool inTransaction = false; // a Transaction groups the writes

    ~Connection() { close(); }

    QSqlDatabase db() const { return QSqlDatabase::database(name, false); }

    void close() {
        if (!open)
            return;
        open = false;
        inTransaction = false; // closing drops what was not committed
        {
            QSqlDatabase d = QSqlDatabase::database(name, false);
            d.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    void requireOpen() const {
        if (!open)
            fail(QStringLiteral("The database %1 is closed.").arg(path));
    }

    // The stored spelling of a table, or "" when there is none.
    QString tableName(const QString &table) const {
        requireOpen();
        QSqlQuery q(db());
        q.prepare(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
        q.addBindValue(table);
        if (!q.exec())
            fail(QStringLiteral("The tables of %1 cannot be read: %2")
                     .arg(path, sqlErrorText(q.lastError())));
        return q.next() ? q.value(0).toString() : QString();
    }

    QString requireTable(const QString &table) const {
        const QString stored = tableName(table);
        if (stored.isEmpty())
            fail(QStringLiteral("The table %1 does not exist in %2.").arg(table, path));
        return stored;
    }

    std::vector<Column> columns(const QString &table) const {
        QSqlQuery q(db());
        if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table))))
            fail(QStringLiteral("The fields of table %1 of %2 cannot be read: %3")
                     .arg(table, path, sqlErrorText(q.lastError())));
        std::vector<Column> cols;
        while (q.next())
            cols.push_back(columnFromDeclaration(q.value(1).toString(), q.value(2).toString()));
        return cols;
    }

    // Named indexes of a table: pairs of (name the program uses, name stored).
    // SQLite keeps tables and indexes in one name space, so an index named
    // like its table is stored as "<table>.<index>"; the program knows it by
    // the part after the dot. Indexes SQLite makes by itself are left out.
    QList<QPair<QString, QString>> indexes(const QString &table) const {
        QSqlQuery q(db());
        q.prepare(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? "
                           "AND name NOT LIKE 'sqlite_autoindex_%' ORDER BY name"));
        q.addBindValue(table);
        if (!q.exec())
            fail(QStringLiteral("The indexes of table %1 of %2 cannot be read: %3")
                     .arg(table, path, sqlErrorText(q.lastError())));
        QList<QPair<QString, QString>> names;
        const QString prefix = table + QLatin1Char('.');
        while (q.next()) {
            const QString stored = q.value(0).toString();
            if (stored.startsWith(kLookupIndexPrefix))
                continue; // serves the lookups; not one of the table's named indexes
            const QString shown =
                stored.startsWith(prefix, Qt::CaseInsensitive) ? stored.mid(prefix.size()) : stored;
            names.append({shown, stored});
        }
        return names;
    }
};

struct Pending {
    bool adding = false;
    QHash<int, QVariant> values; // column number -> value as stored
};

// The rowids of a table in table (rowid) order, as a cursor holds them. A
// large table is not read whole to show one record: the list knows its length
// (one count through the table's narrowest index), reads the rowids at its two
// ends a block at a time as moves reach them (first, next, last, previous;
// each end's blocks start small and double, so that opening a window, which
// shows the first record, reads few rowids),
// and keeps one block in the middle for a move to a far position or a rowid
// asked for there (found by counting the rowids before it). Putting a rowid
// in between the two ends reads the whole list once, as every cursor did.
class RowidList {
public:
    static constexpr int kBlock = 1024;
    // The first block read at either end.
    static constexpr int kFirstBlock = 64;

    // Reads the length and the first and last block of `table`; `all` reads
    // every rowid and hands them to setAll().
    void open(const Connection *conn, const QString &table, std::function<void()> all) {
        m_conn = conn;
        m_table = table;
        m_loadAll = std::move(all);
        m_complete = false;
        m_head.clear();
        m_tail.clear();
        m_mid.clear();
        m_all.clear();
        QSqlQuery q(conn->db());
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT count(*) FROM %1").arg(quoted(table))) || !q.next()) {
            loadAll(); // names the cause
            return;
        }
        m_total = q.value(0).toLongLong();
        extendHead();
        if (!m_complete)
            extendTail();
    }

    // Every rowid, read at once, in table order.
    void setAll(std::vector<qint64> read) {
        m_all = std::move(read);
        m_head.clear();
        m_tail.clear();
        m_mid.clear();
        m_complete = true;
    }

    int size() const { return int(m_complete ? m_all.size() : size_t(m_total)); }
    bool empty() const { return size() == 0; }
    qint64 back() const { return (*this)[size_t(size() - 1)]; }

    // The rowid at index i (0 <= i < size()).
    qint64 operator[](size_t i) const { return const_cast<RowidList *>(this)->at(qint64(i)); }

    // The index of rowid `id`, or of the first rowid above it (size() when
    // none), and whether `id` itself is there.
    std::pair<int, bool> lowerBound(qint64 id) {
        if (!m_complete) {
            if (!m_head.empty() && id <= m_head.back()) {
                const auto it = std::lower_bound(m_head.begin(), m_head.end(), id);
                return {int(it - m_head.begin()), *it == id};
            }
            // The tail runs from the last rowid down.
            if (!m_tail.empty() && id >= m_tail.back()) {
                const auto it = std::lower_bound(m_tail.begin(), m_tail.end(), id,
                                                 [](qint64 a, qint64 b) { return a > b; });
                const int above = int(it - m_tail.begin());
                const bool found = it != m_tail.end() && *it == id;
                return {int(m_total) - above - (found ? 1 : 0), found};
            }
            if (m_mid.empty() || id < m_mid.front() || id > m_mid.back())
                midAt(id);
            if (!m_complete) {
                const auto it = std::lower_bound(m_mid.begin(), m_mid.end(), id);
                return {int(m_midStart + (it - m_mid.begin())), it != m_mid.end() && *it == id};
            }
        }
        const auto it = std::lower_bound(m_all.begin(), m_all.end(), id);
        return {int(it - m_all.begin()), it != m_all.end() && *it == id};
    }

    // The index of `id`, put in at its place in rowid order when the list
    // does not hold it (a record this cursor added).
    int place(qint64 id) {
        if (!m_complete) {
            const auto [at, found] = lowerBound(id);
            if (found)
                return at;
            if (!m_complete && at == m_total && !m_tail.empty() && id > m_tail.front()) {
                m_tail.insert(m_tail.begin(), id);
                return int(m_total++);
            }
            loadAll();
        }
        auto it = std::lower_bound(m_all.begin(), m_all.end(), id);
        if (it == m_all.end() || *it != id)
            it = m_all.insert(it, id);
        return int(it - m_all.begin());
    }

    // Takes out rowid `id`, which stands at index `at` (its record was just
    // deleted, so a fresh read of the table no longer has it).
    void erase(int at, qint64 id) {
        if (!m_complete) {
            const qint64 fromEnd = m_total - 1 - at;
            if (at < int(m_head.size()) && m_head[size_t(at)] == id) {
                m_head.erase(m_head.begin() + at);
                m_mid.clear(); // its positions would move
                --m_total;
                return;
            }
            if (fromEnd < qint64(m_tail.size()) && m_tail[size_t(fromEnd)] == id) {
                m_tail.erase(m_tail.begin() + fromEnd);
                --m_total;
                return;
            }
            if (at >= m_midStart && at < m_midStart + qint64(m_mid.size()) &&
                m_mid[size_t(at - m_midStart)] == id) {
                m_mid.erase(m_mid.begin() + (at - m_midStart));
                --m_total;
                return;
            }
            loadAll();
        }
        if (at < int(m_all.size()) && m_all[size_t(at)] == id) {
            m_all.erase(m_all.begin() + at);
            return;
        }
        const auto it = std::lower_bound(m_all.begin(), m_all.end(), id);
        if (it != m_all.end() && *it == id)
            m_all.erase(it);
    }

private:
    // How far past a read block a move may land and still read on from there.
    static constexpr qint64 kReach = 4 * kBlock;

    void loadAll() {
        if (!m_complete)
            m_loadAll();
    }

    qint64 at(qint64 i) {
        if (m_complete)
            return m_all[size_t(i)];
        const qint64 fromEnd = m_total - 1 - i;
        // Near a read end: read on from there.
        while (!m_complete && i >= qint64(m_head.size()) && i < qint64(m_head.size()) + kReach &&
               fromEnd >= qint64(m_tail.size()))
            extendHead();
        while (!m_complete && i >= qint64(m_head.size()) &&
               fromEnd < qint64(m_tail.size()) + kReach && fromEnd >= qint64(m_tail.size()))
            extendTail();
        if (m_complete)
            return m_all[size_t(i)];
        if (i < qint64(m_head.size()))
            return m_head[size_t(i)];
        if (fromEnd < qint64(m_tail.size()))
            return m_tail[size_t(fromEnd)];
        // In the middle: the block there, read on from its ends or read anew.
        const qint64 midEnd = m_midStart + qint64(m_mid.size());
        if (!m_mid.empty() && i >= midEnd && i < midEnd + kReach) {
            while (i >= m_midStart + qint64(m_mid.size()))
                if (!extendMid(true))
                    break;
        } else if (!m_mid.empty() && i < m_midStart && i >= m_midStart - kReach) {
            while (i < m_midStart)
                if (!extendMid(false))
                    break;
        } else if (m_mid.empty() || i < m_midStart || i >= midEnd) {
            midFrom(i);
        }
        if (!m_complete && i >= m_midStart && i < m_midStart + qint64(m_mid.size()))
            return m_mid[size_t(i - m_midStart)];
        loadAll(); // the table changed under the cursor
        return m_all[size_t(i)];
    }

    QSqlQuery run(const QString &sql, const QVariantList &values) {
        QSqlQuery q(m_conn->db());
        q.setForwardOnly(true);
        q.prepare(sql.arg(quoted(m_table)));
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec())
            loadAll(); // names the cause
        return q;
    }
    // The rowids `sql` (the table put in for %1) gives with `values` bound,
    // read straight from SQLite where the driver hands out its handle: a
    // query row by row would spend more on each rowid than SQLite spends
    // finding it. When the statement fails, the whole list is read instead
    // (which names the cause) and nothing is returned.
    std::vector<qint64> rowids(const QString &sql, std::initializer_list<qint64> values) {
        std::vector<qint64> read;
        sqlite3 *h = sqliteHandle(m_conn->db());
        if (!h) {
            QVariantList binds;
            for (const qint64 v : values)
                binds << v;
            QSqlQuery q = run(sql, binds);
            while (q.isActive() && q.next())
                read.push_back(q.value(0).toLongLong());
            return read;
        }
        const QByteArray text = sql.arg(quoted(m_table)).toUtf8();
        sqlite3_stmt *st = nullptr;
        int rc = sqlite3_prepare_v2(h, text.constData(), int(text.size()), &st, nullptr);
        if (rc == SQLITE_OK) {
            int column = 0;
            for (const qint64 v : values)
                sqlite3_bind_int64(st, ++column, v);
            while ((rc = sqlite3_step(st)) == SQLITE_ROW)
                read.push_back(sqlite3_column_int64(st, 0));
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) {
            read.clear();
            loadAll();
        }
        return read;
    }
    // The rowids between the head and the tail.
    qint64 low() const {
        return m_head.empty() ? std::numeric_limits<qint64>::min() : m_head.back();
    }
    qint64 high() const {
        return m_tail.empty() ? std::numeric_limits<qint64>::max() : m_tail.back();
    }

    // The size of the next block at an end that holds `held` rowids: as many
    // again, from kFirstBlock up to kBlock.
    static int nextBlock(size_t held) { return int(std::clamp<size_t>(held, kFirstBlock, kBlock)); }
    // The next block after the head (up to the tail).
    void extendHead() {
        const int asked = nextBlock(m_head.size());
        const std::vector<qint64> read =
            rowids(QStringLiteral("SELECT rowid FROM %1 WHERE rowid > ? AND rowid < ? "
                                  "ORDER BY rowid LIMIT ?"),
                   {low(), high(), asked});
        if (m_complete)
            return;
        m_head.insert(m_head.end(), read.begin(), read.end());
        joinIfMet(int(read.size()), asked);
    }
    // The next block before the tail (down to the head).
    void extendTail() {
        const int asked = nextBlock(m_tail.size());
        const std::vector<qint64> read =
            rowids(QStringLiteral("SELECT rowid FROM %1 WHERE rowid < ? AND rowid > ? "
                                  "ORDER BY rowid DESC LIMIT ?"),
                   {high(), low(), asked});
        if (m_complete)
            return;
        m_tail.insert(m_tail.end(), read.begin(), read.end());
        joinIfMet(int(read.size()), asked);
    }
    // A short block: the ends have met, so every rowid is known.
    void joinIfMet(int read, int asked) {
        if (m_complete || (read == asked && qint64(m_head.size() + m_tail.size()) < m_total))
            return;
        std::vector<qint64> all = std::move(m_head);
        all.insert(all.end(), m_tail.rbegin(), m_tail.rend());
        setAll(std::move(all));
    }
    // The middle block from index i on, found by skipping the rowids before it.
    void midFrom(qint64 i) {
        std::vector<qint64> read =
            rowids(QStringLiteral("SELECT rowid FROM %1 WHERE rowid > ? AND rowid < ? "
                                  "ORDER BY rowid LIMIT ? OFFSET ?"),
                   {low(), high(), kBlock, i - qint64(m_head.size())});
        if (m_complete)
            return;
        m_mid = std::move(read);
        m_midStart = i;
    }
    // The middle block from rowid `id` (or the first above it) on, its index
    // found by counting the rowids before it.
    void midAt(qint64 id) {
        QSqlQuery count = run(
            QStringLiteral("SELECT count(*) FROM %1 WHERE rowid > ? AND rowid < ?"), {low(), id});
        if (m_complete || !count.next()) {
            loadAll();
            return;
        }
        const qint64 before = count.value(0).toLongLong();
        std::vector<qint64> read =
            rowids(QStringLiteral("SELECT rowid FROM %1 WHERE rowid >= ? AND rowid < ? "
                                  "ORDER BY rowid LIMIT ?"),
                   {id, high(), kBlock});
        if (m_complete)
            return;
        m_mid = std::move(read);
        m_midStart = qint64(m_head.size()) + before;
        if (m_mid.empty()) // nothing between id and the tail: stands right before it
            m_midStart = m_total - qint64(m_tail.size());
    }
    // One more block after (or before) the middle one; false when none.
    bool extendMid(bool after) {
        const std::vector<qint64> read =
            after ? rowids(QStringLiteral("SELECT rowid FROM %1 WHERE rowid > ? AND rowid < ? "
                                          "ORDER BY rowid LIMIT ?"),
                           {m_mid.back(), high(), kBlock})
                  : rowids(QStringLiteral("SELECT rowid FROM %1 WHERE rowid < ? AND rowid > ? "
                                          "ORDER BY rowid DESC LIMIT ?"),
                           {m_mid.front(), low(), kBlock});
        if (m_complete)
            return false;
        if (read.empty())
            return false;
        if (after) {
            m_mid.insert(m_mid.end(), read.begin(), read.end());
        } else {
            m_mid.insert(m_mid.begin(), read.rbegin(), read.rend());
            m_midStart -= qint64(read.size());
        }
        return true;
    }

    const Connection *m_conn = nullptr;
    QString m_table;
    std::function<void()> m_loadAll;
    bool m_complete = true;
    qint64 m_total = 0;
    std::vector<qint64> m_head; // the first rowids, ascending
    std::vector<qint64> m_tail; // the last rowids, from the last one down
    std::vector<qint64> m_mid;  // a block of rowids in between, ascending
    qint64 m_midStart = 0;      // the index of m_mid's first rowid
    std::vector<qint64> m_all;  // every rowid, once complete
};

struct CursorState {
    std::shared_ptr<Connection> conn;
    QString table;
    CursorKind kind = CursorKind::Dynaset;
    std::vector<Column> cols;
    // Field names folded once when the cursor opens: a lookup by name hashes the
    // asked name case-insensitively without making a lower-case copy of it.
    std::vector<size_t> colHash; // foldedHash() of each column's name

    RowidList ids; // rowids in table order
    QHash<qint64, QVariantList> cache;
    int pos = 0; // -1 BOF, ids.size() EOF
    bool afterDelete = false;
    bool noMatch = false;
    std::optional<Pending> pending;

    QString indexName;
    std::vector<int> indexCols;
    bool closed = false;

    static constexpr int kBlock = 256;
    static constexpr int kPeekBlock = 16;
    static constexpr int kCachedRows = 16 * kBlock;

    int count() const { return int(ids.size()); }
    bool hasCurrent() const { return !afterDelete && pos >= 0 && pos < count(); }

    void requireUsable() const {
        if (closed)
            fail(QStringLiteral("The table %1 of %2 is closed.").arg(table, conn->path));
        conn->requireOpen();
    }

    static size_t foldedHash(QStringView name) {
        size_t h = 1469598103934665603ull;
        for (const QChar ch : name)
            h = (h ^ ch.toLower().unicode()) * 1099511628211ull;
        return h;
    }

    static bool sameFolded(QStringView a, QStringView b) {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (a[i] != b[i] && a[i].toLower() != b[i].toLower())
                return false;
        return true;
    }

    void foldNames() {
        colHash.clear();
        colHash.reserve(cols.size());
        for (const Column &c : cols)
            colHash.push_back(foldedHash(c.name));
    }

    // Column number of a field, or -1.
    int findColumn(QStringView field) const {
        const size_t h = foldedHash(field);
        for (size_t c = 0; c < colHash.size(); ++c)
            if (colHash[c] == h && sameFolded(cols[c].name, field))
                return int(c);
        return -1;
    }

    int column(const QString &field) const {
        const int c = findColumn(field);
        if (c < 0)
            fail(QStringLiteral("The field %1 does not exist in table %2 of %3.")
                     .arg(field, table, conn->path));
        return c;
    }

    void requireColumn(int c) const {
        if (c < 0 || c >= int(cols.size()))
            fail(QStringLiteral("The table %1 of %2 has no field number %3.")
                     .arg(table, conn->path)
                     .arg(c + 1));
    }

    void requireCurrent(const QString &field = QString()) const {
        if (hasCurrent())
            return;
        if (field.isEmpty())
            fail(QStringLiteral("There is no current record in table %1 of %2.")
                     .arg(table, conn->path));
        fail(QStringLiteral(
                 "There is no current record in table %1 of %2 to read the field %3 from.")
                 .arg(table, conn->path, field));
    }

    void loadIds() {
        // The rowid list is the one read that grows with the table: read it
        // straight from SQLite where the driver hands out its handle, which
        // is several times faster than a row-by-row query. Unordered, SQLite
        // reads the rowids from the table's narrowest index instead of every
        // record; sorted here, they are the table order.
        if (sqlite3 *h = sqliteHandle(conn->db())) {
            sqlite3_stmt *st = nullptr;
            const QByteArray sql =
                QStringLiteral("SELECT rowid FROM %1").arg(quoted(table)).toUtf8();
            if (sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &st, nullptr) ==
                SQLITE_OK) {
                std::vector<qint64> read;
                int rc = SQLITE_ROW;
                while ((rc = sqlite3_step(st)) == SQLITE_ROW)
                    read.push_back(sqlite3_column_int64(st, 0));
                sqlite3_finalize(st);
                if (rc == SQLITE_DONE) {
                    if (!std::is_sorted(read.begin(), read.end()))
                        std::sort(read.begin(), read.end());
                    ids.setAll(std::move(read));
                    return;
                }
            } else {
                sqlite3_finalize(st);
            }
            // Any failure: the query below reads again and names the cause.
        }
        QSqlQuery q(conn->db());
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid").arg(quoted(table))))
            fail(QStringLiteral("The table %1 of %2 cannot be read: %3")
                     .arg(table, conn->path, sqlErrorText(q.lastError())));
        std::vector<qint64> read;
        while (q.next())
            read.push_back(q.value(0).toLongLong());
        ids.setAll(std::move(read));
    }

    // Fetches the rows of the block around index i into the cache.
    void fetchBlock(int i, int block = kBlock) {
        const int first = (i / block) * block;
        const int last = std::min(count() - 1, first + block - 1);
        QSqlQuery q(conn->db());
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid BETWEEN ? AND ?")
                      .arg(quoted(table)));
        q.addBindValue(ids[size_t(first)]);
        q.addBindValue(ids[size_t(last)]);
        if (!q.exec())
            fail(QStringLiteral("The table %1 of %2 cannot be read: %3")
                     .arg(table, conn->path, sqlErrorText(q.lastError())));
        while (q.next()) {
            QVariantList row;
            row.reserve(int(cols.size()));
            for (int c = 0; c < int(cols.size()); ++c)
                row << q.value(c + 1);
            cache.insert(q.value(0).toLongLong(), row);
        }
    }

    void fetchOne(qint64 rowid) {
        QSqlQuery q(conn->db());
        q.prepare(QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(quoted(table)));
        q.addBindValue(rowid);
        if (!q.exec())
            fail(QStringLiteral("The table %1 of %2 cannot be read: %3")
                     .arg(table, conn->path, sqlErrorText(q.lastError())));
        if (!q.next()) {
            cache.remove(rowid);
            return;
        }
        QVariantList row;
        for (int c = 0; c < int(cols.size()); ++c)
            row << q.value(c);
        cache.insert(rowid, row);
    }

    // The stored values of record i (0-based, table order), fetched with its
    // block when not cached. The cache keeps a bounded number of blocks, so a
    // walk through a large table does not keep every row it passed.
    // A walk reads whole blocks; a view that shows one record at a time reads
    // small ones (kPeekBlock), so a move to a far record reads little.
    const QVariantList &rowAt(int i, int block = kBlock) {
        const qint64 id = ids[size_t(i)];
        auto it = cache.constFind(id);
        if (it == cache.constEnd()) {
            if (cache.size() >= kCachedRows)
                cache.clear();
            fetchBlock(i, block);
            it = cache.constFind(id);
        }
        if (it == cache.constEnd()) // deleted by someone else since the cursor was opened
            fail(QStringLiteral("The current record of table %1 of %2 was deleted.")
                     .arg(table, conn->path));
        return it.value();
    }

    const QVariantList &currentRow() { return rowAt(pos); }

    void leaveRecord() {
        pending.reset();
        afterDelete = false;
        noMatch = false;
    }

    QString valueText(const QVariant &v) const {
        return v.typeId() == QMetaType::Double ? numberText(v.toDouble()) : v.toString();
    }

    // A value converted for storing in column c, or a UserError when the column
    // refuses it.
    QVariant toStored(int c, const QVariant &v) const {
        const Column &col = cols[size_t(c)];
        if (!v.isValid() || v.isNull())
            return QVariant();
        auto refuse = [&](const QString &what) {
            fail(QStringLiteral("The field %1 of table %2 in %3 takes %4; \"%5\" is not accepted.")
                     .arg(col.name, table, conn->path, what, valueText(v)));
        };
        const bool isText = v.typeId() == QMetaType::QString ||
                            v.typeId() == QMetaType::QByteArray || v.typeId() == QMetaType::QChar;
        switch (col.kind) {
        case FieldKind::Text: {
            QString t;
            if (v.typeId() == QMetaType::Bool)
                t = v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
            else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
                t = numberText(v.toDouble());
            else
                t = v.toString();
            // A text longer than its field is refused, never cut without a word.
            if (col.width > 0 && t.size() > col.width)
                fail(QStringLiteral("The field %1 of table %2 in %3 takes at most %4 characters; "
                                    "the text \"%5\" has %6, so nothing was stored. Shorten it "
                                    "to %4 characters.")
                         .arg(col.name, table, conn->path)
                         .arg(col.width)
                         .arg(printable(t.size() > 40 ? t.left(40) + QStringLiteral("...") : t))
                         .arg(t.size()));
            return t;
        }
        case FieldKind::Number:
        case FieldKind::Integer: {
            double d = 0;
            if (v.typeId() == QMetaType::Bool) {
                d = v.toBool() ? -1 : 0;
            } else if (isNumericType(v)) {
                if (col.kind == FieldKind::Integer && v.typeId() != QMetaType::Double &&
                    v.typeId() != QMetaType::Float)
                    return v.toLongLong();
                d = v.toDouble();
                if (!std::isfinite(d))
                    refuse(QStringLiteral("a number"));
            } else if (isText) {
                const QString t = v.toString();
                if (t.trimmed().isEmpty())
                    return QVariant();
                const auto parsed = parseNumber(t);
                if (!parsed)
                    refuse(QStringLiteral("a number"));
                d = *parsed;
            } else {
                refuse(QStringLiteral("a number"));
            }
            if (col.kind == FieldKind::Integer)
                return roundedWhole(d);
            return d;
        }
        case FieldKind::YesNo: {
            if (v.typeId() == QMetaType::Bool)
                return v.toBool() ? 1 : 0;
            if (isNumericType(v))
                return v.toDouble() != 0 ? 1 : 0;
            if (isText) {
                if (v.toString().trimmed().isEmpty())
                    return QVariant();
                if (const auto b = parseYesNo(v.toString()))
                    return *b ? 1 : 0;
            }
            refuse(QStringLiteral("yes or no"));
        }
        }
        return v;
    }

    // Runs q in a transaction of its own; returns the rowid of an inserted row
    // (read before the statement is finished, while the driver still has it).
    qint64 runInTransaction(QSqlQuery &q, const QString &what, bool needsRow = false) {
        QSqlDatabase d = conn->db();
        if (conn->inTransaction) { // one statement is atomic; the Transaction decides on the rest
            if (!q.exec())
                fail(QStringLiteral("%1 in table %2 of %3 failed: %4")
                         .arg(what, table, conn->path, sqlErrorText(q.lastError())));
            const qint64 inserted = q.lastInsertId().toLongLong();
            const int affected = q.numRowsAffected();
            q.finish();
            if (needsRow && affected == 0)
                fail(QStringLiteral("%1 in table %2 of %3 failed: the record no longer exists.")
                         .arg(what, table, conn->path));
            return inserted;
        }
        if (!d.transaction())
            fail(QStringLiteral("%1 in table %2 of %3 cannot start: %4")
                     .arg(what, table, conn->path, sqlErrorText(d.lastError())));
        if (!q.exec()) {
            const QString err = sqlErrorText(q.lastError());
            q.finish();
            d.rollback();
            fail(QStringLiteral("%1 in table %2 of %3 failed: %4")
                     .arg(what, table, conn->path, err));
        }
        const qint64 inserted = q.lastInsertId().toLongLong();
        const int affected = q.numRowsAffected();
        q.finish();
        if (needsRow && affected == 0) {
            d.rollback();
            fail(QStringLiteral("%1 in table %2 of %3 failed: the record no longer exists.")
                     .arg(what, table, conn->path));
        }
        if (!d.commit()) {
            const QString err = sqlErrorText(d.lastError());
            d.rollback();
            fail(QStringLiteral("%1 in table %2 of %3 failed: %4")
                     .arg(what, table, conn->path, err));
        }
        return inserted;
    }

    // Index of rowid in ids; inserted in rowid order when the cursor has not seen it.
    int indexOfId(qint64 id) { return ids.place(id); }
};

} // namespace detail

// ---------------------------------------------------------------- Database

Database::Database(std::shared_ptr<detail::Connection> c) : m_conn(std::move(c)) {}
Database::Database(Database &&) noexcept = default;
Database &Database::operator=(Database &&) noexcept = default;
Database::~Database() = default;

Database Database::open(const QString &path) {
    const QFileInfo fi(path);
    if (!fi.exists())
        fail(QStringLiteral("The database file %1 does not exist.").arg(path));
    if (fi.isDir())
        fail(QStringLiteral("The database file %1 is a directory, not a database.").arg(path));
    if (!fi.isFile())
        fail(QStringLiteral("The database file %1 is not a regular file.").arg(path));
    if (fi.size() == 0)
        fail(QStringLiteral("The database file %1 is empty: it holds no tables.").arg(path));

    static quint64 serial = 0;
    auto conn = std::make_shared<detail::Connection>();
    conn->path = path;
    conn->name = QStringLiteral("zarn-db-%1").arg(++serial);
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn->name);
        conn->open = true; // from here the connection is removed again on failure
        if (!d.isValid())
            fail(QStringLiteral(
                     "The database file %1 cannot be opened: the SQLite driver is missing.")
                     .arg(path));
        // mode=rw: open an existing file for reading and writing, never create one.
        d.setDatabaseName(QUrl::fromLocalFile(fi.absoluteFilePath()).toString(QUrl::FullyEncoded) +
                          QStringLiteral("?mode=rw"));
        d.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
        if (!d.open())
            fail(QStringLiteral("The database file %1 cannot be opened: %2")
                     .arg(path, sqlErrorText(d.lastError())));
        QSqlQuery q(d);
        if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
            if (isInUse(q.lastError()))
                fail(QStringLiteral("The database %1 is in use by another program; nothing was "
                                    "changed. Try again when the other program has finished "
                                    "with it.")
                         .arg(path));
            fail(QStringLiteral("The file %1 is not a database that can be read: %2")
                     .arg(path, sqlErrorText(q.lastError())));
        }
    }
    Database db(std::move(conn));
    ensureLookupIndexes(db);
    return db;
}

const QString &Database::path() const {
    return m_conn->path;
}

bool Database::isOpen() const {
    return m_conn && m_conn->open;
}

void Database::close() {
    if (m_conn)
        m_conn->close();
}

QSqlDatabase Database::connection() const {
    m_conn->requireOpen();
    return m_conn->db();
}

bool Database::hasTable(const QString &table) const {
    return !m_conn->tableName(table).isEmpty();
}

QString Database::storedTableName(const QString &table) const {
    return m_conn->tableName(table);
}

QStringList Database::tableNames() const {
    m_conn->requireOpen();
    QSqlQuery q(m_conn->db());
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                               "LIKE 'sqlite_%' ORDER BY rowid")))
        fail(QStringLiteral("The tables of %1 cannot be read: %2")
                 .arg(m_conn->path, sqlErrorText(q.lastError())));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QStringList Database::fieldNames(const QString &table) const {
    QStringList names;
    for (const auto &c : m_conn->columns(m_conn->requireTable(table)))
        names << c.name;
    return names;
}

QStringList Database::indexNames(const QString &table) const {
    QStringList names;
    for (const auto &n : m_conn->indexes(m_conn->requireTable(table)))
        names << n.first;
    return names;
}

Cursor Database::openTable(const QString &table, CursorKind kind) const {
    auto s = std::make_unique<detail::CursorState>();
    s->conn = m_conn;
    s->table = m_conn->requireTable(table);
    s->kind = kind;
    s->cols = m_conn->columns(s->table);
    s->foldNames();
    detail::CursorState *state = s.get();
    s->ids.open(m_conn.get(), s->table, [state] { state->loadIds(); });
    s->pos = 0;
    return Cursor(std::move(s));
}

// ---------------------------------------------------------------- Cursor

Cursor::Cursor(std::unique_ptr<detail::CursorState> s) : m_s(std::move(s)) {}
Cursor::Cursor(Cursor &&) noexcept = default;
Cursor &Cursor::operator=(Cursor &&) noexcept = default;
Cursor::~Cursor() = default;

void Cursor::close() {
    if (!m_s)
        return;
    m_s->pending.reset();
    m_s->cache.clear();
    m_s->closed = true;
}

const QString &Cursor::table() const {
    return m_s->table;
}
const QString &Cursor::path() const {
    return m_s->conn->path;
}
CursorKind Cursor::kind() const {
    return m_s->kind;
}

QStringList Cursor::fieldNames() const {
    QStringList names;
    for (const auto &c : m_s->cols)
        names << c.name;
    return names;
}

bool Cursor::hasField(const QString &field) const {
    return m_s->findColumn(field) >= 0;
}
FieldKind Cursor::fieldKind(const QString &field) const {
    return m_s->cols[size_t(m_s->column(field))].kind;
}
int Cursor::fieldWidth(const QString &field) const {
    return m_s->cols[size_t(m_s->column(field))].width;
}

bool Cursor::eof() const {
    return m_s->count() == 0 || m_s->pos >= m_s->count();
}
bool Cursor::bof() const {
    return m_s->count() == 0 || m_s->pos < 0;
}
bool Cursor::hasCurrent() const {
    return m_s->hasCurrent();
}
int Cursor::recordCount() const {
    return m_s->count();
}
int Cursor::position() const {
    return m_s->hasCurrent() ? m_s->pos : -1;
}

qint64 Cursor::rowid() const {
    m_s->requireUsable();
    m_s->requireCurrent();
    return m_s->ids[size_t(m_s->pos)];
}

void Cursor::moveFirst() {
    m_s->requireUsable();
    m_s->leaveRecord();
    m_s->pos = 0;
}

void Cursor::moveLast() {
    m_s->requireUsable();
    m_s->leaveRecord();
    m_s->pos = m_s->count() == 0 ? 0 : m_s->count() - 1;
}

void Cursor::moveNext() {
    m_s->requireUsable();
    if (m_s->afterDelete) { // the record after the deleted one already stands at pos
        m_s->leaveRecord();
        return;
    }
    if (eof())
        fail(QStringLiteral("There is no record after the last one in table %1 of %2.")
                 .arg(m_s->table, path()));
    m_s->leaveRecord();
    ++m_s->pos;
}

void Cursor::movePrevious() {
    m_s->requireUsable();
    if (m_s->afterDelete) {
        m_s->leaveRecord();
        m_s->pos = std::max(-1, m_s->pos - 1);
        return;
    }
    if (bof())
        fail(QStringLiteral("There is no record before the first one in table %1 of %2.")
                 .arg(m_s->table, path()));
    m_s->leaveRecord();
    m_s->pos = std::min(m_s->pos, m_s->count()) - 1;
}

void Cursor::moveTo(int index) {
    m_s->requireUsable();
    if (index < 0 || index >= m_s->count())
        fail(QStringLiteral("The table %1 of %2 has no record %3; it holds %4 records.")
                 .arg(m_s->table, path())
                 .arg(index + 1)
                 .arg(m_s->count()));
    m_s->leaveRecord();
    m_s->pos = index;
}

int Cursor::fieldIndex(const QString &field) const {
    return m_s->findColumn(field);
}

int Cursor::positionOf(qint64 rowid) const {
    const auto [at, found] = m_s->ids.lowerBound(rowid);
    return found ? at : -1;
}

QVariant Cursor::valueAt(int index, int column) const {
    m_s->requireUsable();
    m_s->requireColumn(column);
    if (index < 0 || index >= m_s->count())
        fail(QStringLiteral("The table %1 of %2 has no record %3; it holds %4 records.")
                 .arg(m_s->table, path())
                 .arg(index + 1)
                 .arg(m_s->count()));
    return fromStored(m_s->cols[size_t(column)],
                      m_s->rowAt(index, detail::CursorState::kPeekBlock)[column]);
}

qint64 Cursor::rowidAt(int index) const {
    return index >= 0 && index < m_s->count() ? m_s->ids[size_t(index)] : 0;
}

QVariant Cursor::value(const QString &field) const {
    m_s->requireUsable();
    return value(m_s->column(field));
}

QVariant Cursor::value(int c) const {
    m_s->requireUsable();
    m_s->requireColumn(c);
    const auto &col = m_s->cols[size_t(c)];
    if (m_s->pending) {
        const auto it = m_s->pending->values.constFind(c);
        if (it != m_s->pending->values.constEnd())
            return fromStored(col, it.value());
        if (m_s->pending->adding)
            return QVariant();
    }
    m_s->requireCurrent(col.name);
    return fromStored(col, m_s->currentRow()[c]);
}

QString Cursor::text(const QString &field) const {
    return valueText(value(field));
}

QStringList Cursor::textsAt(int first, int count, int column) const {
    m_s->requireUsable();
    m_s->requireColumn(column);
    const int begin = std::max(0, first);
    const int end = int(std::min<qint64>(m_s->count(), qint64(first) + std::max(0, count)));
    QStringList texts;
    if (begin >= end)
        return texts;
    const Column &col = m_s->cols[size_t(column)];
    QSqlQuery q(m_s->conn->db());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid BETWEEN ? AND ? ORDER BY rowid")
                  .arg(quoted(col.name), quoted(m_s->table)));
    q.addBindValue(m_s->ids[size_t(begin)]);
    q.addBindValue(m_s->ids[size_t(end - 1)]);
    if (!q.exec())
        fail(QStringLiteral("The table %1 of %2 cannot be read: %3")
                 .arg(m_s->table, path(), sqlErrorText(q.lastError())));
    texts.reserve(end - begin);
    // Both in rowid order: rows added by others in between are passed over,
    // records deleted meanwhile read as "".
    bool more = q.next();
    for (int i = begin; i < end; ++i) {
        const qint64 id = m_s->ids[size_t(i)];
        while (more && q.value(0).toLongLong() < id)
            more = q.next();
        if (more && q.value(0).toLongLong() == id)
            texts << valueText(fromStored(col, q.value(1)));
        else
            texts << QString();
    }
    return texts;
}

QStringList Cursor::longestTexts(int column, int count) const {
    m_s->requireUsable();
    m_s->requireColumn(column);
    const Column &col = m_s->cols[size_t(column)];
    QSqlQuery q(m_s->conn->db());
    q.setForwardOnly(true);
    // The index on length(field) holds (length, rowid): read backwards, it
    // gives this order without sorting.
    q.prepare(QStringLiteral("SELECT %1 FROM %2 ORDER BY length(%1) DESC, rowid DESC LIMIT ?")
                  .arg(quoted(col.name), quoted(m_s->table)));
    q.addBindValue(std::max(0, count));
    if (!q.exec())
        fail(QStringLiteral("The table %1 of %2 cannot be read: %3")
                 .arg(m_s->table, path(), sqlErrorText(q.lastError())));
    QStringList texts;
    while (q.next())
        texts << valueText(fromStored(col, q.value(0)));
    return texts;
}

int Cursor::firstTextMatch(int column, const QString &text) const {
    m_s->requireUsable();
    m_s->requireColumn(column);
    const Column &col = m_s->cols[size_t(column)];
    // In a text column every value is stored as text, so a record that reads
    // `text` (shorter than the field, thus not cut) stores exactly `text`:
    // SQLite finds it through the field's index. Each record found is checked
    // as read, and the first one the cursor holds is the answer.
    if (col.textAffinity && !text.isEmpty() && text.size() < col.width) {
        QSqlQuery q(m_s->conn->db());
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT rowid FROM %1 WHERE %2 = ? ORDER BY rowid")
                      .arg(quoted(m_s->table), quoted(col.name)));
        q.addBindValue(text);
        if (!q.exec())
            fail(QStringLiteral("The table %1 of %2 cannot be read: %3")
                     .arg(m_s->table, path(), sqlErrorText(q.lastError())));
        while (q.next()) {
            const int i = positionOf(q.value(0).toLongLong());
            if (i >= 0 && textsAt(i, 1, column).value(0) == text)
                return i;
        }
        return -1;
    }
    constexpr int kStep = detail::CursorState::kBlock;
    for (int i = 0; i < m_s->count(); i += kStep) {
        const int found = int(textsAt(i, kStep, column).indexOf(text));
        if (found >= 0)
            return i + found;
    }
    return -1;
}

double Cursor::number(const QString &field) const {
    return valueNumber(value(field));
}

qint64 Cursor::integer(const QString &field) const {
    return valueInteger(value(field));
}

bool Cursor::yesNo(const QString &field) const {
    return valueYesNo(value(field));
}

void Cursor::addNew() {
    m_s->requireUsable();
    m_s->pending = detail::Pending{true, {}};
}

void Cursor::edit() {
    m_s->requireUsable();
    m_s->requireCurrent();
    m_s->currentRow(); // the record must still be there
    m_s->pending = detail::Pending{false, {}};
}

bool Cursor::editing() const {
    return m_s->pending.has_value();
}

void Cursor::cancelUpdate() {
    m_s->pending.reset();
}

void Cursor::setValue(const QString &field, const QVariant &value) {
    m_s->requireUsable();
    const int c = m_s->column(field);
    if (!m_s->pending)
        fail(QStringLiteral(
                 "The field %1 of table %2 in %3 cannot be written without AddNew or Edit.")
                 .arg(m_s->cols[size_t(c)].name, m_s->table, path()));
    m_s->pending->values.insert(c, m_s->toStored(c, value));
}

QVariant Cursor::checkValue(const QString &field, const QVariant &value) const {
    return fromStored(m_s->cols[size_t(m_s->column(field))],
                      m_s->toStored(m_s->column(field), value));
}

void Cursor::update() {
    m_s->requireUsable();
    if (!m_s->pending)
        fail(QStringLiteral("Update without AddNew or Edit in table %1 of %2.")
                 .arg(m_s->table, path()));
    const detail::Pending p = *m_s->pending;
    QList<int> colsSet = p.values.keys();
    std::sort(colsSet.begin(), colsSet.end());

    QSqlQuery q(m_s->conn->db());
    if (p.adding) {
        if (colsSet.isEmpty()) {
            q.prepare(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(m_s->table)));
        } else {
            QStringList names, marks;
            for (int c : colsSet) {
                names << quoted(m_s->cols[size_t(c)].name);
                marks << QStringLiteral("?");
            }
            q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(quoted(m_s->table), names.join(QStringLiteral(", ")),
                               marks.join(QStringLiteral(", "))));
            for (int c : colsSet)
                q.addBindValue(p.values.value(c));
        }
        qint64 id = m_s->runInTransaction(q, QStringLiteral("Adding a record"));
        if (id <= 0) { // the driver did not report the rowid: the new row is the last one
            m_s->loadIds();
            id = m_s->ids.empty() ? 0 : m_s->ids.back();
        }
        m_s->pending.reset();
        m_s->afterDelete = false;
        m_s->noMatch = false;
        m_s->pos = m_s->indexOfId(id);
        m_s->fetchOne(id);
        return;
    }

    m_s->requireCurrent();
    const qint64 id = m_s->ids[size_t(m_s->pos)];
    if (!colsSet.isEmpty()) {
        QStringList sets;
        for (int c : colsSet)
            sets << quoted(m_s->cols[size_t(c)].name) + QStringLiteral(" = ?");
        q.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                      .arg(quoted(m_s->table), sets.join(QStringLiteral(", "))));
        for (int c : colsSet)
            q.addBindValue(p.values.value(c));
        q.addBindValue(id);
        m_s->runInTransaction(q, QStringLiteral("Saving a record"), true);
    }
    m_s->pending.reset();
    m_s->fetchOne(id);
}

void Cursor::deleteCurrent() {
    m_s->requireUsable();
    m_s->requireCurrent();
    const qint64 id = m_s->ids[size_t(m_s->pos)];
    QSqlQuery q(m_s->conn->db());
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(m_s->table)));
    q.addBindValue(id);
    m_s->runInTransaction(q, QStringLiteral("Deleting a record"), true);
    m_s->pending.reset();
    m_s->cache.remove(id);
    m_s->ids.erase(m_s->pos, id);
    m_s->afterDelete = true;
}

void Cursor::setIndex(const QString &index) {
    m_s->requireUsable();
    QString shown, stored;
    for (const auto &n : m_s->conn->indexes(m_s->table))
        if (n.first.compare(index, Qt::CaseInsensitive) == 0) {
            shown = n.first;
            stored = n.second;
        }
    if (stored.isEmpty())
        fail(QStringLiteral("The index %1 does not exist on table %2 of %3.")
                 .arg(index, m_s->table, path()));
    QSqlQuery q(m_s->conn->db());
    if (!q.exec(QStringLiteral("PRAGMA index_info(%1)").arg(quoted(stored))))
        fail(QStringLiteral("The index %1 of table %2 of %3 cannot be read: %4")
                 .arg(shown, m_s->table, path(), sqlErrorText(q.lastError())));
    std::vector<int> cols;
    while (q.next()) {
        const int cid = q.value(1).toInt();
        if (cid < 0 || cid >= int(m_s->cols.size()))
            fail(QStringLiteral("The index %1 of table %2 of %3 is not on plain fields.")
                     .arg(shown, m_s->table, path()));
        cols.push_back(cid);
    }
    m_s->indexName = shown;
    m_s->indexCols = cols;
}

QString Cursor::index() const {
    return m_s->indexName;
}

QStringList Cursor::indexFields() const {
    QStringList names;
    for (int c : m_s->indexCols)
        names << m_s->cols[size_t(c)].name;
    return names;
}

void Cursor::seek(const QVariantList &keys) {
    m_s->requireUsable();
    if (m_s->indexName.isEmpty())
        fail(QStringLiteral("A seek in table %1 of %2 needs an index; none is chosen.")
                 .arg(m_s->table, path()));
    if (keys.isEmpty() || keys.size() > int(m_s->indexCols.size()))
        fail(QStringLiteral(
                 "The index %1 of table %2 of %3 has %4 key fields; a seek gave %5 values.")
                 .arg(m_s->indexName, m_s->table, path())
                 .arg(m_s->indexCols.size())
                 .arg(keys.size()));
    m_s->leaveRecord();

    QStringList where, order;
    QVariantList binds;
    bool nullKey = false;
    for (int k = 0; k < int(m_s->indexCols.size()); ++k) {
        const int c = m_s->indexCols[size_t(k)];
        const bool text = m_s->cols[size_t(c)].kind == FieldKind::Text;
        const QString name = quoted(m_s->cols[size_t(c)].name) +
                             (text ? QStringLiteral(" COLLATE NOCASE") : QString());
        order << name;
        if (k < keys.size()) {
            QVariant stored = m_s->toStored(c, keys[k]);
            if (stored.isNull())
                nullKey = true;
            where << name + QStringLiteral(" = ?");
            binds << stored;
        }
    }
    m_s->noMatch = true;
    m_s->pos = m_s->count(); // no current record unless found
    if (nullKey)
        return;
    order << QStringLiteral("rowid");
    QSqlQuery q(m_s->conn->db());
    q.prepare(QStringLiteral("SELECT rowid FROM %1 WHERE %2 ORDER BY %3 LIMIT 1")
                  .arg(quoted(m_s->table), where.join(QStringLiteral(" AND ")),
                       order.join(QStringLiteral(", "))));
    for (const auto &b : binds)
        q.addBindValue(b);
    if (!q.exec())
        fail(QStringLiteral("A seek on index %1 of table %2 of %3 failed: %4")
                 .arg(m_s->indexName, m_s->table, path(), sqlErrorText(q.lastError())));
    if (!q.next())
        return;
    const qint64 id = q.value(0).toLongLong();
    m_s->noMatch = false;
    m_s->pos = m_s->indexOfId(id);
    if (!m_s->cache.contains(id))
        m_s->fetchOne(id);
}

bool Cursor::noMatch() const {
    return m_s->noMatch;
}

// ---------------------------------------------------------------- Transaction

Transaction::Transaction(const Database &db) : m_conn(db.m_conn) {
    m_conn->requireOpen();
    if (m_conn->inTransaction)
        fail(QStringLiteral("A transaction on %1 is already open.").arg(m_conn->path));
    QSqlDatabase d = m_conn->db();
    if (!d.transaction())
        fail(QStringLiteral("A transaction on %1 cannot start: %2")
                 .arg(m_conn->path, sqlErrorText(d.lastError())));
    m_conn->inTransaction = true;
}

Transaction::~Transaction() {
    if (m_done || !m_conn->open)
        return;
    m_conn->db().rollback();
    m_conn->inTransaction = false;
}

void Transaction::commit() {
    if (m_done)
        return;
    m_conn->requireOpen();
    m_done = true;
    m_conn->inTransaction = false;
    QSqlDatabase d = m_conn->db();
    if (!d.commit()) {
        const QString err = sqlErrorText(d.lastError());
        d.rollback();
        fail(QStringLiteral("The changes to %1 cannot be saved: %2").arg(m_conn->path, err));
    }
}

// ---------------------------------------------------------------- helpers

Cursor openLastDefaults(const Database &db) {
    Cursor c = db.openTable(QStringLiteral("Defaults"));
    if (c.recordCount() == 0)
        fail(QStringLiteral("The table Defaults of %1 holds no record").arg(db.path()));
    c.moveLast();
    return c;
}

Database openReferenceDatabase() {
    return Database::open(referenceDatabase());
}

std::vector<FieldInfo> Database::fieldInfos(const QString &table) const {
    std::vector<FieldInfo> infos;
    for (const Column &c : m_conn->columns(m_conn->requireTable(table)))
        infos.push_back({c.name, c.kind, c.width});
    return infos;
}

QVariant readStored(const FieldInfo &field, const QVariant &stored) {
    Column c;
    c.name = field.name;
    c.kind = field.kind;
    c.width = field.width > 0 ? field.width : kLongestText;
    return fromStored(c, stored);
}

QString valueText(const QVariant &value) {
    if (!value.isValid() || value.isNull())
        return QString();
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return value.typeId() == QMetaType::Double ? numberText(value.toDouble()) : value.toString();
}

double valueNumber(const QVariant &value) {
    if (!value.isValid() || value.isNull())
        return 0;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? -1 : 0;
    if (isNumericType(value))
        return value.toDouble();
    return parseNumber(value.toString()).value_or(0);
}

qint64 valueInteger(const QVariant &value) {
    if (value.typeId() == QMetaType::LongLong)
        return value.toLongLong();
    return roundedWhole(valueNumber(value));
}

bool valueYesNo(const QVariant &value) {
    if (!value.isValid() || value.isNull())
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (isNumericType(value))
        return value.toDouble() != 0;
    return parseYesNo(value.toString()).value_or(false);
}

} // namespace zarn::db
