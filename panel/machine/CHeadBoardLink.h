// The registers of the print-head drive boards, read and written one head at a time through the engine
// library, and the per-head drive parameters in tenths.
//
// Eight heads sit four to a board: heads 0-3 on the board at 0x1000, heads 4-7 on the board at 0x1800; a
// register's address is (head mod 4) x 0x20 + register. A written register takes effect only after the latch
// sequence, which waits 225 ms in all (through the sleep that tests can make instant).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

#include "panel/machine/CommandFrame.h"

inline constexpr int OpHeadRegWrite = 0x212;
inline constexpr int OpHeadRegRead = 0x312;
inline constexpr int OpHeadCommitBase = 990;  // + head: the head's registers are written

// The registers, named after the print-head settings keys stored in them.
enum class HeadRegister : std::uint16_t {
    HighPulseWidthT2 = 0x00,
    DALH = 0x02,
    DALL = 0x04,
    HighPulseWidth = 0x06,
    HighPulseDelay = 0x08,
    FiveTOffset = 0x0A,    // the settings key 5TOffset
    HeaterCode = 0x0C,     // the code of a temperature: TemperatureToHeaterCode (panel/machine/HeadDriveCodes.h)
    TemperatureAd = 0x0E,  // read only
    DARH = 0x12,
    DARL = 0x14,
};

// The per-head parameters set and read through command frames.
enum class HeadParam { DefaultDropSpeed, DefaultLVoltage, DefaultRVoltage };

// The 60 bytes of one register frame.
using HeadRegisterFrame = std::array<unsigned char, 60>;

inline constexpr unsigned char kHeadReadSource = 0x11;
inline constexpr unsigned char kHeadWriteSource = 0x00;
inline constexpr unsigned char kHeadWriteCommand = 0x30;
inline constexpr unsigned char kHeadReadCommand = 0x31;
inline constexpr std::uint16_t kLatchAddressRegister = 0x00D5;
inline constexpr std::uint16_t kLatchCommitRegister = 0x00D7;

// The word form (register write and read): data travels high byte first. Head 0-7.
HeadRegisterFrame MakeRegisterWordFrame(unsigned char source, int head, unsigned char command, std::uint16_t address,
                                        std::uint16_t data);
// The byte form that the latch writes use.
HeadRegisterFrame MakeRegisterByteFrame(int head, std::uint16_t latchRegister, unsigned char data);

class CHeadBoardLink {
public:
    // Enables sending; returns 1.
    int OpenLink(int headCount);
    void CloseLink();
    bool IsOpen() const { return m_open.load(); }
    int HeadCount() const { return m_headCount; }

    // Writes a register (not TemperatureAd) and latches it. True when the write and every latch frame were
    // sent; false, with nothing sent, for a closed link, a head outside 0-7 or a read-only register.
    bool WriteHeadRegister(int head, HeadRegister reg, std::uint16_t value);
    // The register's value; nothing when the link is closed, the head is outside 0-7, or the request was not
    // sent or not answered.
    std::optional<std::uint16_t> ReadHeadRegister(int head, HeadRegister reg);

    // 1 sent, 0 not (closed link, head outside 0-7, engine failure).
    int SendRegisterFrame(unsigned char source, int head, unsigned char command, std::uint16_t address,
                          std::uint16_t data);
    int SendRegisterByte(int head, std::uint16_t latchRegister, unsigned char data);
    // The latch sequence for the register at `addressLow`: 1 when its four frames were sent, else 0.
    int LatchHeadRegister(int head, unsigned char addressLow);
    // Tells the head board that a head's registers are written. True when sent.
    bool OpHeadCommit(int head);

    // Sends the value in tenths (trunc(value x 10)); `side` is the side word of the two voltages. False, with
    // nothing sent, for a closed link, a head outside 0-7 or a value outside 0..6553.5.
    bool SetHeadParam(HeadParam param, int head, double value, int side = 0);
    // The value (word 1 of the reply / 10); nothing on a closed link, a bad head or a failed read.
    std::optional<double> GetHeadParam(HeadParam param, int head);

private:
    bool Sends(int head) const { return m_open.load() && head >= 0 && head <= 7; }
    int Send(const HeadRegisterFrame& frame);

    std::atomic<bool> m_open{false};
    int m_headCount = 0;
    CommandFrame m_frame;
};
