// Conversions between UTF-16 and the system's ANSI code page. A character the code page cannot show becomes
// "#", unless the code page is UTF-8. A destination is never written past its capacity and always ends in a
// zero; one too small for the whole text gives 0.
#pragma once

class CMbcsUnicode {
public:
    // The characters written, without the terminating zero; 0 when the destination or the source is
    // missing, the capacity is below 1, the text does not fit, or the code page is unknown. A byte sequence
    // the code page does not define becomes U+FFFD.
    int MbcsToUnicode(char16_t* dest, int capacityChars, const char* src);
    // The bytes written, without the terminating zero; 0 likewise.
    int UnicodeToMbcs(char* dest, int capacityBytes, const char16_t* src);
    // The bytes UnicodeToMbcs needs, the terminating zero included; 0 when the source is missing or the code
    // page is unknown.
    int UnicodeToMbcsLength(const char16_t* src);
};
