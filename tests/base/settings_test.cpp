#include "base/settings.h"

#include <QDir>
#include <gtest/gtest.h>

namespace zarn {
namespace {

// The test programs point ZARN_CONFIG_DIR at a directory of their own; the
// user's settings are never read or written here.
TEST(Settings, RememberedValuesLastUntilRestoreDefaults) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("ZARN_CONFIG_DIR"));
    EXPECT_TRUE(settingsFile().startsWith(qEnvironmentVariable("ZARN_CONFIG_DIR")));
    remember(QStringLiteral("seasonal/factor1"), QStringLiteral("Sowing day"));
    remember(QStringLiteral("export/folder"), QStringLiteral("/tmp/out"));
    EXPECT_EQ(remembered(QStringLiteral("seasonal/factor1")).toString(),
              QStringLiteral("Sowing day"));
    forgetRemembered();
    EXPECT_FALSE(remembered(QStringLiteral("seasonal/factor1")).isValid());
    EXPECT_EQ(remembered(QStringLiteral("export/folder"), 7).toInt(), 7);
}

TEST(Settings, AFileIsSuggestedInTheLastExportFolderWhileItExists) {
    const QString here = QDir::tempPath();
    EXPECT_EQ(InFolder("/program/season.csv", here), QDir(here).filePath("season.csv"));
    EXPECT_EQ(InFolder("/program/season.csv", here + "/no such folder"), "/program/season.csv");
    EXPECT_EQ(InFolder("/program/season.csv", QString()), "/program/season.csv");
    EXPECT_EQ(InFolder(QString(), here), here);
}

TEST(Settings, AWindowOpensWhollyInsideTheFreeAreaOfTheScreen) {
    const QRect laptop(0, 0, 1366, 728); // 768 less a task bar
    struct Case {
        const char *what;
        QRect saved;
        QSize size;
        QRect placed;
    };
    const Case cases[] = {
        {"taller than the screen: shrunk and centred", QRect(), QSize(1000, 800),
         QRect(183, 0, 1000, 728)},
        {"fits: centred", QRect(), QSize(980, 560), QRect(193, 84, 980, 560)},
        {"remembered: kept", QRect(10, 20, 900, 600), QSize(980, 560), QRect(10, 20, 900, 600)},
        {"remembered on a larger screen: pulled in", QRect(1500, 900, 1200, 700), QSize(),
         QRect(166, 28, 1200, 700)},
        {"remembered larger than the screen: shrunk", QRect(0, 0, 1900, 1000), QSize(),
         QRect(0, 0, 1366, 728)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FittedGeometry(c.saved, c.size, laptop), c.placed);
    }
}

} // namespace
} // namespace zarn
