// The system's ANSI code page: on Linux the codeset of the C library's locale (UTF-8 on most systems).
#pragma once

#include <string>

namespace platform::codepage {

// The iconv name of the ANSI code page, e.g. "UTF-8" or "CP1252".
std::string AnsiCodePage();
// True when the ANSI code page is UTF-8 (code page 65001 on Windows).
bool AnsiIsUtf8();
// Points the ANSI code page at another iconv code page name; an empty name restores the locale's.
void SetAnsiCodePageForTests(const std::string& name);

}  // namespace platform::codepage
