// The rows read ahead of the print worker, a thread per channel file: every row whole and in order while
// the ring turns several times, whichever side waits for the other, and a stop in the middle of a copy.
#include "panel/printing/RasterRowReader.h"
#include "panel/printing/SeparationFile.h"
#include "tests/panel/printing/SeparationTiff.h"
#include "tests/support/TempFolder.h"

#include <chrono>
#include <thread>

namespace {

using namespace jobtest;

// Four slots: three files of their own raster (one LZW-compressed, one with fewer rows than the copy) around
// an empty slot.
class RowReaderTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 203;  // 26 bytes a line: lines that do not fill a cache line
    static constexpr std::size_t kLineBytes = 26;
    static constexpr int kRows = 3 * static_cast<int>(RasterRowReader::MaxRingRows) + 37;

    void SetUp() override
    {
        rasters[0] = RandomRaster(kWidth, kRows, 21);
        rasters[2] = RandomRaster(kWidth, kRows, 22);
        rasters[3] = RandomRaster(kWidth, kRows - 100, 23);
        const std::uint16_t compression[4] = {COMPRESSION_NONE, 0, COMPRESSION_LZW, COMPRESSION_NONE};
        for (int slot : {0, 2, 3}) {
            const fs::path file = folder / ("slot" + std::to_string(slot) + ".tif");
            WriteTiff(file, rasters[slot], compression[slot]);
            ASSERT_TRUE(files[slot].Open(QString::fromStdString(file.string())));
        }
    }

    // Takes `count` rows from `reader` and checks each slot's line; `pause` lets the readers fill the ring
    // before every 100th row is taken, so that they wait for room.
    void TakeRows(RasterRowReader& reader, int count, bool pause)
    {
        for (int row = 0; row < count; ++row) {
            if (pause && row % 100 == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const unsigned char* const* lines = reader.NextRow();
            for (int slot = 0; slot < 4; ++slot) {
                const Raster* raster = slot == 1 ? nullptr : &rasters[slot];
                const std::vector<std::uint8_t> want = LineOf(raster, row, kLineBytes);
                ASSERT_EQ(std::vector<std::uint8_t>(lines[slot], lines[slot] + kLineBytes), want)
                    << "row " << row << " slot " << slot;
            }
            reader.ReleaseRow();
        }
    }

    std::vector<SeparationFile*> Slots() { return {&files[0], nullptr, &files[2], &files[3]}; }

    testsupport::TempFolder folder;
    Raster rasters[4];
    SeparationFile files[4];
};

TEST_F(RowReaderTest, EveryRowArrivesWholeAndInOrderWhileTheRingTurns)
{
    for (const bool pause : {false, true}) {
        SCOPED_TRACE(pause ? "the worker slower than the readers" : "the worker as fast as it can");
        RasterRowReader reader(Slots(), kLineBytes, kRows);
        ASSERT_TRUE(reader.Start());
        ASSERT_LT(reader.RingRows() * 3, static_cast<std::uint32_t>(kRows));
        TakeRows(reader, kRows, pause);
        reader.Stop();
    }
}

TEST_F(RowReaderTest, AStopInTheMiddleOfTheCopyEndsTheReadersWhereverTheyWait)
{
    RasterRowReader reader(Slots(), kLineBytes, kRows);
    ASSERT_TRUE(reader.Start());
    TakeRows(reader, 300, true);
    // The readers are a ring ahead and wait for room: the stop ends them all.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    reader.Stop();
    reader.Stop();  // a second stop (the destructor's) finds nothing to end
}

}  // namespace
