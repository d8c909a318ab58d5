// The list behind the name drop-downs: one field of a table, read a block at
// a time, with the texts and the choice a list filled record by record gives.
#include "base/usererror.h"
#include "data/listmodel.h"
#include "data/lookup.h"
#include "support/fixtures.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace zarn;
using db::FieldListModel;

namespace {

class FieldListModelTest : public ::testing::Test {
protected:
    test::TempBundle bundle;
    QString file() const { return bundle.file(QStringLiteral("Sorghum.mdb")); }

    // Appends sites by SQL, so the texts are stored as given (a name longer
    // than the field, Null).
    void addSites(const QVariantList &names) {
        const db::Database d = db::Database::open(file());
        db::Transaction t(d);
        for (const QVariant &name : names)
            db::runQuery(d, QStringLiteral("INSERT INTO Sites (Sites, Latitude) VALUES (?, ?)"),
                         {name, 0.1 + 0.2}, QStringLiteral("adding a site"));
        t.commit();
    }
    // A field of every site as the cursor reads it, in table order.
    QStringList cursorTexts(const QString &field) const {
        const db::Database d = db::Database::open(file());
        QStringList texts;
        for (db::Cursor c = d.openTable(QStringLiteral("Sites")); !c.eof(); c.moveNext())
            texts << c.text(field);
        return texts;
    }
    static QStringList texts(const FieldListModel &m) {
        QStringList all;
        for (int row = 0; row < m.rowCount(); ++row)
            all << m.data(m.index(row)).toString();
        return all;
    }
};

// More records than one block, twins, a Null, a name longer than its field
// (35 characters): the list reads each as the cursor does.
TEST_F(FieldListModelTest, ListsTheFieldAsTheCursorReadsIt) {
    QVariantList names;
    for (int n = 0; n < 600; ++n)
        names << QStringLiteral("Plot %1").arg(n % 300);
    names << QVariant(QMetaType(QMetaType::QString)) << QString(40, u'W') << QStringLiteral("Zed");
    addSites(names);
    FieldListModel m;
    m.open(file(), QStringLiteral("sites"), QStringLiteral("SITES"));
    const QStringList expected = cursorTexts(QStringLiteral("Sites"));
    ASSERT_GT(expected.size(), 600);
    EXPECT_EQ(texts(m), expected);
    EXPECT_EQ(m.text(expected.size()), QString()) << "past the end";
    EXPECT_EQ(m.data(m.index(0), Qt::DecorationRole), QVariant());

    FieldListModel numbers;
    numbers.open(file(), QStringLiteral("Sites"), QStringLiteral("Latitude"));
    EXPECT_EQ(texts(numbers), cursorTexts(QStringLiteral("Latitude")));
}

// SQLite hands out a table's rowids in the order of the index it reads them
// from; the list (as every cursor) is in table order all the same.
TEST_F(FieldListModelTest, ListsInTableOrderWhateverIndexServesTheRowids) {
    {
        const db::Database d = db::Database::open(file());
        for (const char *site : {"Third", "Second", "First"})
            db::runQuery(d, QStringLiteral("INSERT INTO Sites (Sites, ShortSite) VALUES (?, ?)"),
                         {QString::fromLatin1(site), QString::fromLatin1(site).left(1)},
                         QStringLiteral("adding a site"));
    }
    QStringList stored;
    {
        const db::Database d = db::Database::open(file());
        QSqlQuery q = db::runQuery(d, QStringLiteral("SELECT Sites FROM Sites ORDER BY rowid"), {},
                                   QStringLiteral("reading"));
        while (q.next())
            stored << q.value(0).toString();
    }
    FieldListModel m;
    m.open(file(), QStringLiteral("Sites"), QStringLiteral("Sites"));
    EXPECT_EQ(texts(m), stored);
}

// The row a drop-down selects for a text (QComboBox::findText() asks
// match() with Qt::MatchExactly) is the first whose text is exactly that,
// found through the index or, for a field without text affinity, by reading.
TEST_F(FieldListModelTest, FindsTheFirstRowWithExactlyTheText) {
    addSites({QStringLiteral("Twin"), QStringLiteral("twin"), QStringLiteral("Twin"),
              QString(40, u'W'), QString(35, u'V'), QVariant(QMetaType(QMetaType::QString)),
              QString::fromLatin1(""), QStringLiteral("Twin ")});
    FieldListModel m;
    m.open(file(), QStringLiteral("Sites"), QStringLiteral("Sites"));
    const QStringList all = texts(m);
    const QString cases[] = {QStringLiteral("Twin"),   QStringLiteral("twin"),
                             QStringLiteral("TWIN"),   QStringLiteral("Twin "),
                             QString(35, u'W'),        QString(40, u'W'),
                             QString(35, u'V'),        QString(),
                             QStringLiteral("Nowhere")};
    for (const QString &text : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(m.firstRowOf(text), all.indexOf(text));
        const QModelIndexList found = m.match(m.index(0), Qt::DisplayRole, text, 1,
                                              Qt::MatchExactly | Qt::MatchCaseSensitive);
        EXPECT_EQ(found.isEmpty() ? -1 : found.first().row(), all.indexOf(text));
    }
    EXPECT_LT(m.firstRowOf(QStringLiteral("Twin")), all.lastIndexOf(QStringLiteral("Twin")));

    FieldListModel numbers;
    numbers.open(file(), QStringLiteral("Sites"), QStringLiteral("Latitude"));
    const QStringList shown = texts(numbers);
    EXPECT_EQ(numbers.firstRowOf(shown.last()), shown.indexOf(shown.last()));
    EXPECT_EQ(numbers.firstRowOf(QStringLiteral("0.30000000000000004")), -1);
}

// The drop-down's width comes from the longest texts: every text of a
// short list, the longest of a long one, read through the length index that
// an older database gets when it opens.
TEST_F(FieldListModelTest, WidestCandidatesThroughTheLengthIndex) {
    QVariantList names;
    for (int n = 0; n < 100; ++n)
        names << QStringLiteral("Plot %1").arg(n);
    names << QStringLiteral("The longest site name of them all") << QStringLiteral("Short");
    {
        const db::Database d = db::Database::open(file());
        db::runQuery(
            d,
            QStringLiteral("DROP INDEX \"%1\"")
                .arg(db::lengthIndexName(QStringLiteral("Sites"), QStringLiteral("Sites"))),
            {}, QStringLiteral("dropping"));
    }
    addSites(names);
    FieldListModel m;
    m.open(file(), QStringLiteral("Sites"), QStringLiteral("Sites"));
    const QStringList few = m.widestCandidates(4);
    EXPECT_EQ(few.size(), 4);
    EXPECT_TRUE(few.contains(QStringLiteral("The longest site name of them all")));
    EXPECT_FALSE(few.contains(QStringLiteral("Short")));
    EXPECT_EQ(m.widestCandidates(m.rowCount()).size(), m.rowCount());

    const db::Database d = db::Database::open(file());
    QSqlQuery q(d.connection());
    ASSERT_TRUE(q.exec(QStringLiteral("EXPLAIN QUERY PLAN SELECT \"Sites\" FROM \"Sites\" ORDER BY "
                                      "length(\"Sites\") DESC, rowid DESC LIMIT 4")));
    QStringList steps;
    while (q.next())
        steps << q.value(3).toString();
    EXPECT_TRUE(steps.join(' ').contains(db::lengthIndexName("Sites", "Sites")))
        << steps.join("; ").toStdString();
    EXPECT_FALSE(steps.join(' ').contains(QStringLiteral("TEMP B-TREE")));
}

// A failed open leaves the list as it was; a record deleted by another
// connection after the list was opened reads as "" instead of failing.
TEST_F(FieldListModelTest, FailuresLeaveTheListReadable) {
    addSites({QStringLiteral("Gone soon")});
    FieldListModel m;
    m.open(file(), QStringLiteral("Sites"), QStringLiteral("Sites"));
    const int rows = m.rowCount();
    EXPECT_THROW(m.open(file(), QStringLiteral("Sites"), QStringLiteral("NoField")), UserError);
    EXPECT_THROW(m.open(file(), QStringLiteral("NoTable"), QStringLiteral("Sites")), UserError);
    EXPECT_THROW(
        m.open(bundle.file("missing.mdb"), QStringLiteral("Sites"), QStringLiteral("Sites")),
        UserError);
    ASSERT_EQ(m.rowCount(), rows);
    {
        const db::Database d = db::Database::open(file());
        db::runQuery(d, QStringLiteral("DELETE FROM Sites WHERE Sites = 'Gone soon'"), {},
                     QStringLiteral("deleting"));
    }
    EXPECT_EQ(m.text(rows - 1), QString());
    EXPECT_EQ(m.firstRowOf(QStringLiteral("Gone soon")), -1);
    m.close();
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(m.firstRowOf(QString()), -1);
}

} // namespace
