// Whether a shown window without a sizing border keeps its size, as a window manager would be told it: no
// maximise box, its smallest and largest size both the size it was shown at, and neither a resize nor a
// maximised state (which a window manager may give it anyway) changing that size.
#pragma once

#include "tests/support/TextFit.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <utility>

namespace testsupport {

// Width and height, as a failure message shows them.
inline std::pair<int, int> Dimensions(QSize size) { return {size.width(), size.height()}; }

inline void ExpectKeepsItsSize(QWidget& window)
{
    ASSERT_TRUE(window.isVisible());
    const auto shown = Dimensions(window.size());
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(Dimensions(window.minimumSize()), shown) << "smallest size";
    EXPECT_EQ(Dimensions(window.maximumSize()), shown) << "largest size";

    window.resize(window.size() + QSize(120, 90));
    SettleLayout();
    EXPECT_EQ(Dimensions(window.size()), shown) << "resized";

    window.setWindowState(Qt::WindowMaximized);
    SettleLayout();
    EXPECT_FALSE(window.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(Dimensions(window.size()), shown) << "maximised";
}

}  // namespace testsupport
