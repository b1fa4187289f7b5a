// Text helpers of the platform layer: UTF-8 and UTF-16, case-insensitive names, and conversion between
// UTF-16 and an 8-bit code page through iconv.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::codepage {

// UTF-8 to UTF-16; an invalid sequence becomes U+FFFD and clears *valid when given.
std::u16string Utf8ToUtf16(std::string_view text, bool* valid = nullptr);
// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// True for the names iconv gives UTF-8 ("UTF-8", "utf8", ...).
bool IsUtf8Name(std::string_view name);

// The lower-case form of one character, for names compared without regard to case.
char16_t FoldCase(char16_t c);
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);

// One conversion between UTF-16 and an 8-bit code page (an iconv name such as "CP1252" or "UTF-8").
// Characters of the ASCII range pass without iconv, so the code page must keep ASCII as it is (every ANSI
// code page does).
class Converter {
public:
    explicit Converter(std::string codePage);
    ~Converter();
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // True when iconv knows the code page; when it does not, bytes are read as Latin-1 and characters
    // beyond U+00FF are written as the replacement.
    bool Known() const { return m_toUtf16 != nullptr && m_fromUtf16 != nullptr; }
    bool IsUtf8() const { return m_utf8; }

    // Appends the UTF-16 form of `bytes`; a byte sequence the code page does not define becomes U+FFFD.
    // Returns false when that happened.
    bool Decode(std::string_view bytes, std::u16string& out);
    // Appends the code-page form of `text`; a character the code page cannot show becomes `replacement`
    // (with UTF-8 an unpaired surrogate becomes U+FFFD instead). Returns false when a character was
    // replaced.
    bool Encode(std::u16string_view text, std::string& out, char replacement);

private:
    std::string m_codePage;
    bool m_utf8 = false;
    void* m_toUtf16 = nullptr;    // iconv_t
    void* m_fromUtf16 = nullptr;  // iconv_t
};

}  // namespace platform::codepage
