// Arbitrary bytes from a client must never crash the simulator: its decoder and the printer's answers.
// Inputs with an even first byte are read as a list of messages (type, payload length, payload) and sent
// framed, so the printer's handlers see well-framed nonsense; odd ones go to the decoder raw.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "printer/PrinterModel.h"
#include "printer/RequestDecoder.h"

namespace {

std::vector<std::uint8_t> Framed(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> stream;
    std::size_t at = 1;
    std::uint32_t seq = 0;
    while (at + 2 <= size) {
        const auto type = static_cast<pr880::MsgType>(data[at] % (static_cast<int>(pr880::MsgType::LastRequest) + 2));
        std::size_t length = data[at + 1];
        at += 2;
        if (length > size - at)
            length = size - at;
        const std::size_t start = stream.size();
        stream.resize(start + pr880::kHeaderSize + length);
        pr880::PutHeader(stream.data() + start, type, static_cast<std::uint32_t>(length), ++seq);
        std::copy(data + at, data + at + length,
                  stream.begin() + static_cast<std::ptrdiff_t>(start + pr880::kHeaderSize));
        at += length;
    }
    return stream;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::vector<std::uint8_t> stream =
        data[0] % 2 == 0 ? Framed(data, size) : std::vector<std::uint8_t>(data + 1, data + size);
    printer::PrinterModel model;
    printer::Request request;
    std::vector<std::uint8_t> out;
    std::size_t at = 0;
    for (;;) {
        std::size_t consumed = 0, needed = 0;
        const auto status =
            printer::RequestDecoder::Next({stream.data() + at, stream.size() - at}, request, consumed, needed);
        if (status != printer::RequestDecoder::Status::Request)
            break;
        out.clear();
        if (model.Handle(request, out) == printer::PrinterModel::Action::Drop)
            break;
        at += consumed;
    }
    return 0;
}
