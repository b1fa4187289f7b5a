// The entry of every test program: a QApplication on the offscreen platform, so tests that need an event
// loop, a widget or a window-message endpoint run without a display. The source's data folder and the build
// folder are handed to the tests as TOLVAR_TEST_DATA and TOLVAR_BUILD_DIR unless the caller set them.
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("TOLVAR_TEST_DATA", TOLVAR_SOURCE_DIR "/data", 0);
    setenv("TOLVAR_BUILD_DIR", TOLVAR_BINARY_DIR, 0);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
