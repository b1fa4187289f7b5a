// The receiving side of window messages on arbitrary bytes, fed in arbitrary pieces.
#include "platform/winmsg.h"
#include "platform/winmsg_wire.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using platform::winmsg::wire::RequestReader;
    RequestReader reader(platform::winmsg::kMaxCopyData);
    std::size_t at = 0;
    // The first byte chooses the piece size, as a socket may deliver a frame in any pieces.
    const std::size_t piece = size > 0 ? (data[0] % 37) + 1 : 1;
    while (at < size && reader.state() == RequestReader::State::NeedMore) {
        const std::size_t wanted = reader.Wanted();
        std::size_t n = piece < size - at ? piece : size - at;
        if (n > wanted)
            n = wanted;
        if (n == 0)
            break;
        reader.Feed(data + at, n);
        at += n;
    }
    if (reader.state() == RequestReader::State::Complete && reader.data().size() > platform::winmsg::kMaxCopyData)
        __builtin_trap();
    return 0;
}
