// The reference lookup: the last record whose key equals the value wins.
#include "base/usererror.h"
#include "data/lookup.h"
#include "support/fixtures.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zarn;

namespace {

class LookupTest : public ::testing::Test {
protected:
    test::TempBundle bundle;
    db::Database open() { return db::Database::open(bundle.file(QStringLiteral("Sorghum.mdb"))); }
    void add(const QString &method, double fuel) {
        auto d = open();
        auto c = d.openDynaset(QStringLiteral("Load"));
        c.addNew();
        c.setValue(QStringLiteral("Description"), method);
        c.setValue(QStringLiteral("FuelUse"), fuel);
        c.update();
    }
};

TEST_F(LookupTest, LastMatchWinsAndNoMatchGivesNothing) {
    add(QStringLiteral("Twin Loader"), 1.5);
    add(QStringLiteral("twin loader"), 9.0); // another key: texts compare exactly
    add(QStringLiteral("Twin Loader"), 2.5);
    auto d = open();
    auto r = db::lastMatch(d, QStringLiteral("load"), QStringLiteral("description"),
                           QStringLiteral("Twin Loader"));
    ASSERT_TRUE(r.has_value());
    EXPECT_DOUBLE_EQ(r->number(QStringLiteral("FuelUse")), 2.5);
    EXPECT_EQ(r->text(QStringLiteral("Description")), QStringLiteral("Twin Loader"));
    EXPECT_EQ(db::allMatches(d, QStringLiteral("Load"), QStringLiteral("Description"),
                             QStringLiteral("Twin Loader"))
                  .size(),
              2u);
    EXPECT_FALSE(db::lastMatch(d, QStringLiteral("Load"), QStringLiteral("Description"),
                               QStringLiteral("No such loader"))
                     .has_value());
}

TEST_F(LookupTest, MissingTableOrFieldNamesIt) {
    auto d = open();
    for (const auto &[table, field, named] : {std::tuple{"NoTable", "Description", "NoTable"},
                                              std::tuple{"Load", "NoField", "NoField"}}) {
        try {
            db::lastMatch(d, QString::fromLatin1(table), QString::fromLatin1(field), 1);
            ADD_FAILURE() << table << "." << field << " was accepted";
        } catch (const UserError &e) {
            EXPECT_TRUE(e.text().contains(QString::fromLatin1(named))) << e.text().toStdString();
        }
    }
}

TEST_F(LookupTest, FirstRecordsInTableOrder) {
    add(QStringLiteral("Last Loader"), 4.0);
    auto d = open();
    const int all = d.openDynaset(QStringLiteral("Load")).recordCount();
    const auto two = db::firstRecords(d, QStringLiteral("load"), 2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_LT(two[0].rowid(), two[1].rowid());
    const auto every = db::firstRecords(d, QStringLiteral("Load"), all + 5);
    ASSERT_EQ(every.size(), size_t(all));
    EXPECT_EQ(every.back().text(QStringLiteral("Description")), QStringLiteral("Last Loader"));
    EXPECT_THROW(db::firstRecords(d, QStringLiteral("NoTable"), 1), UserError);
}

// Every lookup reads its record through an index on its key, so it costs
// the same whether the match is the first or the last of many records. A
// database made before these indexes gets them when it opens; the cursor layer
// does not list them among the table's named indexes.
TEST_F(LookupTest, OlderDatabaseGetsTheLookupIndexesOnOpen) {
    const auto plan = [&](const char *table, const char *field) {
        const db::Database d = open();
        QSqlQuery q(d.connection());
        EXPECT_TRUE(q.exec(QStringLiteral("EXPLAIN QUERY PLAN SELECT rowid AS zarn_rowid, * FROM "
                                          "\"%1\" WHERE \"%2\" = 'x' ORDER BY rowid DESC LIMIT 1")
                               .arg(table, field)));
        QStringList steps;
        while (q.next())
            steps << q.value(3).toString();
        q.finish();
        return steps.join(QStringLiteral("; "));
    };
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "older");
        raw.setDatabaseName(bundle.file(QStringLiteral("Sorghum.mdb")));
        ASSERT_TRUE(raw.open());
        QSqlQuery q(raw);
        ASSERT_TRUE(q.exec("SELECT name FROM sqlite_master WHERE name LIKE 'zarn_lookup %'"));
        QStringList names;
        while (q.next())
            names << q.value(0).toString();
        ASSERT_FALSE(names.isEmpty()) << "the schema makes them";
        for (const QString &name : names)
            ASSERT_TRUE(q.exec(QStringLiteral("DROP INDEX \"%1\"").arg(name)));
        q.finish();
        raw.close();
    }
    QSqlDatabase::removeDatabase("older");

    const struct {
        const char *table, *field;
    } keys[] = {{"Variety", "VarietyName"}, {"Energy", "Description"},
                {"Calculation", "Number"},  {"Sites", "Sites"},
                {"Equipment", "Type"},      {"EnergyConversion", "EnergyTypes"}};
    for (const auto &k : keys) {
        SCOPED_TRACE(k.table);
        const QString steps = plan(k.table, k.field);
        EXPECT_TRUE(steps.contains(db::lookupIndexName(k.table, k.field))) << steps.toStdString();
        EXPECT_FALSE(steps.contains(QStringLiteral("TEMP B-TREE"))) << steps.toStdString();
        EXPECT_FALSE(
            open().indexNames(k.table).join(' ').contains(db::kLookupIndexPrefix.trimmed()));
    }
    EXPECT_EQ(open().indexNames(QStringLiteral("Sites")), QStringList{"site"});
}

} // namespace

// A lookup and a cursor read the same stored value alike, whatever its field's
// kind: yes/no as "True" and -1, integers whole, texts cut to their width.
TEST(LookupReading, LookupsReadEveryFieldKindAsCursorsDo) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kinds.mdb"));
    {
        auto raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("kinds"));
        raw.setDatabaseName(path);
        ASSERT_TRUE(raw.open());
        QSqlQuery q(raw);
        ASSERT_TRUE(q.exec("CREATE TABLE Kinds (Name TEXT(4), Flag BOOLEAN, Count INTEGER, "
                           "Rate REAL, Note TEXT)"));
        ASSERT_TRUE(q.exec("INSERT INTO Kinds VALUES ('yes', 1, 7, 2.5, 'wide text')"));
        ASSERT_TRUE(q.exec("INSERT INTO Kinds VALUES ('no', 0, 7.6, 'x', 12)"));
        ASSERT_TRUE(q.exec("INSERT INTO Kinds VALUES ('long name', 'True', '3', NULL, NULL)"));
        raw.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("kinds"));

    const auto d = db::Database::open(path);
    auto c = d.openDynaset(QStringLiteral("Kinds"));
    const auto records = db::firstRecords(d, QStringLiteral("Kinds"), 10);
    ASSERT_EQ(records.size(), 3u);
    const QStringList fields = {"Name", "Flag", "Count", "Rate", "Note"};
    int row = 0;
    for (c.moveFirst(); !c.eof(); c.moveNext(), ++row) {
        const db::Record &r = records[size_t(row)];
        for (const QString &f : fields) {
            SCOPED_TRACE(QStringLiteral("row %1, field %2").arg(row).arg(f).toStdString());
            EXPECT_EQ(r.text(f), c.text(f));
            EXPECT_EQ(r.number(f), c.number(f));
            EXPECT_EQ(r.integer(f), c.integer(f));
            EXPECT_EQ(r.yesNo(f), c.yesNo(f));
        }
    }
    // What both read, spelled out for the first row's yes/no and the cut name.
    EXPECT_EQ(records[0].text(QStringLiteral("Flag")), QStringLiteral("True"));
    EXPECT_EQ(records[0].number(QStringLiteral("Flag")), -1);
    EXPECT_EQ(records[1].integer(QStringLiteral("Count")), 8);
    EXPECT_EQ(records[2].text(QStringLiteral("Name")), QStringLiteral("long"));
    EXPECT_TRUE(records[2].yesNo(QStringLiteral("Flag")));
}
