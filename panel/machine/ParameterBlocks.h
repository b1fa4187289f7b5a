// The machine parameter blocks the panel reads and writes: their ids, index word, word layouts and scales,
// as one table that the pages and the parameter backup use.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "panel/machine/CommandFrame.h"

// How a value travels in a frame: one unsigned word, or a signed pair (sign code, magnitude).
enum class WordKind : std::uint8_t { None, Word, Pair };

// What word 0 of a request (and of an indexed write) carries.
enum class BlockIndex : std::uint8_t { None, Head, HeadGroup, TableEntry };

struct BlockValue {
    // The settings key under which the parameter backup stores the value; "%d" in it stands for the head
    // (drive table) or the table entry (media and rotary tables).
    const char* key;
    // The head the value belongs to, counted from the block's first head (the head group of the drive
    // table); -1 when the value is not a head's.
    int head;
    WordKind replyKind;
    int replyWord;
    WordKind writeKind;
    int writeWord;
    double scale;
    int writeWord2 = -1;  // a second copy of the value in the write frame
};

struct ParameterBlock {
    const char* name;
    int readId;   // -1: never read
    int writeId;  // -1: never written
    BlockIndex index;
    int senderWord;  // a write frame word that the sender fills with its own value; -1 none
    std::span<const BlockValue> values;
};

namespace blocks {
extern const ParameterBlock DefaultHeadOffset;        // 0x09 / 0x2B, heads 0-7
extern const ParameterBlock HeadOffsetHighSpeed;      // 0x0A / 0x2C, colour offset, heads 0-7
extern const ParameterBlock HeadBackOffsetHighSpeed;  // 0x0B / 0x2D, bidirectional offset, heads 0-7
extern const ParameterBlock StartZeroPoint;           // 0x0C / 0x2E, sender word 2
extern const ParameterBlock DefaultDropSpeed;         // 0x0D / 0x2F, per head
extern const ParameterBlock DefaultLVoltage;          // 0x0E / 0x30, per head, side word 2
extern const ParameterBlock DefaultRVoltage;          // 0x11 / 0x32, per head, side word 2
extern const ParameterBlock DriveTable;               // 0x0F / 0x31, head group 0 or 4
extern const ParameterBlock VersionWords;             // 0x10, read only
extern const ParameterBlock SsCaliOffset;             // 0x13 / 0x34
extern const ParameterBlock PhToEdgeDist;             // 0x14 / 0x35, in tenths
extern const ParameterBlock SingleAmcDist;            // 0x36, write only
extern const ParameterBlock ColorOrderSetting;        // 0x16 / 0x37
extern const ParameterBlock CappingCaliOffset;        // 0x17 / 0x38
extern const ParameterBlock KestMedia;                // 0x19 / 0x3A
extern const ParameterBlock AmcCaliOffset;            // 0x1A / 0x3B
extern const ParameterBlock HardScale;                // 0x1B / 0x3C
extern const ParameterBlock KestOffset;               // 0x1C / 0x3D
extern const ParameterBlock UvLamp;                   // 0x1E / 0x40
extern const ParameterBlock MediaPosCali;             // 0x21 / 0x45
extern const ParameterBlock MediaTable;               // 0x22, entries 0-3, read only
extern const ParameterBlock RotaryTable;              // 0x25, entries 0-3, read only
extern const ParameterBlock RotaryPosCali;            // 0x26 / 0x48
extern const ParameterBlock XPulseToMmR2R;            // 0x27 / 0x49, sender word 4
extern const ParameterBlock AmcLightModeDist;         // 0x28 / 0x4A
extern const ParameterBlock PrintSpeedLevel;          // 0x32 / 0x5F
}  // namespace blocks

// Every block of the table, in read id order.
std::span<const ParameterBlock* const> AllParameterBlocks();
const ParameterBlock* FindBlockByReadId(int readId);
const ParameterBlock* FindBlockByWriteId(int writeId);

// Zeroes the frame and fills the block's write layout with `values` (one per table value, in table order),
// the index into word 0 of an indexed block and `senderValue` into its sender word. False when the count
// does not match or a value is refused (out of range); a refused value also keeps Write from sending.
bool EncodeBlock(const ParameterBlock& block, CommandFrame& frame, std::span<const double> values, int index = 0,
                 int senderValue = 0);
// Decodes a reply frame: one value per table value, 0 for a value the reply does not carry.
std::vector<double> DecodeBlock(const ParameterBlock& block, const CommandFrame& frame);

// Encode and Write with the block's write id. True when sent.
bool WriteBlock(const ParameterBlock& block, CommandFrame& frame, std::span<const double> values, int index = 0,
                int senderValue = 0);
// Requests the block (an indexed block with `index` in word 0, any other with the frame as it stands),
// fetches the reply and decodes it. Nothing when the request was not sent or no reply came.
std::optional<std::vector<double>> ReadBlock(const ParameterBlock& block, CommandFrame& frame, int index = 0);
