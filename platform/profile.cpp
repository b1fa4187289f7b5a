#include "platform/profile.h"

#include "platform/codepage.h"
#include "platform/codepage_text.h"
#include "platform/files.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <locale.h>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::profile {

namespace {

// A write replaces the file by rename and does not fsync it: rename is atomic against a writer that is
// killed at any moment (a reader or the next writer sees the old file or the new one, never a part), which
// is the failure this layer guards against. fsync would only add protection against power loss, at a cost
// of milliseconds per key on every page action; the common Linux file systems already order the data of a
// file replaced by rename before the rename itself.

constexpr std::size_t kBlockBytes = kReadBlockBytes;
// Working memory that a thread keeps for its next call: the settings of a page are read key after key from
// the same file, and memory given back to the system after every call would be faulted in again by the next.
// What a file with a long line made it grow to beyond this is given back at once.
constexpr std::size_t kKeptBufferBytes = 8 * kBlockBytes;

// A thread's memory for the blocks of the file it reads, 2-byte aligned so that UTF-16 text is looked at
// where it was read.
class ReadBuffer {
public:
    std::size_t Bytes() const { return m_units * sizeof(char16_t); }
    char16_t* Data() { return m_data.get(); }
    // At least `bytes` bytes, the first `keep` of them kept.
    void Reserve(std::size_t bytes, std::size_t keep)
    {
        if (bytes <= Bytes())
            return;
        const std::size_t units = bytes / 2 + 1;
        std::unique_ptr<char16_t[]> grown(new char16_t[units]);
        if (keep > 0)
            std::memcpy(grown.get(), m_data.get(), keep);
        m_data = std::move(grown);
        m_units = units;
    }
    void Trim()
    {
        if (Bytes() > kKeptBufferBytes) {
            m_data.reset();
            m_units = 0;
        }
    }

private:
    std::unique_ptr<char16_t[]> m_data;
    std::size_t m_units = 0;
};

// The calling thread's buffer for the length of one call.
class BufferLease {
public:
    BufferLease() : m_buffer(Buffer()) {}
    ~BufferLease() { m_buffer.Trim(); }
    BufferLease(const BufferLease&) = delete;
    BufferLease& operator=(const BufferLease&) = delete;
    ReadBuffer& buffer() { return m_buffer; }

private:
    static ReadBuffer& Buffer()
    {
        thread_local ReadBuffer buffer;
        return buffer;
    }
    ReadBuffer& m_buffer;
};

enum class Encoding { Utf16, Bytes };

enum class LoadResult { Loaded, Missing, NotAFile, TooLarge, Failed };

// A settings file opened for reading: a regular file, no larger than kMaxFileSize, its encoding known.
struct OpenFile {
    LoadResult result = LoadResult::Failed;
    int error = 0;  // errno behind Missing and Failed
    int fd = -1;
    struct stat st {};
    Encoding encoding = Encoding::Bytes;
    std::uint64_t textBegin = 0;  // the text's first byte: after the byte-order mark of a UTF-16 file
    std::uint64_t textEnd = 0;    // past its last byte (a UTF-16 file's odd last byte left out)

    OpenFile() = default;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
    std::uint64_t RawOffset(std::uint64_t pos) const
    {
        return textBegin + (encoding == Encoding::Utf16 ? 2 * pos : pos);
    }
    std::uint64_t Count() const { return (textEnd - textBegin) / (encoding == Encoding::Utf16 ? 2 : 1); }
};

bool ReadAt(int fd, char* bytes, std::size_t size, std::uint64_t offset, std::size_t& got)
{
    got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, bytes + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// Opens the settings file `name` (in the folder `dirFd`, or as a path when it is -1). Only a regular file is
// a settings file, opened without waiting on anything else (files::OpenRegularFile); it stays non-blocking,
// which a regular file's reads never notice. Nothing past the size the file had when it was opened is read.
void Open(int dirFd, const char* name, OpenFile& file)
{
    const files::OpenedFile opened = files::OpenRegularFile(dirFd >= 0 ? dirFd : AT_FDCWD, name, O_RDONLY | O_NONBLOCK);
    if (opened.fd < 0) {
        file.result = opened.OtherKind()       ? LoadResult::NotAFile
                      : opened.error == ENOENT ? LoadResult::Missing
                                               : LoadResult::Failed;
        file.error = opened.error;  // none for a name that is no regular file
        return;
    }
    auto fail = [&](LoadResult result) {
        file.result = result;
        file.error = result == LoadResult::Failed ? errno : 0;
    };
    file.fd = opened.fd;
    file.st = opened.st;
    const struct stat& st = file.st;
    if (static_cast<std::uint64_t>(st.st_size) > kMaxFileSize)
        return fail(LoadResult::TooLarge);
    const auto size = static_cast<std::uint64_t>(st.st_size);
    char mark[2] = {};
    std::size_t got = 0;
    if (!ReadAt(file.fd, mark, 2, 0, got))
        return fail(LoadResult::Failed);
    file.result = LoadResult::Loaded;
    if (got == 2 && mark[0] == '\xFF' && mark[1] == '\xFE') {
        file.encoding = Encoding::Utf16;
        file.textBegin = 2;
        file.textEnd = 2 + (size - 2) / 2 * 2;
    } else {
        // An 8-bit file, or an empty one, which the classic calls write as 8-bit text.
        file.encoding = Encoding::Bytes;
        file.textBegin = 0;
        file.textEnd = size;
    }
}

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f'; }

std::u16string_view Trim(std::u16string_view s)
{
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// The blanks that may stand before a line's first character: the line's own spaces, and the byte-order mark
// a UTF-8 file may begin with (in UTF-16 text; in 8-bit text it is three bytes).
template <class T>
bool IsLeadingBlank(T c)
{
    return c == T(' ') || c == T('\t') || c == T('\v') || c == T('\f') || (sizeof(T) == 2 && c == T(0xFEFF));
}

template <class T>
bool IsLineEnd(T c)
{
    return c == T('\r') || c == T('\n');
}

// A line by its start, its line end and the start of the next line, as positions in the text (units of a
// UTF-16 file, bytes of an 8-bit one).
struct LinePlace {
    std::uint64_t begin = 0;
    std::uint64_t term = 0;
    std::uint64_t next = 0;
};

// Reads the text of a settings file block by block: a window of the text is in memory, from the line being
// looked at (the cursor, always a line start) on. A line that does not fit grows the window; nothing else is
// kept, so the memory is the block and the longest line.
template <class T>
class TextStream {
public:
    TextStream(const OpenFile& file, ReadBuffer& buffer) : m_file(file), m_buffer(buffer), m_count(file.Count()) {}

    bool Failed() const { return m_failed; }
    int Error() const { return m_error; }
    // The text's last unit, once the stream has reached its end; 0 for an empty text.
    T LastUnit() const { return m_last; }

    // With the cursor at a line start: moves it to the next line start whose first character after its
    // blanks is '['; false when there is none (the cursor then stands at the end of the text).
    bool SkipToBracketLine()
    {
        std::uint64_t from = m_cursor;
        for (;;) {
            const std::uint64_t end = m_winPos + m_winLen;
            for (std::uint64_t hit = FindBracket(from, end); hit < end; hit = FindBracket(hit + 1, end)) {
                const std::uint64_t start = LineStartBefore(hit);
                if (start != kNone) {
                    m_cursor = start;
                    return true;
                }
            }
            if (m_eof) {
                m_cursor = m_count;
                return false;
            }
            // Only the window's last line, which may go on in the next block, is kept.
            m_cursor = LastLineStart();
            if (!Fill())
                return false;
            from = end;
        }
    }

    // The line at the cursor, whole and with its line end in memory; false at the end of the text or when
    // the file cannot be read. `text` points at [begin, term) until the stream moves.
    bool Line(LinePlace& place, const T*& text)
    {
        if (m_cursor >= m_count && m_eof)
            return false;
        std::uint64_t scan = m_cursor;
        for (;;) {
            const T* data = Data();
            std::size_t rel = static_cast<std::size_t>(scan - m_winPos);
            while (rel < m_winLen && !IsLineEnd(data[rel]))
                ++rel;
            scan = m_winPos + rel;
            if (rel + 1 < m_winLen || (rel < m_winLen && (data[rel] == T('\n') || m_eof))) {
                const bool crlf = data[rel] == T('\r') && rel + 1 < m_winLen && data[rel + 1] == T('\n');
                place = {m_cursor, scan, scan + (crlf ? 2 : 1)};
                break;
            }
            if (rel >= m_winLen && m_eof) {
                if (m_cursor >= m_count)
                    return false;
                place = {m_cursor, scan, scan};
                break;
            }
            // The line, or the LF that may follow its CR, goes on in the next block.
            if (!Fill())
                return false;
        }
        text = Data() + (m_cursor - m_winPos);
        return true;
    }

    void MoveTo(std::uint64_t pos) { m_cursor = pos; }

private:
    static constexpr std::uint64_t kNone = ~std::uint64_t{0};

    T* Data() { return reinterpret_cast<T*>(m_buffer.Data()); }

    // Reads the next block after the window, keeping the window from the cursor on; false when the file cannot
    // be read. At the end of the text it reads nothing and sets m_eof. A long line doubles the window, so that
    // it is read and looked through in a time that grows with its length only.
    bool Fill()
    {
        constexpr std::size_t kBlockUnits = kBlockBytes / sizeof(T);
        const std::size_t keep = static_cast<std::size_t>(m_winPos + m_winLen - m_cursor);
        if (m_cursor > m_winPos && keep > 0)
            std::memmove(m_buffer.Data(), Data() + (m_cursor - m_winPos), keep * sizeof(T));
        m_winPos = m_cursor;
        m_winLen = keep;
        const std::uint64_t left = m_count - (m_winPos + m_winLen);
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(left, std::max(kBlockUnits, keep)));
        if (m_buffer.Bytes() / sizeof(T) < keep + want)
            m_buffer.Reserve((keep + want + kBlockUnits) * sizeof(T), keep * sizeof(T));
        std::size_t got = 0;
        if (want > 0 && !ReadAt(m_file.fd, reinterpret_cast<char*>(Data() + keep), want * sizeof(T),
                                m_file.RawOffset(m_winPos + m_winLen), got)) {
            m_failed = true;
            m_error = errno;
            return false;
        }
        const std::size_t units = got / sizeof(T);
        if constexpr (sizeof(T) == 2 && std::endian::native == std::endian::big)
            for (std::size_t i = keep; i < keep + units; ++i)
                Data()[i] = static_cast<T>((Data()[i] >> 8) | (Data()[i] << 8));
        m_winLen += units;
        if (units > 0)
            m_last = Data()[m_winLen - 1];
        if (units < want)
            m_count = m_winPos + m_winLen;  // the file was cut short meanwhile: what is there is the file
        if (m_winPos + m_winLen >= m_count)
            m_eof = true;
        return true;
    }

    std::uint64_t FindBracket(std::uint64_t from, std::uint64_t end)
    {
        if (from >= end)
            return end;
        const T* data = Data();
        const std::size_t rel = static_cast<std::size_t>(from - m_winPos);
        const std::size_t len = static_cast<std::size_t>(end - m_winPos);
        if constexpr (sizeof(T) == 1) {
            const void* hit = std::memchr(data + rel, '[', len - rel);
            return hit ? m_winPos + static_cast<std::size_t>(static_cast<const T*>(hit) - data) : end;
        } else if constexpr (std::endian::native == std::endian::little) {
            // The bracket's low byte is looked for with memchr: a hit is one at an even offset whose unit is
            // the bracket.
            const char* const bytes = reinterpret_cast<const char*>(data);
            std::size_t search = 2 * rel;
            while (search < 2 * len) {
                const void* hit = std::memchr(bytes + search, '[', 2 * len - search);
                if (!hit)
                    return end;
                const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - bytes);
                if (at % 2 == 0 && data[at / 2] == T('['))
                    return m_winPos + at / 2;
                search = at + 1;
            }
            return end;
        } else {
            std::size_t i = rel;
            while (i < len && data[i] != T('['))
                ++i;
            return m_winPos + i;
        }
    }

    // The start of the line that the bracket at `pos` stands in when only blanks stand before it there; kNone
    // otherwise. Looks back no further than the cursor, a line start; each blank is looked at for one bracket
    // only, so the search stays linear.
    std::uint64_t LineStartBefore(std::uint64_t pos)
    {
        const T* data = Data();
        const std::size_t floor = static_cast<std::size_t>(m_cursor - m_winPos);
        std::size_t p = static_cast<std::size_t>(pos - m_winPos);
        for (;;) {
            if (p > floor && IsLeadingBlank(data[p - 1])) {
                --p;
            } else if constexpr (sizeof(T) == 1) {
                // UTF-8's byte-order mark, when the code page is UTF-8; a bracket after any other byte sequence
                // is no line's first character.
                if (p >= floor + 3 && data[p - 3] == 0xEF && data[p - 2] == 0xBB && data[p - 1] == 0xBF &&
                    codepage::AnsiIsUtf8())
                    p -= 3;
                else
                    break;
            } else {
                break;
            }
        }
        return p == floor || IsLineEnd(data[p - 1]) ? m_winPos + p : kNone;
    }

    // The start of the window's last line, which may go on in the next block (its last unit may be a CR
    // whose LF follows); the cursor when the whole window is one line.
    std::uint64_t LastLineStart()
    {
        const T* data = Data();
        const std::size_t floor = static_cast<std::size_t>(m_cursor - m_winPos);
        if (m_winLen < 2 || m_winLen - 2 < floor)
            return m_cursor;
        std::size_t k = m_winLen - 2;
        while (k > floor && !IsLineEnd(data[k]))
            --k;
        if (!IsLineEnd(data[k]))
            return m_cursor;
        const bool crlf = data[k] == T('\r') && data[k + 1] == T('\n');
        return m_winPos + k + (crlf ? 2 : 1);
    }

    const OpenFile& m_file;
    ReadBuffer& m_buffer;
    std::uint64_t m_count;       // the text's length
    std::uint64_t m_cursor = 0;  // the line start being looked at
    std::uint64_t m_winPos = 0;  // the window: the text [m_winPos, m_winPos + m_winLen) is in memory
    std::size_t m_winLen = 0;
    bool m_eof = false;
    bool m_failed = false;
    int m_error = 0;
    T m_last = 0;
};

// A section header "[name]" (anything after the ']' is ignored); false for any other line.
bool HeaderName(std::u16string_view s, std::u16string_view& name)
{
    if (s.empty() || s.front() != u'[')
        return false;
    const std::size_t close = s.find(u']');
    if (close == std::u16string_view::npos)
        return false;
    name = Trim(s.substr(1, close - 1));
    return true;
}

// A key line "name=value"; false for blank lines, comments (';'), lines without '=' or without a name.
bool KeyLine(std::u16string_view s, std::u16string_view& name, std::u16string_view& value)
{
    if (s.empty() || s.front() == u';' || s.front() == u'[')
        return false;
    const std::size_t eq = s.find(u'=');
    if (eq == std::u16string_view::npos)
        return false;
    name = Trim(s.substr(0, eq));
    value = Trim(s.substr(eq + 1));
    return !name.empty();
}

bool IsAscii(const unsigned char* bytes, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        if (bytes[i] >= 0x80)
            return false;
    return true;
}

// The text of lines as UTF-16: a UTF-16 line where it lies, an 8-bit line decoded into memory reused for the
// next one, through the code page, which is opened the first time a line needs it.
class LineText {
public:
    // The line's text without the blanks before it; valid until the next call.
    std::u16string_view Content(const char16_t* text, std::size_t size)
    {
        std::u16string_view s(text, size);
        while (!s.empty() && IsLeadingBlank(s.front()))
            s.remove_prefix(1);
        return s;
    }
    std::u16string_view Content(const unsigned char* text, std::size_t size)
    {
        m_scratch.clear();
        if (IsAscii(text, size))
            m_scratch.append(text, text + size);
        else
            Converter().Decode(std::string_view(reinterpret_cast<const char*>(text), size), m_scratch);
        return Content(m_scratch.data(), m_scratch.size());
    }
    codepage::Converter& Converter()
    {
        if (!m_converter)
            m_converter.emplace(codepage::AnsiCodePage());
        return *m_converter;
    }

private:
    std::u16string m_scratch;
    std::optional<codepage::Converter> m_converter;
};

// Whether a line can hold a key or a header, from its first unit after the blanks: an empty line or a
// comment holds neither. Lines that may are looked at whole.
template <class T>
bool MayHoldKeyOrHeader(const T* text, std::size_t size)
{
    std::size_t i = 0;
    while (i < size && (text[i] == T(' ') || text[i] == T('\t') || text[i] == T('\v') || text[i] == T('\f')))
        ++i;
    return i < size && text[i] != T(';');
}

// Where a key stands: only the first section of a name counts, and in it the first key of a name.
struct Hit {
    std::optional<LinePlace> header;   // the section's header line
    std::optional<LinePlace> key;      // the key's line
    std::optional<LinePlace> lastKey;  // the section's last key line before `key` or, without it, in the whole section
    std::u16string fileKey;            // the key as the file spells it
    std::u16string value;              // its value without the quotes around it, cut to the size asked for
    bool failed = false;               // the file could not be read to where the answer stands
    int error = 0;
    bool textEndsLine = true;  // whether the text's last unit ends a line, once the whole text was read
};

// A value without the pair of matching quotes around it, when it has them.
std::u16string_view Unquoted(std::u16string_view value)
{
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// One pass: from bracket line to bracket line up to the section's header, then line by line through the
// section only, handing each key line to `onKey(name, value, line)` until it answers true. Lines before
// the key that ended the walk are noted as the section's last key. Flattened: the line loop runs once for
// every line of a large section, and left to itself the compiler stops inlining the stream's steps into it
// (a read through 50 MB of lines took twice as long).
template <class T, class OnKey>
[[gnu::flatten]] Hit WalkSection(const OpenFile& file, ReadBuffer& buffer, LineText& lines, std::u16string_view section,
                                 OnKey&& onKey)
{
    TextStream<T> stream(file, buffer);
    Hit hit;
    LinePlace line;
    const T* text = nullptr;
    while (!hit.header && stream.SkipToBracketLine()) {
        if (!stream.Line(line, text))
            break;
        std::u16string_view name;
        if (HeaderName(lines.Content(text, line.term - line.begin), name) && codepage::EqualsNoCase(name, section))
            hit.header = line;
        stream.MoveTo(line.next);
    }
    while (hit.header && stream.Line(line, text)) {
        const auto size = static_cast<std::size_t>(line.term - line.begin);
        if (MayHoldKeyOrHeader(text, size)) {
            const std::u16string_view s = lines.Content(text, size);
            std::u16string_view name, value;
            if (HeaderName(s, name))
                break;
            if (KeyLine(s, name, value)) {
                if (onKey(name, value, line, hit))
                    break;
                hit.lastKey = line;
            }
        }
        stream.MoveTo(line.next);
    }
    hit.failed = stream.Failed();
    hit.error = stream.Error();
    hit.textEndsLine = file.Count() == 0 || IsLineEnd(stream.LastUnit());
    return hit;
}

// Where `key` stands in `section`. `valueSize` is the buffer the value is read through (0 when the value
// is not wanted).
template <class T>
Hit Locate(const OpenFile& file, ReadBuffer& buffer, LineText& lines, std::u16string_view section,
           std::u16string_view key, std::size_t valueSize)
{
    return WalkSection<T>(file, buffer, lines, section,
                          [&](std::u16string_view name, std::u16string_view value, const LinePlace& line, Hit& hit) {
                              if (!codepage::EqualsNoCase(name, key))
                                  return false;
                              hit.key = line;
                              hit.fileKey = name;
                              if (valueSize > 0)
                                  hit.value = Unquoted(value).substr(0, valueSize - 1);
                              return true;
                          });
}

Hit Locate(const OpenFile& file, ReadBuffer& buffer, LineText& lines, std::u16string_view section,
           std::u16string_view key, std::size_t valueSize)
{
    if (file.encoding == Encoding::Utf16)
        return Locate<char16_t>(file, buffer, lines, section, key, valueSize);
    return Locate<unsigned char>(file, buffer, lines, section, key, valueSize);
}

std::u16string Cut(std::u16string_view s, std::size_t size)
{
    if (size == 0)
        return {};
    return std::u16string(s.substr(0, size - 1));
}

bool HasLineBreakOrNul(std::u16string_view s)
{
    return s.find_first_of(std::u16string_view(u"\r\n\0", 3)) != std::u16string_view::npos;
}

void Encode(Encoding encoding, std::u16string_view text, LineText& lines, std::string& out)
{
    if (encoding == Encoding::Utf16) {
        for (char16_t c : text) {
            out += static_cast<char>(c & 0xFF);
            out += static_cast<char>(c >> 8);
        }
        return;
    }
    // A character the file's code page cannot hold is written as '?', as 8-bit settings files always had it.
    lines.Converter().Encode(text, out, '?');
}

// A file's new bytes with `key` = `value` set in `section`: the old file's bytes up to `keepUntil`, then
// `inserted`, then the old bytes from `resumeAt` to the end of its text. A new file is only `inserted`.
struct Rewritten {
    std::uint64_t keepUntil = 0;
    std::string inserted;
    std::uint64_t resumeAt = 0;
};

Rewritten Rewrite(const OpenFile& file, const Hit& hit, bool exists, std::u16string_view section,
                  std::u16string_view key, std::u16string_view value, LineText& lines)
{
    const Encoding enc = exists ? file.encoding : Encoding::Utf16;
    Rewritten out;
    if (hit.key) {
        // In place: the line becomes key=value, with the file's spelling of the key and its own line end.
        std::u16string text = hit.fileKey;
        text += u'=';
        text += value;
        out.keepUntil = file.RawOffset(hit.key->begin);
        Encode(enc, text, lines, out.inserted);
        out.resumeAt = file.RawOffset(hit.key->term);
        return out;
    }

    std::u16string added;
    auto addKeyLine = [&] {
        added += key;
        added += u'=';
        added += value;
        added += u"\r\n";
    };
    if (hit.header) {
        // At the end of the section: after its last key, or after its header when it has none.
        const LinePlace& line = hit.lastKey ? *hit.lastKey : *hit.header;
        if (line.term == line.next)
            added += u"\r\n";
        addKeyLine();
        out.keepUntil = out.resumeAt = file.RawOffset(line.next);
        Encode(enc, added, lines, out.inserted);
        return out;
    }

    // A new section at the end of the file.
    if (!exists)
        out.inserted = "\xFF\xFE";
    else if (!hit.textEndsLine)
        added += u"\r\n";
    added += u'[';
    added += section;
    added += u"]\r\n";
    addKeyLine();
    Encode(enc, added, lines, out.inserted);
    out.keepUntil = out.resumeAt = exists ? file.textEnd : 0;
    return out;
}

bool WriteAll(int fd, const char* bytes, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Copies the old file's bytes [from, to) into `out` through `buffer`. False, errno set, when they cannot all be
// copied (the file was cut short meanwhile among them).
bool CopyRange(int in, std::uint64_t from, std::uint64_t to, int out, ReadBuffer& buffer)
{
    buffer.Reserve(kBlockBytes, 0);
    char* block = reinterpret_cast<char*>(buffer.Data());
    while (from < to) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockBytes, to - from));
        std::size_t got = 0;
        if (!ReadAt(in, block, want, from, got))
            return false;
        if (got == 0) {
            errno = EIO;
            return false;
        }
        if (!WriteAll(out, block, got))
            return false;
        from += got;
    }
    return true;
}

// The folder's descriptor, held with an exclusive lock: every writer of every program takes the lock of the
// folder before it reads the file it changes, so no two writes of one folder overlap. The lock is on the
// folder itself, so no lock file lies among the settings.
class FolderLock {
public:
    explicit FolderLock(const std::filesystem::path& folder)
    {
        m_fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0) {
            m_error = errno;
            return;
        }
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                m_error = errno;
                ::close(m_fd);
                m_fd = -2;
                return;
            }
        }
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);  // closing the descriptor releases the lock
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool Opened() const { return m_fd != -1; }
    bool Locked() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }
    int Error() const { return m_error; }  // errno of a failed open or lock

private:
    int m_fd = -1;
    int m_error = 0;
};

// The file a write changes: a settings path that is a symbolic link writes through to the file it names.
std::filesystem::path WriteTarget(const std::filesystem::path& file)
{
    std::error_code ec;
    if (std::filesystem::is_symlink(file, ec)) {
        const std::filesystem::path resolved = std::filesystem::weakly_canonical(file, ec);
        if (!ec)
            return resolved;
    }
    return file;
}

std::string TempName(const std::string& name)
{
    // Hidden, and ending in ".tmp", so a folder scan for settings or pictures never takes it; one fixed name
    // per file, reused by the next write, so a killed writer leaves at most one behind.
    std::string temp = "." + name + ".tmp";
    if (temp.size() > NAME_MAX)
        temp = ".settings-write.tmp";
    return temp;
}

// A text and, when there is one, the system's reason after it.
std::string WithReason(const char* text, int systemError)
{
    std::string out = text;
    if (systemError != 0) {
        out += ": ";
        out += std::strerror(systemError);
    }
    return out;
}

locale_t CLocale()
{
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return loc;
}

}  // namespace

ReadResult GetStringDetailed(const std::filesystem::path& file, std::u16string_view section, std::u16string_view key,
                             std::u16string_view defaultValue, std::size_t size, std::u16string& value,
                             int* systemError)
{
    OpenFile opened;
    Open(-1, file.c_str(), opened);
    int error = opened.result == LoadResult::Failed ? opened.error : 0;
    ReadResult result = ReadResult::IoError;
    switch (opened.result) {
    case LoadResult::Loaded: {
        BufferLease lease;
        LineText lines;
        Hit hit = Locate(opened, lease.buffer(), lines, Trim(section), Trim(key), size);
        if (hit.key) {
            if (systemError)
                *systemError = 0;
            value = std::move(hit.value);
            return ReadResult::Ok;
        }
        result = hit.failed ? ReadResult::IoError : ReadResult::Ok;
        error = hit.error;
        break;
    }
    case LoadResult::Missing: result = ReadResult::Missing; break;
    case LoadResult::NotAFile: result = ReadResult::NotAFile; break;
    case LoadResult::TooLarge: result = ReadResult::TooLarge; break;
    case LoadResult::Failed: break;
    }
    if (systemError)
        *systemError = error;
    // The default loses its trailing blanks, as the classic call strips them.
    while (!defaultValue.empty() && (defaultValue.back() == u' ' || defaultValue.back() == u'\t'))
        defaultValue.remove_suffix(1);
    value = Cut(defaultValue, size);
    return result;
}

std::u16string GetString(const std::filesystem::path& file, std::u16string_view section, std::u16string_view key,
                         std::u16string_view defaultValue, std::size_t size)
{
    std::u16string value;
    GetStringDetailed(file, section, key, defaultValue, size, value);
    return value;
}

bool ForEachKey(const std::filesystem::path& file, std::u16string_view section, std::size_t size,
                const std::function<void(std::u16string_view key, std::u16string_view value)>& onKey)
{
    OpenFile opened;
    Open(-1, file.c_str(), opened);
    if (opened.result == LoadResult::Missing)
        return true;
    if (opened.result != LoadResult::Loaded)
        return false;
    BufferLease lease;
    LineText lines;
    auto hand = [&](std::u16string_view name, std::u16string_view value, const LinePlace&, Hit&) {
        onKey(name, size > 0 ? Unquoted(value).substr(0, size - 1) : std::u16string_view());
        return false;
    };
    const Hit hit = opened.encoding == Encoding::Utf16
                        ? WalkSection<char16_t>(opened, lease.buffer(), lines, Trim(section), hand)
                        : WalkSection<unsigned char>(opened, lease.buffer(), lines, Trim(section), hand);
    return !hit.failed;
}

std::string ReadResultText(ReadResult result, int systemError)
{
    switch (result) {
    case ReadResult::Ok: return "read";
    case ReadResult::Missing: return "the file does not exist";
    case ReadResult::NotAFile: return "the file is not a regular file";
    case ReadResult::TooLarge:
        return "the file is larger than a settings file may be (" + std::to_string(kMaxFileSize >> 20) + " MiB)";
    case ReadResult::IoError: break;
    }
    return WithReason("the file could not be read", systemError);
}

int GetInt(const std::filesystem::path& file, std::u16string_view section, std::u16string_view key, int defaultValue)
{
    const std::u16string text = GetString(file, section, key, u"", 128);
    if (text.empty())
        return defaultValue;
    return ParseInt(text);
}

WriteResult WriteStringDetailed(const std::filesystem::path& file, std::u16string_view section, std::u16string_view key,
                                std::u16string_view value, int* systemError)
{
    int ignored = 0;
    int& error = systemError ? *systemError : ignored;
    error = 0;
    section = Trim(section);
    key = Trim(key);
    if (section.empty() || key.empty() || HasLineBreakOrNul(section) || HasLineBreakOrNul(key) ||
        section.find(u']') != std::u16string_view::npos || key.find(u'=') != std::u16string_view::npos ||
        key.front() == u'[' || key.front() == u';')
        return WriteResult::BadName;
    if (HasLineBreakOrNul(value))
        return WriteResult::BadValue;

    const std::filesystem::path target = WriteTarget(file);
    const std::string name = target.filename().string();
    if (name.empty() || name == "." || name == "..")
        return WriteResult::IoError;
    FolderLock lock(target.parent_path());
    if (!lock.Opened()) {
        error = lock.Error();
        return error == ENOENT ? WriteResult::NoFolder : WriteResult::NoAccess;
    }
    if (!lock.Locked()) {
        error = lock.Error();
        return WriteResult::IoError;
    }

    OpenFile old;
    Open(lock.Fd(), name.c_str(), old);
    switch (old.result) {
    case LoadResult::Loaded:
    case LoadResult::Missing: break;
    case LoadResult::NotAFile: return WriteResult::NotAFile;
    case LoadResult::TooLarge: return WriteResult::TooLarge;
    case LoadResult::Failed: error = old.error; return WriteResult::IoError;
    }
    const bool exists = old.result == LoadResult::Loaded;
    const struct stat& st = old.st;
    if (exists && ((st.st_mode & S_IWUSR) == 0 || ::faccessat(lock.Fd(), name.c_str(), W_OK, 0) != 0))
        return WriteResult::ReadOnly;

    BufferLease lease;
    LineText lines;
    const Hit hit = exists ? Locate(old, lease.buffer(), lines, section, key, 0) : Hit{};
    if (hit.failed) {
        error = hit.error;
        return WriteResult::IoError;
    }
    const Rewritten bytes = Rewrite(old, hit, exists, section, key, value, lines);

    const std::string temp = TempName(name);
    // A new file gets the usual mode of a created file (the umask applies); a replaced one keeps its own. The
    // temporary file is always made anew (never followed if something put a link there); one that a killed
    // writer left behind is removed first.
    const mode_t mode = exists ? (st.st_mode & 07777) : 0666;
    int fd = ::openat(lock.Fd(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno == EEXIST) {
        ::unlinkat(lock.Fd(), temp.c_str(), 0);
        fd = ::openat(lock.Fd(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    }
    if (fd < 0) {
        error = errno;
        return WriteResult::IoError;
    }
    bool ok = CopyRange(old.fd, 0, bytes.keepUntil, fd, lease.buffer()) &&
              WriteAll(fd, bytes.inserted.data(), bytes.inserted.size()) &&
              CopyRange(old.fd, bytes.resumeAt, exists ? old.textEnd : 0, fd, lease.buffer());
    if (ok && exists) {
        struct stat tst {};
        ok = ::fstat(fd, &tst) == 0;
        if (ok && (tst.st_mode & 07777) != mode)
            ok = ::fchmod(fd, mode) == 0;  // the umask took bits the file had
        if (ok && (tst.st_uid != st.st_uid || tst.st_gid != st.st_gid))
            (void)!::fchown(fd, st.st_uid, st.st_gid);  // best effort: only the owner or root may
    }
    if (!ok)
        error = errno;
    if (::close(fd) != 0 && ok) {
        error = errno;
        ok = false;
    }
    if (ok && ::renameat(lock.Fd(), temp.c_str(), lock.Fd(), name.c_str()) != 0) {
        error = errno;
        ok = false;
    }
    if (!ok) {
        ::unlinkat(lock.Fd(), temp.c_str(), 0);
        return WriteResult::IoError;
    }
    return WriteResult::Ok;
}

bool ValueReadsBack(std::u16string_view value, std::size_t size)
{
    if (size == 0 || value.size() > size - 1 || HasLineBreakOrNul(value))
        return false;
    return Trim(value).size() == value.size() && Unquoted(value).size() == value.size();
}

bool WriteString(const std::filesystem::path& file, std::u16string_view section, std::u16string_view key,
                 std::u16string_view value)
{
    return WriteStringDetailed(file, section, key, value) == WriteResult::Ok;
}

std::string WriteResultText(WriteResult result, int systemError)
{
    switch (result) {
    case WriteResult::Ok: return "written";
    case WriteResult::BadName: return "the section or key name is empty or holds a character a name cannot hold";
    case WriteResult::BadValue: return "the value holds a line break";
    case WriteResult::NoFolder: return "the file's folder does not exist";
    case WriteResult::NoAccess: return WithReason("the file's folder cannot be opened", systemError);
    case WriteResult::NotAFile: return ReadResultText(ReadResult::NotAFile);
    case WriteResult::TooLarge: return ReadResultText(ReadResult::TooLarge);
    case WriteResult::ReadOnly: return "the file is read-only";
    case WriteResult::IoError: break;
    }
    return WithReason("the file could not be written", systemError);
}

int ParseInt(std::u16string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;  // beyond every int: the result is clamped
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

double ParseReal(std::u16string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    // The decimal form only: sign, digits, point, digits, exponent; the longest such prefix counts.
    std::string number;
    auto digits = [&](std::size_t& j) {
        std::size_t count = 0;
        while (j < text.size() && text[j] >= u'0' && text[j] <= u'9') {
            number += static_cast<char>(text[j++]);
            ++count;
        }
        return count;
    };
    std::size_t j = i;
    if (j < text.size() && (text[j] == u'+' || text[j] == u'-'))
        number += static_cast<char>(text[j++]);
    std::size_t mantissa = digits(j);
    if (j < text.size() && text[j] == u'.') {
        number += '.';
        ++j;
        mantissa += digits(j);
    }
    if (mantissa == 0)
        return 0.0;
    if (j < text.size() && (text[j] == u'e' || text[j] == u'E')) {
        const std::size_t keep = number.size();
        std::size_t k = j + 1;
        number += 'e';
        if (k < text.size() && (text[k] == u'+' || text[k] == u'-'))
            number += static_cast<char>(text[k++]);
        if (digits(k) == 0)
            number.resize(keep);
    }
    return strtod_l(number.c_str(), nullptr, CLocale());
}

std::u16string FormatInt(int value)
{
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::u16string(buf, r.ptr);
}

std::u16string FormatReal(double value, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    if (decimals > 20)
        decimals = 20;
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (r.ec != std::errc())
        return u"0";
    return std::u16string(buf, r.ptr);
}

}  // namespace platform::profile
