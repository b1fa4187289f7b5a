// The 60-byte block of thirty little-endian 16-bit words in which a page writes or requests one machine
// parameter block through the engine library.
//
// Scaled values are cut toward zero after the binary representation error is taken off:
// trunc(|v| x scale + 1e-6), so 1.15 at scale 100 is 115 and a value read back and written again keeps its
// units. A magnitude that does not fit 16 bits is never wrapped: the setter refuses it and marks the frame,
// and a marked frame is not sent.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

inline constexpr int OpWriteParam = 0x412;
inline constexpr int OpReadParam = 0x512;

// trunc(magnitude x scale + 1e-6) when it fits 0..65535; nothing for a larger, negative or non-number value.
std::optional<std::uint16_t> ScaledMagnitude(double magnitude, double scale);

class CommandFrame {
public:
    static constexpr std::size_t kSize = 60;
    static constexpr int kWords = 30;

    // Zeroes every word and forgets a refused value.
    void Clear();

    std::uint16_t Word(int index) const;
    void SetWord(int index, std::uint16_t value);

    // One word: trunc(value x scale). Refuses a negative value or one that does not fit.
    bool SetUnsigned(int word, double value, double scale);
    // The signed pair at `word` and `word` + 1: sign code 1 for value >= 0, 2 below, then the magnitude.
    bool SetSigned(int word, double value, double scale);
    double Unsigned(int word, double scale) const;
    // Sign code 1: +magnitude / scale; 2: -magnitude / scale; any other code: 0.
    double Signed(int word, double scale) const;

    // True after a setter refused a value, until Clear.
    bool OutOfRange() const { return m_outOfRange; }

    unsigned char* Data() { return m_bytes.data(); }
    const unsigned char* Data() const { return m_bytes.data(); }

    // Sends the frame as block `writeId`; nothing is sent when a value was refused. True when sent.
    bool Write(int writeId);
    // Requests block `readId` with the frame as it stands (its index word, if any). True when sent.
    bool Request(int readId);
    // Zeroes the frame and fills it with this thread's last parameter reply. False when there is none.
    bool Fetch();
    // Request, then Fetch. False when either fails: the frame then holds no reply and is not to be decoded.
    bool Read(int readId);

private:
    std::array<unsigned char, kSize> m_bytes{};
    bool m_outOfRange = false;
};
