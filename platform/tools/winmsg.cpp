// winmsg: sends one WM_COPYDATA message to a window found by its title, as an outside sender does.
//
//   winmsg send TITLE DWDATA [TEXT]
//
// TEXT goes as NUL-terminated UTF-16LE (no data without TEXT). Prints the receiver's reply as a decimal
// number and exits 0; exits 1 when no window has the title, the window does not answer, or the link fails.
#include "platform/codepage_text.h"
#include "platform/winmsg.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: winmsg send TITLE DWDATA [TEXT]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || argc > 5 || std::string_view(argv[1]) != "send")
        return Usage();
    const std::string_view titleArg = argv[2];
    const std::u16string title = platform::codepage::Utf8ToUtf16(titleArg);

    const char* dw = argv[3];
    char* end = nullptr;
    errno = 0;
    const unsigned long long dwData = std::strtoull(dw, &end, 10);
    if (*dw < '0' || *dw > '9' || *end != '\0' || errno == ERANGE) {
        std::fprintf(stderr, "winmsg: DWDATA must be a decimal number: %s\n", dw);
        return 2;
    }

    std::vector<std::uint8_t> bytes;
    if (argc == 5)
        bytes = platform::winmsg::TextData(platform::codepage::Utf8ToUtf16(argv[4]));

    const auto r = platform::winmsg::SendCopyDataWithStatus(title, 0, dwData, bytes.data(), bytes.size());
    const std::string shown(titleArg);
    switch (r.status) {
    case platform::winmsg::SendStatus::Replied: std::printf("%lld\n", static_cast<long long>(r.reply)); return 0;
    case platform::winmsg::SendStatus::NoWindow:
        std::fprintf(stderr, "winmsg: no window has the title \"%s\"\n", shown.c_str());
        return 1;
    case platform::winmsg::SendStatus::TimedOut:
        std::fprintf(stderr, "winmsg: the window \"%s\" did not answer in time\n", shown.c_str());
        return 1;
    case platform::winmsg::SendStatus::Failed: break;
    }
    std::fprintf(stderr, "winmsg: the message to \"%s\" failed\n", shown.c_str());
    return 1;
}
