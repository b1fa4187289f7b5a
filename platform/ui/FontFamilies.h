// The font families the project installs on every machine that the programs ask for by name.
#pragma once

namespace ui {

// The family that draws the Traditional Chinese characters a font lacks.
inline constexpr const char* kChineseFontFamily = "WenQuanYi Micro Hei";

}  // namespace ui
