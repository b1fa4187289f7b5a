// Arbitrary bytes from the printer, fed in pieces, must never crash the library's decoder.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/ReplyDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    engine::ReplyDecoder decoder;
    engine::PrinterMessage message;
    std::size_t at = 0;
    while (at < size) {
        // The first byte of each piece chooses its length, as recv would split the stream.
        const std::size_t piece = std::min<std::size_t>(size - at, 1 + data[at] % 64);
        decoder.Feed({data + at, piece});
        at += piece;
        while (decoder.Next(message) == engine::ReplyDecoder::Status::Message) {
            if (message.dataSize > message.data.size())
                __builtin_trap();
        }
    }
    return 0;
}
