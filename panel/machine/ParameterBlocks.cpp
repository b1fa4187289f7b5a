/*
 * Holds one constant table of parameter blocks (read id, write id, index kind, sender word, value
 * layouts) and converts values to and from command frames by it. The anonymous-namespace helpers
 * build the layouts, the blocks namespace ties them to ids, and AllParameterBlocks lists the
 * blocks for the two id lookups. EncodeBlock and DecodeBlock both follow each block's table order,
 * so a decoded vector has exactly the count EncodeBlock expects. WriteBlock and ReadBlock wrap
 * them around the frame's Write and Read, refusing a block whose id for that direction is -1.
 */
#include "panel/machine/ParameterBlocks.h"

#include <array>

namespace {

using K = WordKind;

// A signed pair at the same word both ways.
constexpr BlockValue Pair(const char* key, int word, double scale = 1, int head = -1)
{
    // The head argument defaults to -1, and only EightHeads passes a head. A pair takes two words,
    // so the block's next value starts two words on.
    return {key, head, K::Pair, word, K::Pair, word, scale};
}
// An unsigned word at the same word both ways.
constexpr BlockValue Word(const char* key, int word, double scale = 1)
{
    return {key, -1, K::Word, word, K::Word, word, scale};
}
// Carried only in the reply: its write kind None makes EncodeBlock skip it, though the caller
// still passes a value for it.
constexpr BlockValue ReplyWord(const char* key, int word, double scale = 1)
{
    return {key, -1, K::Word, word, K::None, -1, scale};
}
constexpr BlockValue ReplyPair(const char* key, int word, double scale = 1)
{
    return {key, -1, K::Pair, word, K::None, -1, scale};
}
constexpr BlockValue WritePair(const char* key, int word, double scale = 1)
{
    return {key, -1, K::None, -1, K::Pair, word, scale};
}

// Eight heads, head h in words 2h and 2h + 1.
constexpr std::array<BlockValue, 8> EightHeads(const char* key, double scale)
{
    std::array<BlockValue, 8> values{};
    // Head 3, for example, becomes a pair at words 6-7 whose head field is 3.
    for (int h = 0; h < 8; ++h)
        values[static_cast<std::size_t>(h)] = Pair(key, 2 * h, scale, h);
    return values;
}

constexpr auto kDefaultHeadOffset = EightHeads("DefaultHeadOffset", 1);
constexpr auto kHeadOffsetHighSpeed = EightHeads("HeadOffsetHighSpeed", 10);
constexpr auto kHeadBackOffsetHighSpeed = EightHeads("HeadBackOffsetHighSpeed", 10);
// A single pair at words 0-1; the block puts the sender's value in word 2.
constexpr BlockValue kStartZeroPoint[] = {Pair("StartZeroPoint", 0, 10)};
// Per-head blocks: the request carries the head in word 0, the value travels in word 1.
constexpr BlockValue kDefaultDropSpeed[] = {Word("DefaultDropSpeed", 1, 10)};
constexpr BlockValue kDefaultLVoltage[] = {Word("DefaultLVoltage", 1, 10)};
constexpr BlockValue kDefaultRVoltage[] = {Word("DefaultRVoltage", 1, 10)};

// Four heads of a group, four words each: MaxT, MaxTDs, DropSpeed, MinTDs. The reply has them from word 0,
// the write frame from word 1 (its word 0 is the group).
constexpr std::array<BlockValue, 16> DriveTableValues()
{
    std::array<BlockValue, 16> values{};
    // keys[2] has no %d, so the four drop speeds of a group share one key and differ only in their
    // head field.
    const char* keys[4] = {"Head%dMaxT", "Head%dMaxTDs", "DefaultDropSpeed", "Head%dMinTDs"};
    const double scales[4] = {1, 100, 10, 100};
    for (int h = 0; h < 4; ++h)
        for (int k = 0; k < 4; ++k) {
            // Head 2's drop speed (k = 2) sits at reply word 10 and write word 11; the head field
            // counts within the group that word 0 of the request names.
            const int word = 4 * h + k;
            values[static_cast<std::size_t>(word)] = {keys[k], h, K::Word, word, K::Word, word + 1, scales[k]};
        }
    return values;
}
constexpr auto kDriveTable = DriveTableValues();

constexpr std::array<BlockValue, 8> VersionValues()
{
    std::array<BlockValue, 8> values{};
    for (int i = 0; i < 8; ++i)
        values[static_cast<std::size_t>(i)] = ReplyWord("", i);
    return values;
}
constexpr auto kVersionWords = VersionValues();

constexpr BlockValue kSsCaliOffset[] = {Pair("SsCaliOffset", 0)};
constexpr BlockValue kPhToEdgeDist[] = {Pair("PhToEdgeDist", 0)};
// Write only: X as the pair at words 0-1, Y at 2-3.
constexpr BlockValue kSingleAmcDist[] = {WritePair("SingleAmcDistX", 0), WritePair("SingleAmcDistY", 2)};
// Read back as a pair, written as a single word.
constexpr BlockValue kColorOrderSetting[] = {{"ColorOrderSetting", -1, K::Pair, 0, K::Word, 0, 1}};
constexpr BlockValue kCappingCaliOffset[] = {Pair("CappingCaliOffset", 0)};
// The power strength reads back as a word in word 6 and is written as a pair in words 4-5.
constexpr BlockValue kKestMedia[] = {
    Pair("KestMediaAdjustX", 0), Pair("KestMediaAdjustY", 2), {"KestPowerStrength", -1, K::Word, 6, K::Pair, 4, 1}};
constexpr BlockValue kAmcCaliOffset[] = {Pair("AmcCaliOffset", 0)};
constexpr BlockValue kHardScale[] = {Pair("HardScaleX", 0), Pair("HardScaleY", 2)};
constexpr BlockValue kKestOffset[] = {Pair("KestOffsetX", 0), Pair("KestOffsetY", 2)};
// Eight lamp values, each a pair, filling words 0 to 15 in order.
constexpr BlockValue kUvLamp[] = {Pair("UvLLLampWRs", 0),  Pair("UvLLLampWLs", 2), Pair("UvLRLampWRs", 4),
                                  Pair("UvLRLampWLs", 6),  Pair("UvRLLampWRs", 8), Pair("UvRLLampWLs", 10),
                                  Pair("UvRRLampWRs", 12), Pair("UvRRLampWLs", 14)};
constexpr BlockValue kMediaPosCali[] = {Pair("MediaPosCaliX", 0), Pair("MediaPosCaliY", 2)};
// Reply only, per table entry: three unsigned words 0-2, then three pairs at 3-4, 5-6 and 7-8.
constexpr BlockValue kMediaTable[] = {ReplyWord("MediaW%d", 0),    ReplyWord("MediaL%d", 1),
                                      ReplyWord("MediaH%d", 2),    ReplyPair("MediaPhGap%d", 3),
                                      ReplyPair("MediaPosX%d", 5), ReplyPair("MediaPosY%d", 7)};
constexpr BlockValue kRotaryTable[] = {ReplyWord("RotaryW%d", 0),       ReplyWord("RotaryL%d", 1),
                                       ReplyWord("RotaryH%d", 2),       ReplyPair("RotaryPhGap%d", 3),
                                       ReplyPair("RotaryPosX%d", 5),    ReplyPair("RotaryPosY%d", 7),
                                       ReplyWord("RotaryDiameter%d", 9)};
constexpr BlockValue kRotaryPosCali[] = {Pair("RotaryPosCaliX", 0), Pair("RotaryPosCaliY", 2)};
// Written twice, as the pairs in words 0-1 and 2-3; the sender's flag follows in word 4.
constexpr BlockValue kXPulseToMmR2R[] = {{"XPulseToMmR2R", -1, K::Pair, 0, K::Pair, 0, 10000000, 2}};
constexpr BlockValue kAmcLightModeDist[] = {Pair("AmcLightModeDistX", 0), Pair("AmcLightModeDistY", 2)};
constexpr BlockValue kPrintSpeedLevel[] = {Word("PrintSpeedLevel", 0)};

}  // namespace

namespace blocks {
using I = BlockIndex;
// Fields in order: name, read id, write id, index kind, sender word, values; the array converts to
// the span of its values.
const ParameterBlock DefaultHeadOffset{"DefaultHeadOffset", 0x09, 0x2B, I::None, -1, kDefaultHeadOffset};
const ParameterBlock HeadOffsetHighSpeed{"HeadOffsetHighSpeed", 0x0A, 0x2C, I::None, -1, kHeadOffsetHighSpeed};
const ParameterBlock HeadBackOffsetHighSpeed{"HeadBackOffsetHighSpeed", 0x0B, 0x2D, I::None, -1,
                                             kHeadBackOffsetHighSpeed};
const ParameterBlock StartZeroPoint{"StartZeroPoint", 0x0C, 0x2E, I::None, 2, kStartZeroPoint};
// Indexed by head: EncodeBlock and ReadBlock put the head number in word 0.
const ParameterBlock DefaultDropSpeed{"DefaultDropSpeed", 0x0D, 0x2F, I::Head, -1, kDefaultDropSpeed};
const ParameterBlock DefaultLVoltage{"DefaultLVoltage", 0x0E, 0x30, I::Head, 2, kDefaultLVoltage};
const ParameterBlock DefaultRVoltage{"DefaultRVoltage", 0x11, 0x32, I::Head, 2, kDefaultRVoltage};
// Indexed by head group; the sixteen values fill reply words 0-15 and write words 1-16.
const ParameterBlock DriveTable{"DriveTable", 0x0F, 0x31, I::HeadGroup, -1, kDriveTable};
const ParameterBlock VersionWords{"VersionWords", 0x10, -1, I::None, -1, kVersionWords};
const ParameterBlock SsCaliOffset{"SsCaliOffset", 0x13, 0x34, I::None, -1, kSsCaliOffset};
const ParameterBlock PhToEdgeDist{"PhToEdgeDist", 0x14, 0x35, I::None, -1, kPhToEdgeDist};
const ParameterBlock SingleAmcDist{"SingleAmcDist", -1, 0x36, I::None, -1, kSingleAmcDist};
const ParameterBlock ColorOrderSetting{"ColorOrderSetting", 0x16, 0x37, I::None, -1, kColorOrderSetting};
const ParameterBlock CappingCaliOffset{"CappingCaliOffset", 0x17, 0x38, I::None, -1, kCappingCaliOffset};
const ParameterBlock KestMedia{"KestMedia", 0x19, 0x3A, I::None, -1, kKestMedia};
const ParameterBlock AmcCaliOffset{"AmcCaliOffset", 0x1A, 0x3B, I::None, -1, kAmcCaliOffset};
const ParameterBlock HardScale{"HardScale", 0x1B, 0x3C, I::None, -1, kHardScale};
const ParameterBlock KestOffset{"KestOffset", 0x1C, 0x3D, I::None, -1, kKestOffset};
const ParameterBlock UvLamp{"UvLamp", 0x1E, 0x40, I::None, -1, kUvLamp};
const ParameterBlock MediaPosCali{"MediaPosCali", 0x21, 0x45, I::None, -1, kMediaPosCali};
const ParameterBlock MediaTable{"MediaTable", 0x22, -1, I::TableEntry, -1, kMediaTable};
const ParameterBlock RotaryTable{"RotaryTable", 0x25, -1, I::TableEntry, -1, kRotaryTable};
const ParameterBlock RotaryPosCali{"RotaryPosCali", 0x26, 0x48, I::None, -1, kRotaryPosCali};
// Its one value goes to two pairs, 0-1 and 2-3, and the sender value to word 4.
const ParameterBlock XPulseToMmR2R{"XPulseToMmR2R", 0x27, 0x49, I::None, 4, kXPulseToMmR2R};
const ParameterBlock AmcLightModeDist{"AmcLightModeDist", 0x28, 0x4A, I::None, -1, kAmcLightModeDist};
const ParameterBlock PrintSpeedLevel{"PrintSpeedLevel", 0x32, 0x5F, I::None, -1, kPrintSpeedLevel};
}  // namespace blocks

// The list is built on the first call and kept; SingleAmcDist, which has no read id, sits at the
// end after the blocks in ascending read id order.
std::span<const ParameterBlock* const> AllParameterBlocks()
{
    using namespace blocks;
    static const ParameterBlock* const all[] = {&DefaultHeadOffset, &HeadOffsetHighSpeed, &HeadBackOffsetHighSpeed,
                                                &StartZeroPoint,    &DefaultDropSpeed,    &DefaultLVoltage,
                                                &DriveTable,        &VersionWords,        &DefaultRVoltage,
                                                &SsCaliOffset,      &PhToEdgeDist,        &ColorOrderSetting,
                                                &CappingCaliOffset, &KestMedia,           &AmcCaliOffset,
                                                &HardScale,         &KestOffset,          &UvLamp,
                                                &MediaPosCali,      &MediaTable,          &RotaryTable,
                                                &RotaryPosCali,     &XPulseToMmR2R,       &AmcLightModeDist,
                                                &PrintSpeedLevel,   &SingleAmcDist};
    return all;
}

const ParameterBlock* FindBlockByReadId(int readId)
{
    // A linear search; the readId >= 0 test keeps -1 from matching SingleAmcDist. Read ids are
    // unique in the table, so the first match is the only one.
    for (const ParameterBlock* b : AllParameterBlocks())
        if (readId >= 0 && b->readId == readId)
            return b;
    return nullptr;
}

const ParameterBlock* FindBlockByWriteId(int writeId)
{
    // The guard keeps -1 from matching VersionWords, MediaTable or RotaryTable, the blocks that
    // are never written.
    for (const ParameterBlock* b : AllParameterBlocks())
        if (writeId >= 0 && b->writeId == writeId)
            return b;
    return nullptr;
}

namespace {
// EncodeBlock ignores this result and checks the frame's OutOfRange afterwards; None writes
// nothing and reports success.
bool EncodeValue(CommandFrame& frame, WordKind kind, int word, double value, double scale)
{
    switch (kind) {
    case WordKind::Word: return frame.SetUnsigned(word, value, scale);
    case WordKind::Pair: return frame.SetSigned(word, value, scale);
    case WordKind::None: return true;
    }
    return true;
}
}  // namespace

bool EncodeBlock(const ParameterBlock& block, CommandFrame& frame, std::span<const double> values, int index,
                 int senderValue)
{
    // Cleared before the count check, so a mismatched count still leaves the frame zeroed rather
    // than holding an earlier request.
    frame.Clear();
    // The count includes reply-only values, whose entries are ignored, so a vector from
    // DecodeBlock for the same block fits.
    if (values.size() != block.values.size())
        return false;
    // The cast keeps the low 16 bits: an index of -1 would go out as 65535.
    if (block.index != BlockIndex::None)
        frame.SetWord(0, static_cast<std::uint16_t>(index));
    // Index and sender go in first; in the shown layouts, no value's write word lands on word 0 of
    // an indexed block or on the sender word.
    if (block.senderWord >= 0)
        frame.SetWord(block.senderWord, static_cast<std::uint16_t>(senderValue));
    for (std::size_t i = 0; i < values.size(); ++i) {
        const BlockValue& v = block.values[i];
        EncodeValue(frame, v.writeKind, v.writeWord, values[i], v.scale);
        // Only XPulseToMmR2R sets a second word: its one value is encoded at words 0 and 2 with
        // the same kind and scale.
        if (v.writeWord2 >= 0)
            EncodeValue(frame, v.writeKind, v.writeWord2, values[i], v.scale);
    }
    // A refusal is read off the frame once at the end, so every value is still attempted before
    // false comes back.
    return !frame.OutOfRange();
}

std::vector<double> DecodeBlock(const ParameterBlock& block, const CommandFrame& frame)
{
    std::vector<double> values;
    values.reserve(block.values.size());
    for (const BlockValue& v : block.values) {
        switch (v.replyKind) {
        case WordKind::Word: values.push_back(frame.Unsigned(v.replyWord, v.scale)); break;
        case WordKind::Pair: values.push_back(frame.Signed(v.replyWord, v.scale)); break;
        // A zero keeps the vector in table order and at the table's count for values the reply
        // does not carry.
        case WordKind::None: values.push_back(0.0); break;
        }
    }
    return values;
}

bool WriteBlock(const ParameterBlock& block, CommandFrame& frame, std::span<const double> values, int index,
                int senderValue)
{
    // With no write id this returns false and leaves the frame as it was.
    if (block.writeId < 0)
        return false;
    // Write runs only when encoding succeeded.
    return EncodeBlock(block, frame, values, index, senderValue) && frame.Write(block.writeId);
}

std::optional<std::vector<double>> ReadBlock(const ParameterBlock& block, CommandFrame& frame, int index)
{
    if (block.readId < 0)
        return std::nullopt;
    // No Clear here, unlike EncodeBlock: an unindexed block is requested with whatever the frame
    // already holds.
    if (block.index != BlockIndex::None)
        frame.SetWord(0, static_cast<std::uint16_t>(index));
    if (!frame.Read(block.readId))
        return std::nullopt;
    return DecodeBlock(block, frame);
}
