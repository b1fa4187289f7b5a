/*
 * Converts text between UTF-8, UTF-16 and the 8-bit code pages that iconv knows, and folds case
 * for comparing names. The UTF-8 and UTF-16 routines are written by hand, need no iconv, and turn
 * each bad sequence into U+FFFD. Converter opens one iconv descriptor for each direction. It uses
 * them only when the text is not all ASCII and the code page is not UTF-8. It reads bytes as
 * Latin-1 when iconv does not know the name. Case folding uses a C.UTF-8 locale that is made once
 * and then shared.
 */
#include "platform/codepage_text.h"

#include <bit>
#include <cerrno>
#include <clocale>
#include <cwctype>
#include <iconv.h>
#include <locale.h>

namespace platform::codepage {

namespace {

constexpr char16_t kReplacement = 0xFFFD;
// With an explicit byte order, iconv writes no byte-order mark, and its output bytes can be read
// directly as this machine's char16_t units.
constexpr const char* kUtf16Native = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

bool IsAscii(std::string_view bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

bool IsAscii(std::u16string_view text)
{
    for (char16_t c : text)
        if (c >= 0x80)
            return false;
    return true;
}

// No range check: callers pass at most 0x10FFFF. For example, U+00E9 gives 0xC0|0x03 and
// 0x80|0x29, which is C3 A9.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Case folding follows the full Unicode tables of the C.UTF-8 locale when the C library has it.
locale_t FoldLocale()
{
    // Made on first use and never freed. It stays null when the C library has no C.UTF-8 locale,
    // and FoldCase then folds nothing beyond ASCII.
    static const locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        return l;
    }();
    return loc;
}

}  // namespace

bool IsUtf8Name(std::string_view name)
{
    // Drops hyphens and underscores and lowers ASCII letters, so "UTF-8", "utf_8" and "Utf8" all
    // become "utf8".
    std::string n;
    for (char c : name)
        if (c != '-' && c != '_')
            n += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return n == "utf8";
}

std::u16string Utf8ToUtf16(std::string_view text, bool* valid)
{
    std::u16string out;
    // Each input byte yields at most one UTF-16 unit (a 4-byte sequence yields two), so this is an
    // upper bound.
    out.reserve(text.size());
    if (valid)
        *valid = true;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out += static_cast<char16_t>(b);
            ++i;
            continue;
        }
        int len = 0;
        char32_t cp = 0;
        char32_t min = 0;
        // C0 and C1 are not accepted as lead bytes because they could only start overlong ASCII,
        // and F5 and above would exceed U+10FFFF. A stray continuation byte such as 0x80 leaves
        // len at 0.
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
            cp = b & 0x1F;
            min = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            cp = b & 0x0F;
            min = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            cp = b & 0x07;
            min = 0x10000;
        }
        // A sequence cut short by the end of the text fails here, before any of its bytes are
        // read.
        bool ok = len > 0 && i + static_cast<std::size_t>(len) <= n;
        for (int k = 1; ok && k < len; ++k) {
            const unsigned char c = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((c & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (c & 0x3F);
        }
        // Rejects overlong forms, values past U+10FFFF and encoded surrogates. For example, E0 80
        // 80 decodes to 0, which is below 0x800.
        if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        if (!ok) {
            out += kReplacement;
            if (valid)
                *valid = false;
            // Only the lead byte is skipped, and the next byte is examined afresh, so E0 41 gives
            // U+FFFD and then 'A'.
            ++i;
            continue;
        }
        // For example, U+1F600 minus 0x10000 is 0xF600; 0xD800 + 0x3D gives 0xD83D and 0xDC00 +
        // 0x200 gives 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += static_cast<std::size_t>(len);
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // A high surrogate followed by a low one is joined into one code point, and the index then
        // skips the low one.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            const char32_t cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            AppendUtf8(out, cp);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}

char16_t FoldCase(char16_t c)
{
    // ASCII is folded by hand, so the common case needs no locale.
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
    if (c >= 0xD800 && c <= 0xDFFF)
        return c;
    const locale_t loc = FoldLocale();
    if (loc == static_cast<locale_t>(0))
        return c;
    const wint_t lower = towlower_l(static_cast<wint_t>(c), loc);
    // A result that does not fit in one unit leaves the character unchanged, so folding maps one
    // unit to exactly one unit.
    return lower <= 0xFFFF ? static_cast<char16_t>(lower) : c;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b)
{
    // Because folding keeps one unit per unit, strings of different lengths can never be equal,
    // and a positional comparison is enough.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && FoldCase(a[i]) != FoldCase(b[i]))
            return false;
    return true;
}

// m_utf8 comes from the name alone. A UTF-8 converter therefore opens no iconv descriptor, and its
// Known() stays false.
Converter::Converter(std::string codePage) : m_codePage(std::move(codePage)), m_utf8(IsUtf8Name(m_codePage))
{
    if (m_utf8)
        return;
    iconv_t to = iconv_open(kUtf16Native, m_codePage.c_str());
    iconv_t from = iconv_open(m_codePage.c_str(), kUtf16Native);
    // A failed iconv_open returns (iconv_t)-1, and only a working descriptor is kept, so null
    // means none. If only one direction opens, Known() is false.
    if (to != reinterpret_cast<iconv_t>(-1))
        m_toUtf16 = to;
    if (from != reinterpret_cast<iconv_t>(-1))
        m_fromUtf16 = from;
}

Converter::~Converter()
{
    if (m_toUtf16)
        iconv_close(static_cast<iconv_t>(m_toUtf16));
    if (m_fromUtf16)
        iconv_close(static_cast<iconv_t>(m_fromUtf16));
}

bool Converter::Decode(std::string_view bytes, std::u16string& out)
{
    // ASCII bytes are widened unchanged, which the header requires every code page to allow.
    if (IsAscii(bytes)) {
        out.append(bytes.begin(), bytes.end());
        return true;
    }
    if (m_utf8) {
        bool valid = true;
        out += Utf8ToUtf16(bytes, &valid);
        return valid;
    }
    // For an unknown code page, each byte becomes the code point of the same value.
    if (!Known()) {
        for (char c : bytes)
            out += static_cast<char16_t>(static_cast<unsigned char>(c));
        return true;
    }
    iconv_t cd = static_cast<iconv_t>(m_toUtf16);
    // Resets any shift state left over from an earlier call.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    bool clean = true;
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    // Output goes through a buffer of 256 units. E2BIG only means the buffer filled: the loop
    // appends what was written and continues from where iconv stopped.
    char16_t chunk[256];
    while (inLeft > 0) {
        char* outPtr = reinterpret_cast<char*>(chunk);
        std::size_t outLeft = sizeof chunk;
        const std::size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(chunk, static_cast<std::size_t>(reinterpret_cast<char16_t*>(outPtr) - chunk));
        if (r == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG)
                continue;
            // An undefined or incomplete byte sequence: one replacement, then go on after the byte.
            out += kReplacement;
            clean = false;
            ++in;
            --inLeft;
            // Clears the partial state iconv kept for the sequence it gave up on.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return clean;
}

bool Converter::Encode(std::u16string_view text, std::string& out, char replacement)
{
    if (IsAscii(text)) {
        out.append(text.begin(), text.end());
        return true;
    }
    if (m_utf8) {
        out += Utf16ToUtf8(text);
        // Utf16ToUtf8 has already written U+FFFD for each lone surrogate. This pass only finds out
        // whether there was one, so the result can be reported.
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char16_t c = text[i];
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
                ++i;
            else if (c >= 0xD800 && c <= 0xDFFF)
                return false;
        }
        return true;
    }
    if (!Known()) {
        bool clean = true;
        for (char16_t c : text) {
            // Without iconv, units up to U+00FF are written as the byte of the same value.
            if (c <= 0xFF) {
                out += static_cast<char>(c);
            } else {
                out += replacement;
                clean = false;
            }
        }
        return clean;
    }
    iconv_t cd = static_cast<iconv_t>(m_fromUtf16);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    bool clean = true;
    const char16_t* cursor = text.data();
    const char16_t* const end = text.data() + text.size();
    // Each iconv call writes at most 512 bytes. After E2BIG, the cursor taken back from in
    // continues where iconv stopped.
    char chunk[512];
    while (cursor < end) {
        char* in = reinterpret_cast<char*>(const_cast<char16_t*>(cursor));
        std::size_t inLeft = static_cast<std::size_t>(end - cursor) * sizeof(char16_t);
        char* outPtr = chunk;
        std::size_t outLeft = sizeof chunk;
        const std::size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(chunk, static_cast<std::size_t>(outPtr - chunk));
        // iconv consumes whole UTF-16 characters, so in stays on a char16_t boundary.
        cursor = reinterpret_cast<const char16_t*>(in);
        if (r == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG)
                continue;
            // A character the code page lacks (or an unpaired surrogate): the replacement stands for it.
            out += replacement;
            clean = false;
            const char16_t c = *cursor;
            const bool pair =
                c >= 0xD800 && c <= 0xDBFF && cursor + 1 < end && cursor[1] >= 0xDC00 && cursor[1] <= 0xDFFF;
            // A surrogate pair is one character, so both of its units are skipped and only one
            // replacement byte is written for it.
            cursor += pair ? 2 : 1;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    // Flush any shift state the code page keeps.
    char* outPtr = chunk;
    std::size_t outLeft = sizeof chunk;
    // With no input, iconv writes only the bytes that return a stateful encoding to its initial
    // state; stateless code pages write nothing.
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out.append(chunk, static_cast<std::size_t>(outPtr - chunk));
    return clean;
}

}  // namespace platform::codepage
