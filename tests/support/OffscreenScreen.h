// Qt's offscreen platform with one screen of a chosen size, for programs that lay windows out as they start
// on a real screen of that size. Left alone, the platform has one screen of 800 x 800 pixels, whatever the
// machine's display.
#pragma once

#include <filesystem>

namespace testsupport {

// Made before the QApplication, and kept while it lives: points QT_QPA_PLATFORM at the offscreen platform
// with one screen of `width` x `height` pixels at 96 dpi, all of it available to windows.
class OffscreenScreen {
public:
    OffscreenScreen(int width, int height);
    ~OffscreenScreen();
    OffscreenScreen(const OffscreenScreen&) = delete;
    OffscreenScreen& operator=(const OffscreenScreen&) = delete;

private:
    std::filesystem::path m_config;
};

}  // namespace testsupport
