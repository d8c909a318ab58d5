// Entry point of every window test program: a QApplication on the
// offscreen platform, so real windows can be created without a display. This
// is the one place the test programs choose the platform.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Results remembered between runs go to a directory of this run's own,
    // never to the user's cache.
    QTemporaryDir memos;
    qputenv("ZARN_CACHE_DIR", memos.path().toLocal8Bit());
    // Window places, last choices and folders likewise: never the user's.
    QTemporaryDir settings;
    qputenv("ZARN_CONFIG_DIR", settings.path().toLocal8Bit());
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
