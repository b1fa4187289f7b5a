// The escape-sequence scanner of a job file: one pass over the bytes, from the first to the last, through a
// byte-level state machine that stores what the sequences set (raster size, resolutions, colour mode, job
// attributes) in a job-file reader. The bytes come from memory or block by block from a source, so a file
// of any size is scanned in fixed memory; a count read from the file never sizes an allocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

class CJobFileInfo;

class JobFileScanner {
public:
    // Sets `block` to the next block of the stream and returns its size; 0 ends the stream. A block stays
    // valid until the source is called again.
    using BlockSource = std::function<std::size_t(const unsigned char*& block)>;

    // The byte in hand once the stream has ended.
    static constexpr int EndOfStream = -1;
    // The most bytes of an ESC $ c # Z sequence kept as the colour mode; the rest of its count is skipped.
    static constexpr int ColorModeMaxBytes = 64;

    explicit JobFileScanner(CJobFileInfo& info);

    // Scans bytes held in memory.
    void Scan(const unsigned char* data, std::size_t size);
    // Scans the stream that `source` hands out, to its end.
    void Scan(const BlockSource& source);

    // Reads one value field that starts with the byte in hand, fetching further bytes as needed, and
    // returns its value; the first byte that is not part of the number stays in hand as the terminator
    // (EndOfStream when the stream ended inside the field). Integer and fraction digits are gathered in
    // 32-bit unsigned arithmetic, so a long number wraps, and the integer part is read as a signed 32-bit
    // value; fraction digits beyond the ninth are passed over.
    double ReadEscapeNumber(int& inHand);

    // A value of a sequence as an integer: truncated toward zero, clamped to the 32-bit range.
    static std::int32_t Truncate(double value);

private:
    enum class State { Text, Escape, Group, Value };

    void Run();
    int NextByte();
    bool Refill();
    // Consumes bytes up to and including the next ESC; false when the stream ends first.
    bool SkipPastEscape();
    // Consumes `count` bytes; false when the stream ends first.
    bool SkipBytes(std::uint64_t count);
    // Stores a value field's value by the remembered parameterized character and group and the field's
    // parameter letter; false when the stream ended while the sequence read its data.
    bool Apply(double value, int letter);
    bool ReadColorMode(std::int32_t count);

    CJobFileInfo& m_info;
    const BlockSource* m_source = nullptr;
    const unsigned char* m_pos = nullptr;
    const unsigned char* m_end = nullptr;
    int m_parameterized = 0;
    int m_group = 0;
};
