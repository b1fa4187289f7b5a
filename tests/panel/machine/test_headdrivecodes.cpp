// The heads' drive codes: D/A codes of voltages, heater codes of temperatures and back, level texts of the
// temperature A/D reading.
#include "panel/machine/HeadDriveCodes.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// A voltage maps to the first code whose table volts exceed it. For example, 7.5 V gives 53
// because code 53 holds 7.58 V, and 7.58 V itself gives 54. Anything under code 0's 0.10 V gives
// 0. From 19.0 V upward the result drops back to 133, though the table runs on to code 141.
TEST(DaCode, IsTheFirstCodeAboveTheVoltageAndTheTopOfTheTableIsTheBoardsOwn)
{
    const std::pair<double, int> cases[] = {
        {-1.0, 0},     {0.0, 0},    {0.0999, 0}, {0.10, 1},    {0.11, 1},    {7.5, 53},    {7.58, 54},
        {8.19, 58},    {8.20, 59},  {8.30, 59},  {18.84, 133}, {18.85, 134}, {18.98, 134}, {18.99, 135},
        {18.999, 135}, {19.0, 133}, {19.5, 133}, {19.98, 133}, {25.0, 133},
    };
    for (const auto& [volts, code] : cases)
        EXPECT_EQ(VoltageToDaCode(volts), code) << volts;
}

// Codes below 0 or past 141 give 0.0. No table entry holds 0.0, since code 0 is already 0.10 V.
TEST(DaCode, VoltsOfACodeAndNoneOutsideTheTable)
{
    const std::pair<int, double> cases[] = {{0, 0.10},    {26, 3.77},   {53, 7.58}, {58, 8.20}, {66, 9.42},
                                            {133, 18.85}, {141, 19.98}, {142, 0.0}, {-1, 0.0},  {1000, 0.0}};
    for (const auto& [code, volts] : cases)
        EXPECT_DOUBLE_EQ(DaCodeVolts(code), volts) << code;
    // The table ascends, so the search finds one code per voltage.
    for (int code = 1; code < kDaCodeCount; ++code)
        EXPECT_LT(DaCodeVolts(code - 1), DaCodeVolts(code)) << code;
}

// Only 20 to 60 degrees give a code, and codes fall as temperature rises. Inside each five-degree
// band the code drops by two per degree, with a larger step where a band starts: 24 gives 155, 25
// gives 152.
TEST(HeaterCode, FollowsTheTemperatureBands)
{
    const std::pair<int, int> cases[] = {{-5, 0},   {0, 0},    {19, 0},   {20, 163}, {24, 155}, {25, 152},
                                         {29, 144}, {30, 140}, {34, 132}, {35, 129}, {39, 121}, {40, 118},
                                         {44, 110}, {45, 107}, {55, 87},  {60, 77},  {61, 0},   {100, 0}};
    for (const auto& [t, code] : cases)
        EXPECT_EQ(TemperatureToHeaterCode(t), code) << t;
}

// A code between two temperatures' codes resolves to one of them, so 151 and 153 both give 25.
// Codes above 163 or below 77 give 0.
TEST(HeaterCode, EveryAcceptedTemperatureComesBackFromItsCode)
{
    for (int t = 20; t <= 60; ++t)
        EXPECT_EQ(HeaterCodeToTemperature(TemperatureToHeaterCode(t)), t) << t;
    // Codes between the bands' codes, and codes no temperature gives.
    const std::pair<int, int> cases[] = {{164, 0}, {162, 20}, {153, 25}, {151, 25}, {141, 30}, {106, 45},
                                         {96, 50}, {78, 59},  {76, 0},   {0, 0},    {-3, 0}};
    for (const auto& [code, t] : cases)
        EXPECT_EQ(HeaterCodeToTemperature(code), t) << code;
}

// Higher readings give lower levels. Readings from 344 to 820 lie in the table; those outside it,
// 0 and 65535 included, give "E".
TEST(TemperatureLevel, ReadingsInsideTheTableHaveTheirLevelAndOthersE)
{
    const std::pair<int, const char*> cases[] = {
        {820, "0"},  {811, "0"},  {810, "1"},  {806, "1"},  {805, "2"},   {760, "7"},  {759, "8"},
        {692, "15"}, {600, "26"}, {373, "51"}, {372, "52"}, {369, "52"},  {368, "53"}, {352, "55"},
        {344, "55"}, {821, "E"},  {343, "E"},  {0, "E"},    {65535, "E"},
    };
    for (const auto& [ad, level] : cases)
        EXPECT_EQ(TemperatureLevelText(ad), QString::fromLatin1(level)) << ad;
}

}  // namespace
