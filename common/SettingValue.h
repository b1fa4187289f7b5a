// Settings values as every page reads and writes them: one key at a time, through a 128-character buffer,
// numbers in the C locale. Files are paths with '/'.
//
// The Read... calls treat an empty value like a missing key: the default is written back at once and
// returned. ReadSettingRaw is a plain read for the keys that are never written back.
#pragma once

#include <QString>

QString ReadSettingText(const QString& file, const QString& section, const QString& key, const QString& def);
// The value's leading decimal number as C's atoi reads it; the default is written "%d".
int ReadSettingInt(const QString& file, const QString& section, const QString& key, int def);
// The value's leading number as C's atof reads it; the default is written "%.<decimals>f".
double ReadSettingReal(const QString& file, const QString& section, const QString& key, double def, int decimals);
// The value as read through a buffer of `size` characters, or `def`; nothing is written.
QString ReadSettingRaw(const QString& file, const QString& section, const QString& key, const QString& def,
                       int size = 128);

// False when the file cannot be written (read-only, missing folder) or the value holds a line break.
bool WriteSettingText(const QString& file, const QString& section, const QString& key, const QString& value);
bool WriteSettingInt(const QString& file, const QString& section, const QString& key, int value);
bool WriteSettingReal(const QString& file, const QString& section, const QString& key, double value, int decimals);
// Whether the settings can hold `value`: written, it is read back as it is through the usual buffer (so it is
// not empty either, which reads like a missing key).
bool SettingHoldsText(const QString& value);

// The number rules of the settings, for pages that parse control texts the same way: leading spaces, an
// optional sign, the digits ("12abc" gives 12, no number gives 0; clamped to the int range), and for reals
// the decimal form with point and exponent.
int ParseIntC(const QString& text);
double ParseRealC(const QString& text);
