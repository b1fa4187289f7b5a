// The print heads' drive codes as the pages that set, back up and restore the heads compute them: the D/A
// code of a drive power voltage, the heater code of a head temperature and back, the level text of the
// temperature A/D reading, and the drop speed a head has when nothing is stored for it.
#pragma once

#include <QString>

// `DefaultDropSpeed` of a head whose settings hold none, in metres per second.
inline constexpr double kDropSpeedDefault = 5.5;

// The D/A volt table: codes 0..141, ascending.
inline constexpr int kDaCodeCount = 142;
// The drive power voltage of a D/A code; 0 for a code outside 0..141.
double DaCodeVolts(int code);
// The first code whose voltage is above `volts` (0 when none is); every voltage from 19.0 V on gives 133,
// which is how the head boards are calibrated at the top of the table.
int VoltageToDaCode(double volts);

// The heater register code of a head temperature in whole degrees Celsius; 0 outside 20..60.
int TemperatureToHeaterCode(int temperature);
// The temperature in whole degrees that a heater code stands for: the inverse of TemperatureToHeaterCode
// over 20..60 (codes 77..163); 0 for any other code.
int HeaterCodeToTemperature(int code);

// The level text ("0" hottest .. "55") of a head temperature A/D reading; "E" outside 344..820.
QString TemperatureLevelText(int adReading);
