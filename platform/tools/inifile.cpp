// inifile: the settings calls for programs outside the system (the job host), with the same lock and
// encoding rules as the programs themselves.
//
//   inifile get FILE SECTION KEY [DEFAULT] [--size N]   prints the value, as read through a buffer of N
//                                                       characters (128 unless told), and exits 0; a file
//                                                       that is there but cannot be read (not a regular
//                                                       file, too large, unreadable) exits 1 saying why
//   inifile set FILE SECTION KEY VALUE                  writes the value; exits 0, or 1 saying why not
//
// Arguments are UTF-8; a usage error exits 2.
#include "platform/codepage_text.h"
#include "platform/profile.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

int Usage()
{
    std::fputs("usage: inifile get FILE SECTION KEY [DEFAULT] [--size N]\n"
               "       inifile set FILE SECTION KEY VALUE\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string_view> args;
    std::size_t size = 128;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--size") {
            if (i + 1 >= argc)
                return Usage();
            const std::string_view n = argv[++i];
            const auto r = std::from_chars(n.data(), n.data() + n.size(), size);
            if (r.ec != std::errc() || r.ptr != n.data() + n.size() || size > 1u << 20) {
                std::fprintf(stderr, "inifile: --size takes a number of characters up to 1048576\n");
                return 2;
            }
            continue;
        }
        args.push_back(arg);
    }
    if (args.size() < 4)
        return Usage();

    std::vector<std::u16string> text;
    for (std::size_t i = 2; i < args.size(); ++i) {
        bool valid = true;
        text.push_back(platform::codepage::Utf8ToUtf16(args[i], &valid));
        if (!valid) {
            std::fprintf(stderr, "inifile: argument %zu is not UTF-8 text\n", i + 1);
            return 2;
        }
    }
    const std::filesystem::path file{std::string(args[1])};

    if (args[0] == "get" && args.size() <= 5) {
        const std::u16string def = args.size() == 5 ? text[2] : std::u16string();
        std::u16string read;
        int error = 0;
        const platform::profile::ReadResult r =
            platform::profile::GetStringDetailed(file, text[0], text[1], def, size, read, &error);
        if (r != platform::profile::ReadResult::Ok && r != platform::profile::ReadResult::Missing) {
            std::fprintf(stderr, "inifile: %s: %s\n", args[1].data(),
                         platform::profile::ReadResultText(r, error).c_str());
            return 1;
        }
        const std::string value = platform::codepage::Utf16ToUtf8(read);
        std::fwrite(value.data(), 1, value.size(), stdout);
        std::fputc('\n', stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (args[0] == "set" && args.size() == 5) {
        int error = 0;
        const platform::profile::WriteResult r =
            platform::profile::WriteStringDetailed(file, text[0], text[1], text[2], &error);
        if (r != platform::profile::WriteResult::Ok) {
            std::fprintf(stderr, "inifile: %s: %s\n", args[1].data(),
                         platform::profile::WriteResultText(r, error).c_str());
            return 1;
        }
        return 0;
    }
    return Usage();
}
