// Settings files: the classic profile calls on INI files.
//
// Section and key names are compared case-insensitively and trimmed of spaces on both sides, in the file
// and in the call alike. Values are trimmed, and a pair of matching quotes around a value is removed.
// A value longer than the caller's buffer is cut to size - 1 characters. A missing file, section or key
// gives the default. A line ends in CR LF, LF or CR alone.
//
// Files that begin with the UTF-16LE byte-order mark are read and written as UTF-16LE, others (an existing
// empty file among them) as 8-bit text; a file that does not exist yet is created as UTF-16LE with BOM when
// its folder exists. A write replaces the value in place, appends a missing key at the end of its section
// and a missing section at the end of the file, and keeps every other line byte for byte. Lines written end
// in CR LF.
//
// Every write is atomic (a temporary file in the same folder, then rename, the file's mode kept) and is
// made under a lock that every process of the system takes, so two writers never lose each other's keys
// and a killed writer never leaves a torn file. The lock is an flock on the file's folder (no lock file);
// the temporary file is the hidden ".<name>.tmp", which a killed writer may leave behind and the next write
// replaces. A write through a symbolic link changes the file it names. A read takes no lock: it sees the
// file before or after a write, never a part of one. A read-only file refuses the write. A value that holds CR
// or LF is refused, as it would inject keys.
//
// Only a regular file is a settings file: a FIFO, a device or a folder under a settings file's name is
// refused at once, without being waited on, and so is a file larger than kMaxFileSize. A call reads the file
// block by block in one pass that keeps no record per line, up to the key it looks for (a write then copies
// the file around the changed line): its time grows with the file's size, and its memory is a block and the
// file's longest line, kept by the calling thread for its next call.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <functional>

namespace platform::profile {

// The largest settings file that is read or written.
constexpr std::size_t kMaxFileSize = std::size_t{256} << 20;
// A file is read in blocks of this size, one after the other; only the line being looked at is kept whole
// (a longer line is read in larger pieces).
constexpr std::size_t kReadBlockBytes = 64 * 1024;

// The value of `key` in `section`, as read through a buffer of `size` characters (so at most size - 1
// characters; nothing when size is 0), or `defaultValue` (without its trailing blanks, and cut the same way)
// when the file, the section or the key is missing. Only the first section of a name counts, and in it the
// first key of a name; lines without '=', comment lines (';') and keys before the first section are no keys.
std::u16string GetString(const std::filesystem::path& file, std::u16string_view section, std::u16string_view key,
                         std::u16string_view defaultValue, std::size_t size = 128);

// Hands every key line of the first section named `section` to `onKey`, in the file's order: the key as the
// file spells it and the value as GetString reads it through a buffer of `size` characters (a key that
// stands twice comes twice; GetString gives the first). The views last for the call only. False when the
// file cannot be read; a missing file or section hands nothing. One pass over the file, for a caller that
// needs many keys of one section at once.
bool ForEachKey(const std::filesystem::path& file, std::u16string_view section, std::size_t size,
                const std::function<void(std::u16string_view key, std::u16string_view value)>& onKey);

// Whether a read could look at the file's keys.
enum class ReadResult { Ok, Missing, NotAFile, TooLarge, IoError };

// GetString, telling whether the file could be read: Ok when it was (the key may still be missing), Missing
// when it does not exist; otherwise `value` is the default as well and `systemError`, when given, receives
// the system's error number behind the failure (0 when there is none).
ReadResult GetStringDetailed(const std::filesystem::path& file, std::u16string_view section, std::u16string_view key,
                             std::u16string_view defaultValue, std::size_t size, std::u16string& value,
                             int* systemError = nullptr);
// A short English text for a result, with the system's reason when `systemError` is not 0.
std::string ReadResultText(ReadResult result, int systemError = 0);

// The classic integer call: the value's leading decimal number (optional sign), 0 when the value does not
// start with one, `defaultValue` when the key is missing or its value is empty.
int GetInt(const std::filesystem::path& file, std::u16string_view section, std::u16string_view key, int defaultValue);

// Writes `value` under `key` in `section`. False when the file cannot be written (read-only, missing folder,
// I/O error) or the value holds CR or LF; the file is then left as it was.
bool WriteString(const std::filesystem::path& file, std::u16string_view section, std::u16string_view key,
                 std::u16string_view value);

// Whether `value`, once written, reads back unchanged through a buffer of `size` characters: it holds no CR,
// LF or NUL (refused by the write), no blank at either end (trimmed), no pair of matching quotes around it
// (removed) and at most size - 1 characters (cut).
bool ValueReadsBack(std::u16string_view value, std::size_t size = 128);

// Why a write failed.
enum class WriteResult { Ok, BadName, BadValue, NoFolder, NoAccess, NotAFile, TooLarge, ReadOnly, IoError };

// WriteString, telling why it failed. A section or key name is refused when it is empty, holds CR, LF or
// NUL, a section name when it holds ']', a key name when it holds '=' or begins with '[' or ';'.
// `systemError`, when given, receives the system's error number behind a failure (0 when there is none).
WriteResult WriteStringDetailed(const std::filesystem::path& file, std::u16string_view section, std::u16string_view key,
                                std::u16string_view value, int* systemError = nullptr);
// A short English text for a result, for messages, with the system's reason when `systemError` is not 0
// ("the file could not be written: No space left on device").
std::string WriteResultText(WriteResult result, int systemError = 0);

// Numbers in the C locale, whatever the user's locale.
// C's decimal text-to-integer conversion: leading spaces, an optional sign, the digits that follow; 0 when
// there are none ("12abc" gives 12); clamped to the int range.
int ParseInt(std::u16string_view text);
// C's text-to-real conversion in the decimal form: leading spaces, sign, digits, point, digits, exponent;
// 0 when there is no number.
double ParseReal(std::u16string_view text);
// "%d" and "%.<decimals>f".
std::u16string FormatInt(int value);
std::u16string FormatReal(double value, int decimals);

}  // namespace platform::profile
