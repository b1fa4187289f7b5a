// The entry of every test program: a QApplication on the offscreen platform, so tests that need an event
// loop, a widget or a window-message endpoint run without a display. The source's data folder and the build
// folder are handed to the tests as TOLVAR_TEST_DATA and TOLVAR_BUILD_DIR unless the caller set them. Built
// with TOLVAR_TEST_SCREEN_WIDTH and TOLVAR_TEST_SCREEN_HEIGHT, the platform has one screen of that size.
#ifdef TOLVAR_TEST_SCREEN_WIDTH
#include "tests/support/OffscreenScreen.h"
#endif

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
#ifdef TOLVAR_TEST_SCREEN_WIDTH
    const testsupport::OffscreenScreen screen(TOLVAR_TEST_SCREEN_WIDTH, TOLVAR_TEST_SCREEN_HEIGHT);
#endif
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("TOLVAR_TEST_DATA", TOLVAR_SOURCE_DIR "/data", 0);
    setenv("TOLVAR_BUILD_DIR", TOLVAR_BINARY_DIR, 0);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
