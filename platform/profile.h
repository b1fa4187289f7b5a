// Settings files: the classic profile calls on INI files.
//
// Section and key names are compared case-insensitively and trimmed of spaces on both sides, in the file
// and in the call alike. Values are trimmed, and a pair of matching quotes around a value is removed.
// A value longer than the caller's buffer is cut to size - 1 characters. A missing file, section or key
// gives the default.
//
// Files that begin with the UTF-16LE byte-order mark are read and written as UTF-16LE, others as 8-bit
// text; a file that does not exist yet is created as UTF-16LE with BOM when its folder exists. A write
// replaces the value in place, appends a missing key at the end of its section and a missing section at
// the end of the file, and keeps every other line byte for byte. Lines end in CR LF.
//
// Every write is atomic (a temporary file in the same folder, then rename, the file's mode kept) and is
// made under a lock that every process of the system takes, so two writers never lose each other's keys
// and a killed writer never leaves a torn file. A read-only file refuses the write. A value that holds CR
// or LF is refused, as it would inject keys.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform::profile {

// The value of `key` in `section`, as read through a buffer of `size` characters (so at most size - 1
// characters; nothing when size is 0), or `defaultValue` (cut the same way) when the file, the section or
// the key is missing.
std::u16string GetString(const std::filesystem::path& file, std::u16string_view section,
                         std::u16string_view key, std::u16string_view defaultValue, std::size_t size = 128);

// The classic integer call: the value's leading decimal number (optional sign), 0 when the value does not
// start with one, `defaultValue` when the key is missing.
int GetInt(const std::filesystem::path& file, std::u16string_view section, std::u16string_view key,
           int defaultValue);

// Writes `value` under `key` in `section`. False when the file cannot be written (read-only, missing folder,
// I/O error) or the value holds CR or LF; the file is then left as it was.
bool WriteString(const std::filesystem::path& file, std::u16string_view section, std::u16string_view key,
                 std::u16string_view value);

}  // namespace platform::profile
