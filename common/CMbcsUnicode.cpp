#include "common/CMbcsUnicode.h"

#include "platform/codepage.h"
#include "platform/codepage_text.h"

#include <QString>

#include <climits>
#include <cstring>
#include <optional>
#include <string>

namespace {

// The ANSI form of `src`, or nothing when the code page is unknown. Outside UTF-8, a base letter and the
// combining marks after it are first composed into one character where the code page has it ("e" + acute
// becomes "é"), and any character left without an equivalent becomes "#".
std::optional<std::string> ToAnsi(const char16_t* src)
{
    platform::codepage::Converter conv(platform::codepage::AnsiCodePage());
    if (!conv.IsUtf8() && !conv.Known())
        return std::nullopt;
    std::u16string text(src);
    if (!conv.IsUtf8()) {
        const QString composed = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()))
                                     .normalized(QString::NormalizationForm_C);
        text.assign(reinterpret_cast<const char16_t*>(composed.utf16()), static_cast<std::size_t>(composed.size()));
    }
    std::string out;
    conv.Encode(text, out, '#');
    return out;
}

}  // namespace

int CMbcsUnicode::MbcsToUnicode(char16_t* dest, int capacityChars, const char* src)
{
    if (!dest || capacityChars < 1)
        return 0;
    std::memset(dest, 0, static_cast<std::size_t>(capacityChars) * sizeof(char16_t));
    if (!src)
        return 0;
    platform::codepage::Converter conv(platform::codepage::AnsiCodePage());
    if (!conv.IsUtf8() && !conv.Known())
        return 0;
    std::u16string text;
    conv.Decode(src, text);
    if (text.size() >= static_cast<std::size_t>(capacityChars))
        return 0;
    std::memcpy(dest, text.data(), text.size() * sizeof(char16_t));
    return static_cast<int>(text.size());
}

int CMbcsUnicode::UnicodeToMbcs(char* dest, int capacityBytes, const char16_t* src)
{
    if (!dest || capacityBytes < 1)
        return 0;
    std::memset(dest, 0, static_cast<std::size_t>(capacityBytes));
    if (!src)
        return 0;
    const std::optional<std::string> bytes = ToAnsi(src);
    if (!bytes || bytes->size() >= static_cast<std::size_t>(capacityBytes))
        return 0;
    std::memcpy(dest, bytes->data(), bytes->size());
    return static_cast<int>(bytes->size());
}

int CMbcsUnicode::UnicodeToMbcsLength(const char16_t* src)
{
    if (!src)
        return 0;
    const std::optional<std::string> bytes = ToAnsi(src);
    if (!bytes || bytes->size() >= static_cast<std::size_t>(INT_MAX))
        return 0;
    return static_cast<int>(bytes->size()) + 1;
}
