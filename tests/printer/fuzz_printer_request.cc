// Arbitrary bytes from a client must never crash the simulator: its decoder and the printer's answers.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "printer/PrinterModel.h"
#include "printer/RequestDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    printer::PrinterModel model;
    model.SetRecordLines(false);
    printer::Request request;
    std::vector<std::uint8_t> out;
    std::size_t at = 0;
    for (;;) {
        std::size_t consumed = 0, needed = 0;
        const auto status = printer::RequestDecoder::Next({data + at, size - at}, request, consumed, needed);
        if (status != printer::RequestDecoder::Status::Request) break;
        out.clear();
        if (model.Handle(request, out) == printer::PrinterModel::Action::Drop) break;
        at += consumed;
    }
    return 0;
}
