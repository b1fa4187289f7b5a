// Splits the byte stream that the printer sends into its messages: replies and stop requests.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/PrinterProtocol.h"

namespace engine {

struct PrinterMessage {
    enum class Kind { Reply, Stop };
    Kind kind = Kind::Reply;
    std::uint32_t seq = 0;
    std::int32_t result = 0;
    std::size_t dataSize = 0;
    std::array<std::uint8_t, 64> data{};  // the reply's data after the result
};

class ReplyDecoder {
public:
    // Largest reply data the printer may send (a 60-byte parameter frame is the largest).
    static constexpr std::size_t kMaxReplyData = 64;

    enum class Status { Message, NeedMore, Malformed };

    void Feed(std::span<const std::uint8_t> bytes);
    // The next complete message. Malformed (wrong magic, unknown type, a payload of the wrong size) is
    // final: the stream cannot be trusted after it.
    Status Next(PrinterMessage& out);

private:
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_pos = 0;
    bool m_broken = false;
};

}  // namespace engine
