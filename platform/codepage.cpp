#include "platform/codepage.h"

#include "platform/codepage_text.h"

#include <langinfo.h>
#include <locale.h>

#include <mutex>

namespace platform::codepage {

namespace {

std::mutex g_mutex;
std::string g_override;

// The codeset of the locale the environment names (LC_ALL, LC_CTYPE, LANG), read without touching the
// process's own locale, so the answer is the same before and after a program calls setlocale. The plain
// C/POSIX locale names ASCII; file names and texts on this system are UTF-8 then, so that is what it stands
// for (as the C.UTF-8 locale does).
std::string EnvironmentCodeset()
{
    std::string codeset;
    locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (loc != static_cast<locale_t>(0)) {
        const char* name = nl_langinfo_l(CODESET, loc);
        if (name)
            codeset = name;
        freelocale(loc);
    }
    if (codeset.empty() || codeset == "ANSI_X3.4-1968" || codeset == "ASCII" || codeset == "US-ASCII")
        codeset = "UTF-8";
    return codeset;
}

const std::string& LocaleCodeset()
{
    static const std::string codeset = EnvironmentCodeset();
    return codeset;
}

}  // namespace

std::string AnsiCodePage()
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_override.empty())
            return g_override;
    }
    return LocaleCodeset();
}

bool AnsiIsUtf8() { return IsUtf8Name(AnsiCodePage()); }

void SetAnsiCodePageForTests(const std::string& name)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_override = name;
}

}  // namespace platform::codepage
