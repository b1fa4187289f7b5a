// libFuzzer target of the settings-file parser: any bytes as a settings file, in either encoding. Reads
// must not fail, and a write followed by a read of the same key must give the value written.
#include "platform/profile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

const std::filesystem::path& File()
{
    static const std::filesystem::path file = [] {
        std::string dir = (std::filesystem::temp_directory_path() / "tolvar-fuzz-profile-XXXXXX").string();
        if (!mkdtemp(dir.data()))
            std::abort();
        static std::string made;
        made = dir;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(made, ec);
        });
        return std::filesystem::path(dir) / "fuzz.ini";
    }();
    return file;
}

void WriteFile(const std::uint8_t* data, std::size_t size, bool utf16)
{
    std::FILE* f = std::fopen(File().c_str(), "wb");
    if (!f)
        std::abort();
    if (utf16)
        std::fwrite("\xFF\xFE", 1, 2, f);
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    namespace profile = platform::profile;
    for (bool utf16 : {false, true}) {
        WriteFile(data, size, utf16);
        // Names the fuzzer can reach from short inputs.
        for (const char16_t* section : {u"A", u"a", u" A", u"[A]", u""}) {
            (void)profile::GetString(File(), section, u"k", u"default", 1 + size % 200);
            (void)profile::GetInt(File(), section, u"K", -1);
        }
        if (!profile::WriteString(File(), u"A", u"k", u"written"))
            std::abort();
        if (profile::GetString(File(), u"A", u"k", u"") != u"written")
            std::abort();
        if (!profile::WriteString(File(), u"Other Section", u"Key", u"v2") ||
            profile::GetString(File(), u"other section", u"key", u"") != u"v2" ||
            profile::GetString(File(), u"A", u"k", u"") != u"written")
            std::abort();
    }
    return 0;
}
