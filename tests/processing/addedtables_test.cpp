// The tables the program adds to a database made before them are the tables
// of the schema script, column for column and index for index.
#include "cropmodel/runs.h"
#include "data/schema.h"
#include "processing/seasonal.h"
#include "support/fixtures.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using namespace zarn;

namespace {

// Columns (name, declared type, key) and indexes (name, unique, columns) of
// `table` in the database at `path`.
QStringList shapeOf(const QString &path, const QString &table) {
    const QString name = QUuid::createUuid().toString();
    QStringList shape;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        d.setDatabaseName(path);
        EXPECT_TRUE(d.open());
        QSqlQuery q(d);
        EXPECT_TRUE(q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table)));
        while (q.next())
            shape << QStringLiteral("column %1 %2 %3")
                         .arg(q.value(1).toString(), q.value(2).toString(), q.value(5).toString());
        QSqlQuery indexes(d);
        EXPECT_TRUE(indexes.exec(QStringLiteral("PRAGMA index_list(\"%1\")").arg(table)));
        QStringList found;
        while (indexes.next()) {
            QStringList columns;
            QSqlQuery info(d);
            EXPECT_TRUE(info.exec(
                QStringLiteral("PRAGMA index_xinfo(\"%1\")").arg(indexes.value(1).toString())));
            while (info.next())
                if (info.value(5).toInt() == 1)
                    columns << info.value(2).toString() + QLatin1Char(' ') +
                                   info.value(4).toString();
            found << QStringLiteral("index %1 unique=%2 (%3)")
                         .arg(indexes.value(1).toString(), indexes.value(2).toString(),
                              columns.join(QStringLiteral(", ")));
        }
        found.sort();
        shape << found;
    }
    QSqlDatabase::removeDatabase(name);
    return shape;
}

} // namespace

TEST(AddedTables, EveryTableAddedAtRunTimeIsTheTableOfTheSchema) {
    test::TempBundle bundle;
    const QString bundled = bundle.file("Sorghum.mdb");
    QTemporaryDir dir;
    const QString older = dir.filePath("older.mdb");
    {
        // A database made before the added tables: one of the old tables only.
        const QString name = QUuid::createUuid().toString();
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            d.setDatabaseName(older);
            ASSERT_TRUE(d.open());
            ASSERT_TRUE(
                QSqlQuery(d).exec(QStringLiteral("CREATE TABLE \"Currency\" (\"Name\" TEXT)")));
        }
        QSqlDatabase::removeDatabase(name);
    }
    cropmodel::ensureRunsTable(older);
    processing::SaveSeasonalAnalysis(older, processing::SeasonalAnalysis{});
    for (const QString table : {"ModelRuns", "SeasonalAnalysis", "SeasonalRun"}) {
        SCOPED_TRACE(table.toStdString());
        EXPECT_FALSE(db::SchemaStatementsFor(table).isEmpty());
        const QStringList expected = shapeOf(bundled, table);
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(shapeOf(older, table), expected);
    }
    EXPECT_TRUE(db::SchemaStatementsFor("NoSuchTable").isEmpty());
}
