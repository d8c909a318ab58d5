// Entry point of the tests of GUI-free code: a core application only (no
// widgets, no platform plug-in), so these tests prove the code under test
// needs no window.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // Results remembered between runs go to a directory of this run's own,
    // never to the user's cache.
    QTemporaryDir memos;
    qputenv("ZARN_CACHE_DIR", memos.path().toLocal8Bit());
    // Window places, last choices and folders likewise: never the user's.
    QTemporaryDir settings;
    qputenv("ZARN_CONFIG_DIR", settings.path().toLocal8Bit());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
