// libFuzzer target of the job-file reader: the fuzzer's bytes are scanned as a job file, once from memory
// and once handed out in small blocks, as the reader hands out the blocks it reads from a file; the two
// scans must end with the same fields.
#include "panel/printing/CJobFileInfo.h"
#include "panel/printing/JobFileScanner.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

bool SameFields(const CJobFileInfo& a, const CJobFileInfo& b)
{
    // The doubles are compared bit by bit: a field read the same way gives the same bits.
    return a.ColorMode == b.ColorMode && a.RasterWidth == b.RasterWidth && a.RasterHeight == b.RasterHeight &&
           a.ResolutionX == b.ResolutionX && a.ResolutionY == b.ResolutionY && a.JobAttrC == b.JobAttrC &&
           a.JobAttrM == b.JobAttrM && a.JobAttrW == b.JobAttrW && a.JobFlagK == b.JobFlagK &&
           a.JobFlagM == b.JobFlagM && std::memcmp(&a.JobAttrE, &b.JobAttrE, sizeof(double)) == 0 &&
           std::memcmp(&a.JobAttrS, &b.JobAttrS, sizeof(double)) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses the block size of the second scan.
    const std::size_t blockSize = data[0] % 32 + 1;
    const unsigned char* bytes = data + 1;
    const std::size_t count = size - 1;

    CJobFileInfo whole;
    JobFileScanner(whole).Scan(bytes, count);

    CJobFileInfo blocks;
    std::size_t offset = 0;
    const JobFileScanner::BlockSource source = [&](const unsigned char*& block) -> std::size_t {
        const std::size_t n = std::min(blockSize, count - offset);
        block = bytes + offset;
        offset += n;
        return n;
    };
    JobFileScanner(blocks).Scan(source);

    if (!SameFields(whole, blocks) || whole.ColorMode.size() > JobFileScanner::ColorModeMaxBytes)
        std::abort();
    return 0;
}
