// The wire format between the engine library and the printer, shared by both sides.
//
// Every message is a 12-byte header followed by its payload:
//   bytes 0-1  magic 0x5250 ("PR")
//   bytes 2-3  message type
//   bytes 4-7  payload length in bytes
//   bytes 8-11 sequence number: a request's number, echoed by its reply; 0 for raster lines and for the
//              printer's stop request, which are never answered
// All numbers are little-endian. The client sends requests; the printer answers each request but a raster
// line with exactly one Reply of the same sequence number, whose payload is a 32-bit result followed by the
// request's data (if any). The printer may send StopRequest at any time while a job runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

#include "engine/TolvarPR880XT.h"

namespace pr880 {

inline constexpr std::uint16_t kMagic = 0x5250;
inline constexpr std::size_t kHeaderSize = 12;
// Largest payload either side accepts: the most data a call carries (a firmware image or a cut file) and the
// fields before it.
inline constexpr std::uint32_t kMaxPayload = TOLVAR_ENGINE_MAX_DATA + 4096u;
inline constexpr std::size_t kFrameSize = 60;
inline constexpr std::size_t kJobHeaderSize = 76;

enum class MsgType : std::uint16_t {
    Hello = 1,   // -> result 1 ready, 0 not ready
    PrepareJob,  // i32 mode
    StartJob,    // 76-byte job header, then the job name as UTF-16LE -> result > 0 accepted
    Line,        // raw raster line; no reply
    CancelJob,
    EndJob,
    RunCommand,          // i32 command -> result 1 success
    StartCut,            // i32 x, y, height, cut type -> result non-zero: send cut data
    CutData,             // raw cut file bytes
    MediaSize,           // i32 axis -> result: u32 size
    MediaPos,            // -> result: u32 position
    Command,             // i32 opcode, i32 parameter, frame (0..60 bytes) -> result, then 60-byte parameter
                         // reply or 2-byte register word when the request reads one
    InkEeprom,           // i32 channel, position, value, write -> read: the value; write: 1
    ReadInkId,           // i32 channel -> result: ink ID
    MachineStatus,       // -> result: 1 next copy, 3 stop, other: not yet
    Encoder,             // -> data: two u32
    JobPrintTime,        // -> data: three i32 (hours, minutes, seconds)
    FiberStatus,         // i32 pass -> data: three u16 (sent, received, CRC errors)
    GetHwVersion,        // -> result: value
    GetPrimerVarnish,    // -> result: value
    GetUvLampType,       // -> result: value
    WriteHwVersion,      // i32 value
    WritePrimerVarnish,  // i32 value
    WriteUvLampType,     // i32 lamp type, UV on/off, left power, right power
    NPressureKpa,        // f64 kPa (IEEE-754 bits, little-endian)
    NPressureZero,
    FwData,      // i32 kind, then the image bytes
    FwStatus,    // -> result: upload state
    FwPercent,   // -> result: percent
    FwBootMode,  // i32 mode
    TestPrint,   // i32 pattern, overprint -> result 1 success
    LastRequest = TestPrint,

    Reply = 0x8000,        // i32 result, then data
    StopRequest = 0x8001,  // the printer asks the running job to stop
};

struct MessageHeader {
    MsgType type{};
    std::uint32_t length = 0;
    std::uint32_t seq = 0;
};

// Little-endian helpers on raw bytes.
inline void PutU16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void PutU32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void PutI32(std::uint8_t* p, std::int32_t v) { PutU32(p, static_cast<std::uint32_t>(v)); }
inline std::uint16_t GetU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t GetU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::int32_t GetI32(const std::uint8_t* p) { return static_cast<std::int32_t>(GetU32(p)); }
inline void PutF64(std::uint8_t* p, double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    PutU32(p, static_cast<std::uint32_t>(bits));
    PutU32(p + 4, static_cast<std::uint32_t>(bits >> 32));
}
inline double GetF64(const std::uint8_t* p)
{
    const std::uint64_t bits = GetU32(p) | (static_cast<std::uint64_t>(GetU32(p + 4)) << 32);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

inline void PutHeader(std::uint8_t* p, MsgType type, std::uint32_t length, std::uint32_t seq)
{
    PutU16(p, kMagic);
    PutU16(p + 2, static_cast<std::uint16_t>(type));
    PutU32(p + 4, length);
    PutU32(p + 8, seq);
}

enum class HeaderCheck { Ok, NeedMore, Malformed };

// Reads a header from the start of `bytes`. Malformed: wrong magic or a payload above kMaxPayload.
inline HeaderCheck ParseHeader(std::span<const std::uint8_t> bytes, MessageHeader& out)
{
    if (bytes.size() < kHeaderSize)
        return HeaderCheck::NeedMore;
    if (GetU16(bytes.data()) != kMagic)
        return HeaderCheck::Malformed;
    out.type = static_cast<MsgType>(GetU16(bytes.data() + 2));
    out.length = GetU32(bytes.data() + 4);
    out.seq = GetU32(bytes.data() + 8);
    if (out.length > kMaxPayload)
        return HeaderCheck::Malformed;
    return HeaderCheck::Ok;
}

}  // namespace pr880
