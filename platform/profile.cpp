#include "platform/profile.h"

#include "platform/codepage.h"
#include "platform/codepage_text.h"

#include <bit>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <locale.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::profile {

namespace {

// A write replaces the file by rename and does not fsync it: rename is atomic against a writer that is
// killed at any moment (a reader or the next writer sees the old file or the new one, never a part), which
// is the failure this layer guards against. fsync would only add protection against power loss, at a cost
// of milliseconds per key on every page action; the common Linux file systems already order the data of a
// file replaced by rename before the rename itself.

enum class Encoding { Utf16, Bytes };

// One line of a file: its text [textBegin, textEnd) and its bytes, the content [rawBegin, rawTerm) and the
// line end [rawTerm, rawNext) (CR LF or LF; nothing on a last line without LF, even when it ends in a lone CR).
struct Line {
    std::size_t textBegin = 0;
    std::size_t textEnd = 0;
    std::size_t rawBegin = 0;
    std::size_t rawTerm = 0;
    std::size_t rawNext = 0;
};

struct Document {
    Encoding encoding = Encoding::Utf16;
    std::string raw;      // the file's bytes, as read
    std::u16string text;  // the decoded text of the lines
    std::vector<Line> lines;
};

enum class LoadResult { Loaded, Missing, Failed };

bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

std::u16string_view Trim(std::u16string_view s)
{
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

bool ReadAll(int fd, std::string& out)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    out.clear();
    if (st.st_size > 0)
        out.reserve(static_cast<std::size_t>(st.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return true;
        out.append(chunk, static_cast<std::size_t>(n));
    }
}

void SplitUtf16(Document& doc)
{
    // An odd last byte cannot belong to the text; it is left out so that what is appended stays aligned.
    if (doc.raw.size() % 2 != 0)
        doc.raw.pop_back();
    const std::size_t n = (doc.raw.size() - 2) / 2;
    doc.text.resize(n);
    std::memcpy(doc.text.data(), doc.raw.data() + 2, n * 2);
    if constexpr (std::endian::native == std::endian::big)
        for (char16_t& c : doc.text)
            c = static_cast<char16_t>((c >> 8) | (c << 8));
    doc.lines.reserve(n / 16 + 4);
    // Line ends are found in the bytes with memchr: an LF is the byte 0x0A at an even offset from the text's
    // start, followed by 0x00.
    const char* const bytes = doc.raw.data() + 2;
    const std::size_t byteCount = 2 * n;
    const char16_t* const text = doc.text.data();
    std::size_t begin = 0;
    std::size_t search = 0;
    while (begin < n) {
        std::size_t lf = n;
        while (search < byteCount) {
            const void* hit = std::memchr(bytes + search, '\n', byteCount - search);
            if (!hit)
                break;
            const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - bytes);
            search = at + 1;
            if (at % 2 == 0 && text[at / 2] == u'\n') {
                lf = at / 2;
                break;
            }
        }
        if (lf == n)
            search = byteCount;
        const std::size_t next = lf < n ? lf + 1 : n;
        std::size_t end = lf;
        if (lf < n && end > begin && text[end - 1] == u'\r')
            --end;
        doc.lines.push_back({begin, end, 2 + 2 * begin, 2 + 2 * end, 2 + 2 * next});
        begin = next;
    }
}

void SplitBytes(Document& doc)
{
    codepage::Converter conv(codepage::AnsiCodePage());
    const std::string_view raw = doc.raw;
    std::size_t begin = 0;
    while (begin < raw.size()) {
        const std::size_t lf = raw.find('\n', begin);
        const std::size_t next = lf == std::string_view::npos ? raw.size() : lf + 1;
        std::size_t end = lf == std::string_view::npos ? raw.size() : lf;
        if (lf != std::string_view::npos && end > begin && raw[end - 1] == '\r')
            --end;
        Line line;
        line.textBegin = doc.text.size();
        conv.Decode(raw.substr(begin, end - begin), doc.text);
        line.textEnd = doc.text.size();
        line.rawBegin = begin;
        line.rawTerm = end;
        line.rawNext = next;
        doc.lines.push_back(line);
        begin = next;
    }
}

LoadResult Load(int dirFd, const char* name, Document& doc, struct stat* st)
{
    const int fd = dirFd >= 0 ? ::openat(dirFd, name, O_RDONLY | O_CLOEXEC) : ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? LoadResult::Missing : LoadResult::Failed;
    const bool ok = ReadAll(fd, doc.raw) && (!st || ::fstat(fd, st) == 0);
    ::close(fd);
    if (!ok)
        return LoadResult::Failed;
    // An empty file holds nothing to say its encoding; it is written like a new file.
    if (doc.raw.empty() || (doc.raw.size() >= 2 && doc.raw[0] == '\xFF' && doc.raw[1] == '\xFE')) {
        doc.encoding = Encoding::Utf16;
        if (doc.raw.empty())
            return LoadResult::Loaded;
        SplitUtf16(doc);
    } else {
        doc.encoding = Encoding::Bytes;
        SplitBytes(doc);
    }
    return LoadResult::Loaded;
}

// A line's text without the spaces before it (and without the byte-order mark a UTF-8 file may begin with).
std::u16string_view Content(const Document& doc, const Line& line)
{
    std::u16string_view s = std::u16string_view(doc.text).substr(line.textBegin, line.textEnd - line.textBegin);
    while (!s.empty() && (IsSpace(s.front()) || s.front() == 0xFEFF))
        s.remove_prefix(1);
    return s;
}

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

// Where a key stands: only the first section of a name counts, and in it the first key of a name.
struct Hit {
    long header = -1;   // the section's header line
    long key = -1;      // the key's line
    long lastKey = -1;  // the section's last key line before `key` or, without it, in the whole section
    std::u16string_view fileKey;
    std::u16string_view value;
};

Hit Locate(const Document& doc, std::u16string_view section, std::u16string_view key)
{
    Hit hit;
    for (std::size_t i = 0; i < doc.lines.size(); ++i) {
        const std::u16string_view s = Content(doc, doc.lines[i]);
        std::u16string_view name, value;
        if (HeaderName(s, name)) {
            if (hit.header >= 0)
                break;
            if (codepage::EqualsNoCase(name, section))
                hit.header = static_cast<long>(i);
        } else if (hit.header >= 0 && KeyLine(s, name, value)) {
            if (codepage::EqualsNoCase(name, key)) {
                hit.key = static_cast<long>(i);
                hit.fileKey = name;
                hit.value = value;
                break;
            }
            hit.lastKey = static_cast<long>(i);
        }
    }
    return hit;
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

void Encode(Encoding encoding, std::u16string_view text, std::string& out)
{
    if (encoding == Encoding::Utf16) {
        for (char16_t c : text) {
            out += static_cast<char>(c & 0xFF);
            out += static_cast<char>(c >> 8);
        }
        return;
    }
    // A character the file's code page cannot hold is written as '?', as 8-bit settings files always had it.
    codepage::Converter conv(codepage::AnsiCodePage());
    conv.Encode(text, out, '?');
}

// The file's new bytes with `key` = `value` set in `section`.
std::string Rewrite(const Document& doc, bool exists, std::u16string_view section, std::u16string_view key,
                    std::u16string_view value)
{
    const Encoding enc = exists && !doc.raw.empty() ? doc.encoding : Encoding::Utf16;
    std::string out;
    out.reserve(doc.raw.size() + 2 * (section.size() + key.size() + value.size()) + 16);
    const Hit hit = exists ? Locate(doc, section, key) : Hit{};

    if (hit.key >= 0) {
        // In place: the line becomes key=value, with the file's spelling of the key and its own line end.
        const Line& line = doc.lines[static_cast<std::size_t>(hit.key)];
        out.append(doc.raw, 0, line.rawBegin);
        std::u16string text(hit.fileKey);
        text += u'=';
        text += value;
        Encode(enc, text, out);
        out.append(doc.raw, line.rawTerm, std::string::npos);
        return out;
    }

    std::u16string added;
    auto addKeyLine = [&] {
        added += key;
        added += u'=';
        added += value;
        added += u"\r\n";
    };
    if (hit.header >= 0) {
        // At the end of the section: after its last key, or after its header when it has none.
        const Line& line = doc.lines[static_cast<std::size_t>(hit.lastKey >= 0 ? hit.lastKey : hit.header)];
        out.append(doc.raw, 0, line.rawNext);
        if (line.rawTerm == line.rawNext)
            added += u"\r\n";
        addKeyLine();
        Encode(enc, added, out);
        out.append(doc.raw, line.rawNext, std::string::npos);
        return out;
    }

    // A new section at the end of the file.
    if (doc.raw.empty())
        out += "\xFF\xFE";
    else
        out += doc.raw;
    if (!doc.lines.empty() && doc.lines.back().rawTerm == doc.lines.back().rawNext)
        added += u"\r\n";
    added += u'[';
    added += section;
    added += u"]\r\n";
    addKeyLine();
    Encode(enc, added, out);
    return out;
}

bool WriteAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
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
        if (m_fd < 0)
            return;
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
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

private:
    int m_fd = -1;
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

locale_t CLocale()
{
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return loc;
}

}  // namespace

std::u16string GetString(const std::filesystem::path& file, std::u16string_view section, std::u16string_view key,
                         std::u16string_view defaultValue, std::size_t size)
{
    Document doc;
    if (Load(-1, file.c_str(), doc, nullptr) == LoadResult::Loaded) {
        const Hit hit = Locate(doc, Trim(section), Trim(key));
        if (hit.key >= 0) {
            std::u16string_view value = hit.value;
            // A pair of matching quotes around the value is removed.
            if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            return Cut(value, size);
        }
    }
    // The default loses its trailing blanks, as the classic call strips them.
    while (!defaultValue.empty() && (defaultValue.back() == u' ' || defaultValue.back() == u'\t'))
        defaultValue.remove_suffix(1);
    return Cut(defaultValue, size);
}

int GetInt(const std::filesystem::path& file, std::u16string_view section, std::u16string_view key, int defaultValue)
{
    const std::u16string text = GetString(file, section, key, u"", 128);
    if (text.empty())
        return defaultValue;
    return ParseInt(text);
}

WriteResult WriteStringDetailed(const std::filesystem::path& file, std::u16string_view section,
                                std::u16string_view key, std::u16string_view value)
{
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
    if (!lock.Opened())
        return WriteResult::NoFolder;
    if (!lock.Locked())
        return WriteResult::IoError;

    Document doc;
    struct stat st {};
    const LoadResult loaded = Load(lock.Fd(), name.c_str(), doc, &st);
    if (loaded == LoadResult::Failed)
        return WriteResult::IoError;
    const bool exists = loaded == LoadResult::Loaded;
    if (exists && ((st.st_mode & S_IWUSR) == 0 || ::faccessat(lock.Fd(), name.c_str(), W_OK, 0) != 0))
        return WriteResult::ReadOnly;

    const std::string bytes = Rewrite(doc, exists, section, key, value);

    const std::string temp = TempName(name);
    ::unlinkat(lock.Fd(), temp.c_str(), 0);
    // A new file gets the usual mode of a created file (the umask applies); a replaced one keeps its own.
    const int fd = ::openat(lock.Fd(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
    if (fd < 0)
        return WriteResult::IoError;
    bool ok = WriteAll(fd, bytes);
    if (ok && exists) {
        ok = ::fchmod(fd, st.st_mode & 07777) == 0;
        struct stat tst {};
        if (ok && ::fstat(fd, &tst) == 0 && (tst.st_uid != st.st_uid || tst.st_gid != st.st_gid))
            (void)!::fchown(fd, st.st_uid, st.st_gid);  // best effort: only the owner or root may
    }
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = ::renameat(lock.Fd(), temp.c_str(), lock.Fd(), name.c_str()) == 0;
    if (!ok) {
        ::unlinkat(lock.Fd(), temp.c_str(), 0);
        return WriteResult::IoError;
    }
    return WriteResult::Ok;
}

bool WriteString(const std::filesystem::path& file, std::u16string_view section, std::u16string_view key,
                 std::u16string_view value)
{
    return WriteStringDetailed(file, section, key, value) == WriteResult::Ok;
}

const char* WriteResultText(WriteResult result)
{
    switch (result) {
    case WriteResult::Ok:
        return "written";
    case WriteResult::BadName:
        return "the section or key name is empty or holds a character a name cannot hold";
    case WriteResult::BadValue:
        return "the value holds a line break";
    case WriteResult::NoFolder:
        return "the file's folder does not exist";
    case WriteResult::ReadOnly:
        return "the file is read-only";
    case WriteResult::IoError:
        return "the file could not be written";
    }
    return "the file could not be written";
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
