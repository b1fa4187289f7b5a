// Splits the byte stream that a client sends into requests, checking each payload against its type.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/PrinterProtocol.h"

namespace printer {

// One decoded request. `bytes` points into the caller's buffer (no copy): the raster line, the cut data,
// the image, the 60-byte frame of a command, or the 76-byte job header.
struct Request {
    pr880::MsgType type{};
    std::uint32_t seq = 0;
    bool valid = true;  // false: a known frame whose payload does not fit its type (answered with 0)
    std::array<std::int32_t, 4> ints{};
    double real = 0.0;
    std::span<const std::uint8_t> bytes;
    std::u16string text;
};

class RequestDecoder {
public:
    enum class Status { Request, NeedMore, Malformed };

    // Decodes the request at the start of `buffered`. Request: `out` is filled and `consumed` is its size.
    // NeedMore: `needed` is the size of the whole message (header and payload) once its header is there,
    // else the header size. Malformed: the stream cannot be trusted (wrong magic, oversized payload).
    static Status Next(std::span<const std::uint8_t> buffered, Request& out, std::size_t& consumed,
                       std::size_t& needed);
};

}  // namespace printer
