#include "panel/machine/HeadDriveCodes.h"

#include <array>

namespace {

// The drive power voltage of each D/A code; code 58 is 8.20 V as the boards are calibrated.
constexpr std::array<double, kDaCodeCount> kDaVolts = {
    0.10,  0.24,  0.38,  0.52,  0.66,  0.81,  0.95,  1.09,  1.23,  1.37,   // 0-9
    1.51,  1.66,  1.80,  1.94,  2.08,  2.22,  2.36,  2.50,  2.64,  2.78,   // 10-19
    2.92,  3.06,  3.20,  3.35,  3.49,  3.63,  3.77,  3.91,  4.05,  4.20,   // 20-29
    4.34,  4.48,  4.60,  4.74,  4.88,  5.03,  5.16,  5.31,  5.45,  5.59,   // 30-39
    5.73,  5.88,  6.02,  6.16,  6.30,  6.44,  6.58,  6.73,  6.87,  7.02,   // 40-49
    7.16,  7.30,  7.44,  7.58,  7.72,  7.87,  8.02,  8.16,  8.20,  8.44,   // 50-59
    8.58,  8.72,  8.87,  9.01,  9.13,  9.27,  9.42,  9.55,  9.69,  9.83,   // 60-69
    9.98,  10.12, 10.26, 10.40, 10.54, 10.68, 10.82, 10.97, 11.11, 11.25,  // 70-79
    11.39, 11.53, 11.66, 11.81, 11.95, 12.09, 12.23, 12.38, 12.52, 12.66,  // 80-89
    12.80, 12.94, 13.08, 13.23, 13.37, 13.50, 13.63, 13.77, 13.91, 14.05,  // 90-99
    14.19, 14.33, 14.47, 14.62, 14.76, 14.90, 15.04, 15.18, 15.32, 15.46,  // 100-109
    15.60, 15.75, 15.88, 16.02, 16.16, 16.30, 16.44, 16.58, 16.73, 16.87,  // 110-119
    17.01, 17.15, 17.29, 17.44, 17.57, 17.72, 17.86, 18.00, 18.15, 18.29,  // 120-129
    18.44, 18.58, 18.71, 18.85, 18.99, 19.13, 19.28, 19.42, 19.56, 19.70,  // 130-139
    19.84, 19.98,                                                          // 140-141
};

// The lowest A/D reading of each temperature level, level 0 first; a level reaches up to one below the
// lowest reading of the level before it, level 0 up to 820.
constexpr int kLevelTop = 820;
constexpr std::array<int, 56> kLevelLowest = {
    811, 806, 798, 791, 784, 776, 768, 760,  // 0-7
    752, 744, 735, 726, 718, 709, 701, 692,  // 8-15
    683, 674, 665, 656, 646, 637, 628, 619,  // 16-23
    610, 601, 591, 582, 573, 564, 554, 545,  // 24-31
    536, 527, 518, 509, 500, 491, 482, 473,  // 32-39
    464, 455, 446, 438, 430, 421, 413, 405,  // 40-47
    397, 389, 381, 373, 369, 361, 353, 344,  // 48-55
};

// One band of the heater code: temperatures `from`..`to` give `offset` - 2t.
struct HeaterBand {
    int from;
    int to;
    int offset;
};
constexpr HeaterBand kHeaterBands[] = {{20, 24, 203}, {25, 29, 202}, {30, 34, 200},
                                       {35, 39, 199}, {40, 44, 198}, {45, 60, 197}};

// One band of the way back: codes `lowest`..`highest` give `degrees` + (`reference` - code) div 2. The last
// band reaches down to 77, the code of 60 degrees, so that every temperature the head page accepts comes back.
struct TemperatureBand {
    int lowest;
    int highest;
    int degrees;
    int reference;
};
constexpr TemperatureBand kTemperatureBands[] = {{152, 163, 20, 163}, {141, 151, 25, 152}, {129, 140, 30, 140},
                                                 {118, 128, 35, 129}, {107, 117, 40, 118}, {97, 106, 45, 107},
                                                 {77, 96, 50, 97}};

}  // namespace

double DaCodeVolts(int code)
{
    return code >= 0 && code < kDaCodeCount ? kDaVolts[static_cast<std::size_t>(code)] : 0.0;
}

int VoltageToDaCode(double volts)
{
    if (volts >= 19.0)
        return 133;
    for (int code = 0; code < kDaCodeCount; ++code)
        if (kDaVolts[static_cast<std::size_t>(code)] > volts)
            return code;
    return 0;
}

int TemperatureToHeaterCode(int t)
{
    for (const HeaterBand& band : kHeaterBands)
        if (t >= band.from && t <= band.to)
            return band.offset - 2 * t;
    return 0;
}

int HeaterCodeToTemperature(int code)
{
    for (const TemperatureBand& band : kTemperatureBands)
        if (code >= band.lowest && code <= band.highest)
            return band.degrees + (band.reference - code) / 2;
    return 0;
}

QString TemperatureLevelText(int adReading)
{
    if (adReading > kLevelTop)
        return QStringLiteral("E");
    for (std::size_t level = 0; level < kLevelLowest.size(); ++level)
        if (adReading >= kLevelLowest[level])
            return QString::number(level);
    return QStringLiteral("E");
}
