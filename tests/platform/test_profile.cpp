// Settings files: the read and write rules as tables of cases, once for each encoding, and the
// guarantees of a write (atomic, locked, refusals).
#include "platform/codepage.h"
#include "platform/profile.h"
#include "tests/support/Fifo.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

namespace profile = platform::profile;
using testsupport::ReadBytes;
using testsupport::TempFolder;
using testsupport::WriteBytes;

namespace {

// Each ProfileRules test runs once with a UTF-16 file and once with an 8-bit CP1252 file.
enum class Enc { Utf16, Cp1252 };

// The bytes of `text` in the encoding: UTF-16LE with BOM, or the 8-bit code page (the tables keep to
// characters whose CP1252 byte is their own code).
std::string Encode(Enc enc, std::u16string_view text)
{
    if (enc == Enc::Utf16)
        return testsupport::Utf16File(text);
    std::string out;
    for (char16_t c : text) {
        // Each character is written as its own byte; 0x80 to 0x9F are left out because CP1252 puts
        // other characters at those bytes, so such a character fails the test instead of being
        // written wrongly.
        EXPECT_TRUE(c < 0x80 || (c >= 0xA0 && c <= 0xFF)) << "not a one-to-one CP1252 character";
        out += static_cast<char>(c);
    }
    return out;
}

// Turns each unit below 0x80 into one byte and any other into two, e.g. U+00E4 gives 0xC3 0xA4;
// the comparisons go through it so that gtest prints differing values as text.
std::string Utf8(std::u16string_view s)
{
    std::string out;
    for (char16_t c : s) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

class ProfileRules : public ::testing::TestWithParam<Enc> {
protected:
    // The CP1252 run points the ANSI page at CP1252 so 8-bit files are read through it; the UTF-16
    // run passes the empty name, which restores the system page, and TearDown restores it after
    // each test.
    void SetUp() override { platform::codepage::SetAnsiCodePageForTests(GetParam() == Enc::Cp1252 ? "CP1252" : ""); }
    void TearDown() override { platform::codepage::SetAnsiCodePageForTests(""); }
    // A new temporary folder for each test.
    TempFolder dir;
};

// The text holds a comment and a key before any section, each quoting case, LF, lone-CR and CRLF
// line ends, a section made only of CR-ended lines, a later duplicate of [General] in other case,
// and a last line with no line end.
const char16_t* const kReadFile = u"; a comment before everything\r\n"
                                  u"orphan=before any section\r\n"
                                  u"[General]\r\n"
                                  u"  Name  =  Value with spaces   \r\n"
                                  u"Empty=\r\n"
                                  u"Quoted=\"  quoted  \"\r\n"
                                  u"Single='single'\r\n"
                                  u"OnlyQuotes=\"\"\r\n"
                                  u"Mismatch=\"abc'\r\n"
                                  u"OneQuote=\"\r\n"
                                  u"NoEquals\r\n"
                                  u"My Key=inner spaces\r\n"
                                  u"Dup=first\r\n"
                                  u"Dup=second\r\n"
                                  u"Number=12abc\r\n"
                                  u"Negative= -42\r\n"
                                  u"Huge=99999999999\r\n"
                                  u"Long=0123456789\r\n"
                                  u"\u00DCmlaut=\u00E4\u00F6\u00FC\r\n"
                                  u";Commented=1\r\n"
                                  u"LfOnly=lf\n"
                                  u"CrOnly=cr\rCrNext=after a lone CR\r\n"
                                  u"[ Spaced Section ]\r\n"
                                  u"Key=spaced\r\n"
                                  u"[Cr Section]\rKey=in a CR section\r"
                                  u"[general]\r\n"
                                  u"Second=in the duplicate section\r\n"
                                  u"[Other]\r\n"
                                  u"Dup=other\r\n"
                                  u"Last=no line end";

TEST_P(ProfileRules, ReadTable)
{
    const auto file = dir / "read.ini";
    WriteBytes(file, Encode(GetParam(), kReadFile));

    struct Row {
        const char* rule;
        std::u16string section, key, def;
        std::size_t size;
        std::u16string expected;
    };
    // Quotes are removed only when the same kind stands at both ends; [general] is a later
    // duplicate of [General], so its Second is never seen; size counts the terminator as a C
    // buffer would, so 5 gives the 4 units 0123, and 0 or 1 gives nothing; the default is cut to
    // the same size and loses trailing blanks.
    const std::vector<Row> rows = {
        {"value trimmed", u"General", u"Name", u"d", 128, u"Value with spaces"},
        {"names without regard to case", u"general", u"NAME", u"d", 128, u"Value with spaces"},
        {"names in the call trimmed", u" General ", u"Name ", u"d", 128, u"Value with spaces"},
        {"empty value is a value", u"General", u"Empty", u"d", 128, u""},
        {"missing key gives the default", u"General", u"Nope", u"d", 128, u"d"},
        {"missing section gives the default", u"Nope", u"Name", u"d", 128, u"d"},
        {"double quotes removed, inside kept", u"General", u"Quoted", u"d", 128, u"  quoted  "},
        {"single quotes removed", u"General", u"Single", u"d", 128, u"single"},
        {"only quotes give empty", u"General", u"OnlyQuotes", u"d", 128, u""},
        {"mismatched quotes kept", u"General", u"Mismatch", u"d", 128, u"\"abc'"},
        {"one quote kept", u"General", u"OneQuote", u"d", 128, u"\""},
        {"line without = is no key", u"General", u"NoEquals", u"d", 128, u"d"},
        {"spaces inside a key name count", u"General", u"My Key", u"d", 128, u"inner spaces"},
        {"...so they must match", u"General", u"MyKey", u"d", 128, u"d"},
        {"first of duplicate keys", u"General", u"Dup", u"d", 128, u"first"},
        {"only the first of duplicate sections", u"General", u"Second", u"d", 128, u"d"},
        {"key before any section is in none", u"General", u"orphan", u"d", 128, u"d"},
        {"comment line is no key", u"General", u";Commented", u"d", 128, u"d"},
        {"commented key is missing", u"General", u"Commented", u"d", 128, u"d"},
        {"LF line end", u"General", u"LfOnly", u"d", 128, u"lf"},
        {"CR line end", u"General", u"CrOnly", u"d", 128, u"cr"},
        {"line after a lone CR", u"General", u"CrNext", u"d", 128, u"after a lone CR"},
        {"section of CR-ended lines", u"Cr Section", u"Key", u"d", 128, u"in a CR section"},
        {"section name trimmed in the file", u"Spaced Section", u"Key", u"d", 128, u"spaced"},
        {"same key in another section", u"Other", u"Dup", u"d", 128, u"other"},
        {"last line without line end", u"Other", u"Last", u"d", 128, u"no line end"},
        {"non-ASCII names and values", u"General", u"\u00FCMLAUT", u"d", 128, u"\u00E4\u00F6\u00FC"},
        {"value cut to size - 1", u"General", u"Long", u"d", 5, u"0123"},
        {"size 1 gives empty", u"General", u"Long", u"d", 1, u""},
        {"size 0 gives empty", u"General", u"Long", u"d", 0, u""},
        {"default cut too", u"General", u"Nope", u"abcdef", 4, u"abc"},
        {"default loses trailing blanks", u"General", u"Nope", u"dflt  ", 128, u"dflt"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rule);
        // Both sides go through Utf8 so that a mismatch prints readable text.
        EXPECT_EQ(Utf8(profile::GetString(file, row.section, row.key, row.def, row.size)), Utf8(row.expected));
    }

    struct IntRow {
        const char* rule;
        std::u16string key;
        int expected;
    };
    // Huge is clamped to 2147483647 rather than wrapped; OnlyQuotes becomes empty once its quotes
    // are removed and so gives the default 7, while Name, which holds no digits, gives 0.
    const std::vector<IntRow> ints = {
        {"leading number", u"Number", 12},          {"sign after spaces", u"Negative", -42},
        {"no number gives 0", u"Name", 0},          {"empty value gives the default", u"Empty", 7},
        {"missing gives the default", u"Nope", 7},  {"clamped, not wrapped", u"Huge", 2147483647},
        {"quotes removed first", u"OnlyQuotes", 7},
    };
    for (const IntRow& row : ints) {
        SCOPED_TRACE(row.rule);
        EXPECT_EQ(profile::GetInt(file, u"General", row.key, 7), row.expected);
    }
}

TEST_P(ProfileRules, WriteTable)
{
    struct Row {
        const char* rule;
        std::u16string before, section, key, value, after;
    };
    // A replaced line is written as key=value, losing its spaces but keeping the file's spelling
    // of the key and the line's own end, and every other line stays byte for byte; a new key
    // follows the section's last key line, ahead of blank and comment lines before the next
    // header; added lines end in CRLF, a missing last line end gets CRLF first, and a lone CR
    // counts as a line end.
    const std::vector<Row> rows = {
        {"replaced in place, every other line kept", u"; head\r\n[A]\r\nx = 1\r\n  y=2  \r\n[B]\r\nx=3\r\n", u"A", u"x",
         u"9", u"; head\r\n[A]\r\nx=9\r\n  y=2  \r\n[B]\r\nx=3\r\n"},
        {"the file's spelling of the key kept", u"[Sec]\r\nKeyName=1\r\n", u"sec", u"KEYNAME", u"2",
         u"[Sec]\r\nKeyName=2\r\n"},
        {"the line's own LF end kept", u"[A]\nx=1\ny=2\n", u"A", u"x", u"5", u"[A]\nx=5\ny=2\n"},
        {"missing key after the section's last key", u"[A]\r\nx=1\r\n\r\n[B]\r\nz=1\r\n", u"A", u"new", u"v",
         u"[A]\r\nx=1\r\nnew=v\r\n\r\n[B]\r\nz=1\r\n"},
        {"comment before the next section stays with it", u"[A]\r\nx=1\r\n; about B\r\n[B]\r\n", u"A", u"y", u"2",
         u"[A]\r\nx=1\r\ny=2\r\n; about B\r\n[B]\r\n"},
        {"section without keys gets it after its header", u"[A]\r\n[B]\r\n", u"A", u"k", u"v",
         u"[A]\r\nk=v\r\n[B]\r\n"},
        {"missing section at the end of the file", u"[A]\r\nx=1\r\n", u"C", u"k", u"v",
         u"[A]\r\nx=1\r\n[C]\r\nk=v\r\n"},
        {"last line without line end, key added", u"[A]\r\nx=1", u"A", u"y", u"2", u"[A]\r\nx=1\r\ny=2\r\n"},
        {"last line without line end, section added", u"[A]\r\nx=1", u"B", u"k", u"v", u"[A]\r\nx=1\r\n[B]\r\nk=v\r\n"},
        {"a lone CR ends the last line", u"[A]\r\nx=1\r", u"B", u"k", u"v", u"[A]\r\nx=1\r[B]\r\nk=v\r\n"},
        {"CR-only lines: replaced in place, CR ends kept", u"[A]\rx=1\ry=2\r", u"A", u"x", u"5", u"[A]\rx=5\ry=2\r"},
        {"CR-only lines: key added after the section's last key", u"[A]\rx=1\r[B]\rz=1\r", u"A", u"new", u"v",
         u"[A]\rx=1\rnew=v\r\n[B]\rz=1\r"},
        // An empty 8-bit file stays 8-bit, as the classic calls write it; a UTF-16 file of nothing but its
        // byte-order mark stays UTF-16.
        {"empty file gets the section in its encoding", u"", u"S", u"k", u"v", u"[S]\r\nk=v\r\n"},
        {"last line without line end, replaced", u"[A]\r\nx=1", u"A", u"x", u"22", u"[A]\r\nx=22"},
        {"first of duplicate keys replaced", u"[A]\r\nd=1\r\nd=2\r\n[A]\r\nd=3\r\n", u"A", u"d", u"9",
         u"[A]\r\nd=9\r\nd=2\r\n[A]\r\nd=3\r\n"},
        {"key of a duplicate section goes to the first", u"[A]\r\nx=1\r\n[B]\r\n[A]\r\ny=1\r\n", u"A", u"y", u"2",
         u"[A]\r\nx=1\r\ny=2\r\n[B]\r\n[A]\r\ny=1\r\n"},
        {"empty value", u"[A]\r\nx=1\r\n", u"A", u"x", u"", u"[A]\r\nx=\r\n"},
        {"names written trimmed", u"[A]\r\n", u" A ", u" k ", u"v", u"[A]\r\nk=v\r\n"},
        {"value written as given", u"[A]\r\n", u"A", u"k", u" \"q\" ", u"[A]\r\nk= \"q\" \r\n"},
        {"key line with a comment key next to it", u"[A]\r\n;x=0\r\nx=1\r\n", u"A", u"x", u"2",
         u"[A]\r\n;x=0\r\nx=2\r\n"},
        {"non-ASCII value", u"[A]\r\nx=1\r\n", u"A", u"x", u"\u00E4\u00DF", u"[A]\r\nx=\u00E4\u00DF\r\n"},
        {"keys before any section left alone", u"x=0\r\n[A]\r\nx=1\r\n", u"A", u"x", u"2", u"x=0\r\n[A]\r\nx=2\r\n"},
    };
    const auto file = dir / "write.ini";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rule);
        // Each row starts from fresh content in the run's encoding and expects the result in that
        // same encoding, so a write keeps the file's encoding.
        WriteBytes(file, Encode(GetParam(), row.before));
        EXPECT_TRUE(profile::WriteString(file, row.section, row.key, row.value));
        EXPECT_EQ(ReadBytes(file), Encode(GetParam(), row.after));
    }
}

// A file is read block by block: lines that straddle the end of a block, cut at each of their units (between
// CR and LF among them), and a line longer than several blocks, read and are written as they are in one piece.
TEST_P(ProfileRules, LinesAcrossReadBlocks)
{
    // A UTF-16 unit takes two bytes, so a block holds half as many units as in an 8-bit file.
    const std::size_t blockUnits = profile::kReadBlockBytes / (GetParam() == Enc::Utf16 ? 2 : 1);
    const std::u16string content = u"[A]\r\nx=1\r\n  [B]\r\ny=2\r\n";
    const auto file = dir / "blocks.ini";
    // cut runs from 0 up to content.size(), so the boundary falls before every unit of the
    // content, between each CR and LF, and right after its end.
    for (std::size_t cut = 0; cut <= content.size(); ++cut) {
        SCOPED_TRACE(cut);
        // A comment line that ends `cut` units before the end of the first block.
        const std::u16string head = u";" + std::u16string(blockUnits - cut - 3, u'c') + u"\r\n";
        WriteBytes(file, Encode(GetParam(), head + content));
        EXPECT_EQ(profile::GetString(file, u"A", u"x", u"d"), u"1");
        EXPECT_EQ(profile::GetString(file, u"B", u"y", u"d"), u"2");
        // A new key in A, a replacement in B, whose header begins with spaces, and a new section
        // C, each over a boundary at a different place.
        ASSERT_TRUE(profile::WriteString(file, u"A", u"z", u"3"));
        ASSERT_TRUE(profile::WriteString(file, u"B", u"y", u"22"));
        ASSERT_TRUE(profile::WriteString(file, u"C", u"k", u"v"));
        // Compared past the comment line, so that a failure shows what matters.
        const std::string bytes = ReadBytes(file);
        const std::string want = Encode(GetParam(), head + u"[A]\r\nx=1\r\nz=3\r\n  [B]\r\ny=22\r\n[C]\r\nk=v\r\n");
        const std::size_t headBytes = Encode(GetParam(), head).size();
        EXPECT_TRUE(bytes.compare(0, headBytes, want, 0, headBytes) == 0) << "the comment line changed";
        // std::min keeps substr from throwing out_of_range when the file has come out shorter than
        // the head.
        EXPECT_EQ(bytes.substr(std::min(headBytes, bytes.size())), want.substr(headBytes));
    }

    std::u16string longValue;
    // Grown in steps of ten units to at least 3 * blockUnits + 17, so the value runs across more
    // than three blocks.
    while (longValue.size() < 3 * blockUnits + 17)
        longValue += u"0123456789";
    const std::u16string before = u"[A]\r\nLong=" + longValue + u"\r\nAfter=1\r\n";
    WriteBytes(file, Encode(GetParam(), before));
    // A size one above the length lets the whole value through; EXPECT_TRUE prints no operands, so
    // a failure does not dump the long strings.
    EXPECT_TRUE(profile::GetString(file, u"A", u"Long", u"d", longValue.size() + 1) == longValue);
    // Size 6 leaves room for 5 units, 01234.
    EXPECT_EQ(profile::GetString(file, u"A", u"Long", u"d", 6), u"01234");
    EXPECT_EQ(profile::GetString(file, u"A", u"After", u"d"), u"1");
    ASSERT_TRUE(profile::WriteString(file, u"A", u"After", u"2"));
    EXPECT_TRUE(ReadBytes(file) == Encode(GetParam(), u"[A]\r\nLong=" + longValue + u"\r\nAfter=2\r\n"));
}

// The last argument names each instantiation Utf16 or Cp1252 in the test names.
INSTANTIATE_TEST_SUITE_P(Encodings, ProfileRules, ::testing::Values(Enc::Utf16, Enc::Cp1252),
                         [](const auto& info) { return info.param == Enc::Utf16 ? "Utf16" : "Cp1252"; });

// ValueReadsBack tells beforehand what a write and a read do: each value is written and read back through
// a buffer of 8 characters, and comes back unchanged exactly when ValueReadsBack says so.
TEST(Profile, ValueReadsBackSaysWhatAWriteAndAReadGiveBack)
{
    TempFolder dir;
    const auto file = dir / "values.ini";
    // With room for 8, "8 chars!" is cut to 7 units; CR and LF make the write refuse or break the
    // line; leading and trailing blanks are trimmed on read; matching quotes are removed,
    // mismatched ones kept; "=" and ";" inside a value are plain characters.
    const struct {
        std::u16string value;
        bool readsBack;
    } cases[] = {
        {u"plain", true}, {u"in side", true}, {u"7chars!", true}, {u"8 chars!", false}, {u"", true},
        {u"a\nb", false}, {u"a\rb", false},   {u" lead", false},  {u"trail\t", false},  {u"\"q\"", false},
        {u"'q'", false},  {u"\"q'", true},    {u"q\"", true},     {u"a=b;c", true},     {u"\u00E9\u4E2D", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.value));
        EXPECT_EQ(profile::ValueReadsBack(c.value, 8), c.readsBack);
        const bool written = profile::WriteString(file, u"S", u"k", c.value);
        // A refused write counts as not reading back; the default "<missing>" differs from every
        // value here, so it cannot pass by chance.
        EXPECT_EQ(written && profile::GetString(file, u"S", u"k", u"<missing>", 8) == c.value, c.readsBack);
    }
    // With size 0 not even the empty value reads back.
    EXPECT_FALSE(profile::ValueReadsBack(u"", 0));
}

TEST(Profile, MissingFileGivesDefaultAndNewFileIsUtf16WithBom)
{
    TempFolder dir;
    const auto file = dir / "new.ini";
    EXPECT_EQ(profile::GetString(file, u"S", u"k", u"def"), u"def");
    EXPECT_EQ(profile::GetInt(file, u"S", u"k", -3), -3);
    ASSERT_TRUE(profile::WriteString(file, u"S", u"k", u"v\u00E9"));
    // A new file is written as UTF-16 with a byte-order mark, whatever the ANSI code page.
    EXPECT_EQ(ReadBytes(file), Encode(Enc::Utf16, u"[S]\r\nk=v\u00E9\r\n"));
    EXPECT_EQ(profile::GetString(file, u"S", u"k", u"def"), u"v\u00E9");
}

TEST(Profile, RefusedWritesLeaveEverythingAsItWas)
{
    TempFolder dir;
    const auto file = dir / "s.ini";
    const std::string before = Encode(Enc::Utf16, u"[A]\r\nx=1\r\n");
    WriteBytes(file, before);

    // A line break anywhere in the value is BadValue; "=" in a key, "]" in a section, an empty
    // section or a key of blanks is BadName; none of these refusals touches the file.
    EXPECT_EQ(profile::WriteStringDetailed(file, u"A", u"x", u"1\r\n[B]"), profile::WriteResult::BadValue);
    EXPECT_EQ(profile::WriteStringDetailed(file, u"A", u"x", u"a\nb"), profile::WriteResult::BadValue);
    EXPECT_EQ(profile::WriteStringDetailed(file, u"A", u"k=v", u"1"), profile::WriteResult::BadName);
    EXPECT_EQ(profile::WriteStringDetailed(file, u"A]", u"x", u"1"), profile::WriteResult::BadName);
    EXPECT_EQ(profile::WriteStringDetailed(file, u"", u"x", u"1"), profile::WriteResult::BadName);
    EXPECT_EQ(profile::WriteStringDetailed(file, u"A", u" ", u"1"), profile::WriteResult::BadName);
    EXPECT_EQ(ReadBytes(file), before);

    // A file without write bits gives ReadOnly, and the plain WriteString reports the refusal as
    // false.
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    EXPECT_EQ(profile::WriteStringDetailed(file, u"A", u"x", u"2"), profile::WriteResult::ReadOnly);
    EXPECT_FALSE(profile::WriteString(file, u"A", u"x", u"2"));
    EXPECT_EQ(ReadBytes(file), before);

    const auto nowhere = dir / "missing" / "s.ini";
    // A missing folder gives NoFolder, and the write does not create it.
    EXPECT_EQ(profile::WriteStringDetailed(nowhere, u"A", u"x", u"1"), profile::WriteResult::NoFolder);
    EXPECT_FALSE(std::filesystem::exists(nowhere.parent_path()));
}

// A FIFO, a device or a folder under a settings file's name is refused at once, by reads and writes alike,
// and the write leaves its folder's lock free for the next writer; so is a file above the size limit, which
// is not read at all.
TEST(Profile, OnlyARegularFileWithinTheLimitIsASettingsFile)
{
    TempFolder dir;
    const auto fifo = dir / "fifo.ini";
    ASSERT_TRUE(testsupport::MakeFifo(fifo));
    // When OwnNullDevice gives an empty path the case falls back to /dev/null and written is
    // false, so the system device is only read, never written.
    const auto device = testsupport::OwnNullDevice(dir / "device.ini");
    const bool ownDevice = !device.empty();
    const auto folder = dir / "folder.ini";
    std::filesystem::create_directory(folder);
    const auto huge = dir / "huge.ini";
    WriteBytes(huge, "[A]\r\nx=1\r\n");
    std::filesystem::resize_file(huge, profile::kMaxFileSize + 1);  // sparse: nothing of it is stored

    struct Case {
        const char* what;
        std::filesystem::path file;
        bool written;
        profile::ReadResult read;
        profile::WriteResult write;
    };
    const Case cases[] = {
        {"FIFO", fifo, true, profile::ReadResult::NotAFile, profile::WriteResult::NotAFile},
        {"device", ownDevice ? device : "/dev/null", ownDevice, profile::ReadResult::NotAFile,
         profile::WriteResult::NotAFile},
        {"folder", folder, true, profile::ReadResult::NotAFile, profile::WriteResult::NotAFile},
        {"above the size limit", huge, true, profile::ReadResult::TooLarge, profile::WriteResult::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        profile::ReadResult read{};
        // Preset to the expected result so that a case that skips the write still compares equal
        // below.
        profile::WriteResult write = c.write;
        std::u16string value;
        // The body must finish without waiting on the FIFO.
        EXPECT_TRUE(testsupport::EndsWithoutWaitingOn(fifo, [&] {
            read = profile::GetStringDetailed(c.file, u"A", u"x", u"dflt", 128, value);
            if (c.written)
                write = profile::WriteStringDetailed(c.file, u"A", u"x", u"2");
        }));
        EXPECT_EQ(read, c.read);
        // A refused read leaves the default in the value.
        EXPECT_EQ(value, u"dflt");
        EXPECT_EQ(write, c.write);
        EXPECT_EQ(profile::GetString(c.file, u"A", u"x", u"dflt"), u"dflt");
        // TooLarge is described with "larger", every other refusal here with "not a regular file".
        EXPECT_NE(profile::WriteResultText(write).find(c.read == profile::ReadResult::TooLarge ? "larger"
                                                                                               : "not a regular file"),
                  std::string::npos);
    }
    // A write to another file of the same folder must still succeed after all the refusals.
    EXPECT_TRUE(profile::WriteString(dir / "other.ini", u"A", u"x", u"1"));
    // The oversized file keeps its size: nothing was written to it.
    EXPECT_EQ(std::filesystem::file_size(huge), profile::kMaxFileSize + 1);
}

// A failed write gives the system's reason; a folder the writer may not open is not said to be missing.
TEST(Profile, FailedWritesSayWhy)
{
    TempFolder dir;
    const auto file = dir / "s.ini";
    WriteBytes(file, Encode(Enc::Utf16, u"[A]\r\nx=1\r\n"));
    const std::string before = ReadBytes(file);

    // The file size limit is set 8 bytes above the current file, too little for the new line, and
    // SIGXFSZ is ignored so that going past it fails the write with EFBIG instead of ending the
    // process.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    limited.rlim_cur = before.size() + 8;
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    int error = 0;
    const profile::WriteResult full =
        profile::WriteStringDetailed(file, u"A", u"y", u"a value too long to fit", &error);
    // The limit and the handler are restored before any check, so later tests run without the cap.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(full, profile::WriteResult::IoError);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(profile::WriteResultText(full, error),
              std::string("the file could not be written: ") + std::strerror(EFBIG));
    // The failed write leaves the file byte for byte as it was.
    EXPECT_EQ(ReadBytes(file), before);

    // The folder cannot be opened by this user: root looks at it as another user would.
    const auto closed = dir / "closed";
    std::filesystem::create_directory(closed);
    // Mode 0300 lets the owner write and enter the folder but not read it; root passes these
    // checks, so the test runs the write as user 65534 and switches back to 0 right after.
    ASSERT_EQ(chmod(closed.c_str(), 0300), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::seteuid(65534), 0);
    }
    const profile::WriteResult denied = profile::WriteStringDetailed(closed / "s.ini", u"A", u"x", u"1", &error);
    if (root) {
        ASSERT_EQ(::seteuid(0), 0);
    }
    EXPECT_EQ(denied, profile::WriteResult::NoAccess);
    EXPECT_EQ(profile::WriteResultText(denied, error),
              std::string("the file's folder cannot be opened: ") + std::strerror(EACCES));
    // The refused write leaves no file behind.
    EXPECT_FALSE(std::filesystem::exists(closed / "s.ini"));
}

TEST(Profile, WriteKeepsModeAndLeavesNoTemporaryFile)
{
    TempFolder dir;
    const auto file = dir / "s.ini";
    // Modes within the umask and beyond it (group write) alike.
    const mode_t umaskBefore = ::umask(022);
    for (mode_t mode : {0640, 0664}) {
        SCOPED_TRACE(mode);
        WriteBytes(file, Encode(Enc::Utf16, u"[A]\r\nx=1\r\n"));
        ASSERT_EQ(chmod(file.c_str(), mode), 0);
        ASSERT_TRUE(profile::WriteString(file, u"A", u"x", u"2"));
        struct stat st {};
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
    }
    ::umask(umaskBefore);
    // The folder must hold s.ini alone after the writes, with no leftover temporary file.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"s.ini"});
}

TEST(Profile, WriteThroughSymbolicLinkChangesTheFileItNames)
{
    TempFolder dir;
    std::filesystem::create_directory(dir / "real");
    const auto real = dir / "real" / "s.ini";
    WriteBytes(real, Encode(Enc::Utf16, u"[A]\r\nx=1\r\n"));
    const auto link = dir / "link.ini";
    std::filesystem::create_symlink(real, link);
    // The link stays a link and the file it names gets the new value.
    ASSERT_TRUE(profile::WriteString(link, u"A", u"x", u"2"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadBytes(real), Encode(Enc::Utf16, u"[A]\r\nx=2\r\n"));
}

TEST(Profile, EightBitFileTakesUnmappableCharactersAsQuestionMarks)
{
    platform::codepage::SetAnsiCodePageForTests("CP1252");
    TempFolder dir;
    const auto file = dir / "s.ini";
    WriteBytes(file, "[A]\r\nx=1\r\n");
    // Ω has no CP1252 byte and is written as "?", while € maps to 0x80; reading gives "?" back,
    // not Ω.
    EXPECT_TRUE(profile::WriteString(file, u"A", u"x", u"\u03A9\u20AC"));
    EXPECT_EQ(ReadBytes(file), "[A]\r\nx=?\x80\r\n");
    EXPECT_EQ(profile::GetString(file, u"A", u"x", u""), u"?\u20AC");
    // Put back so later tests use the system page.
    platform::codepage::SetAnsiCodePageForTests("");
}

TEST(Profile, NumbersInTheCLocale)
{
    struct IntRow {
        std::u16string text;
        int expected;
    };
    // Leading blanks including a tab are skipped, a sign must touch the digits ("- 5" gives 0),
    // and values outside int clamp to INT_MAX or INT_MIN.
    for (const IntRow& row : std::vector<IntRow>{{u"12abc", 12},
                                                 {u"  -7", -7},
                                                 {u"+5", 5},
                                                 {u"abc", 0},
                                                 {u"", 0},
                                                 {u"- 5", 0},
                                                 {u"2147483648", 2147483647},
                                                 {u"-2147483649", -2147483647 - 1},
                                                 {u"\t42", 42},
                                                 {u"99999999999999999999999", 2147483647}}) {
        SCOPED_TRACE(Utf8(row.text));
        EXPECT_EQ(profile::ParseInt(row.text), row.expected);
    }
    struct RealRow {
        std::u16string text;
        double expected;
    };
    // Only "." is a decimal point, so "3,5" stops at 3; an exponent without digits is ignored;
    // "inf" and hexadecimal are not taken and give 0.
    for (const RealRow& row : std::vector<RealRow>{{u"1.5", 1.5},
                                                   {u" -0.25mm", -0.25},
                                                   {u"3,5", 3.0},
                                                   {u".5", 0.5},
                                                   {u"2.", 2.0},
                                                   {u"1e3", 1000.0},
                                                   {u"1e", 1.0},
                                                   {u"1e+", 1.0},
                                                   {u"abc", 0.0},
                                                   {u".", 0.0},
                                                   {u"inf", 0.0},
                                                   {u"0x10", 0.0}}) {
        SCOPED_TRACE(Utf8(row.text));
        EXPECT_DOUBLE_EQ(profile::ParseReal(row.text), row.expected);
    }
    EXPECT_EQ(profile::FormatInt(-42), u"-42");
    EXPECT_EQ(profile::FormatReal(1.0 / 3.0, 3), u"0.333");
    // Ties go to the even digit: 2.5 with no decimals gives 2 and -1.25 with one decimal gives
    // -1.2.
    EXPECT_EQ(profile::FormatReal(2.5, 0), u"2");
    EXPECT_EQ(profile::FormatReal(-1.25, 1), u"-1.2");
    EXPECT_EQ(profile::FormatReal(12.0, 6), u"12.000000");
}

}  // namespace
