// Reads the raster rows of one printed copy ahead of the line loop: a thread of its own reads row after row
// from the channel files into a small ring of rows, while the print worker hands the rows it has to the
// engine. The worker takes the rows in order, one at a time; reading ahead only reads files, so the engine
// sees exactly the lines, in exactly the order, that reading and sending row by row would give it.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

class SeparationFile;

class RasterRowReader {
public:
    static constexpr int MaxSlots = 8;
    // The ring holds this many bytes of lines at most, and at least two rows.
    static constexpr std::size_t RingBudgetBytes = 8u << 20;
    static constexpr std::uint32_t MaxRingRows = 64;

    // `slotFiles`: the file of each slot sent per row (nullptr: an empty slot, a line of zeros); at most
    // MaxSlots. The files stay owned by the caller and must outlive the reader.
    RasterRowReader(const std::vector<SeparationFile*>& slotFiles, std::size_t bytesPerLine, std::uint32_t rowCount);
    ~RasterRowReader();
    RasterRowReader(const RasterRowReader&) = delete;
    RasterRowReader& operator=(const RasterRowReader&) = delete;

    // Allocates the ring and starts reading; false (nothing started) when the memory cannot be had.
    bool Start();
    // The lines of the next row, one per slot, in slot order; waits until the row has been read. Valid until
    // ReleaseRow.
    const unsigned char* const* NextRow();
    void ReleaseRow();
    // Ends reading (also before the last row) and waits for the reading thread.
    void Stop();

    std::uint32_t RingRows() const { return m_ringRows; }

private:
    void ReadLoop();

    std::vector<SeparationFile*> m_slots;
    std::vector<int> m_readSlots;  // the slots that have a file
    std::size_t m_bytesPerLine;
    std::uint32_t m_rowCount;
    std::uint32_t m_ringRows = 0;

    std::unique_ptr<unsigned char[]> m_zeros;
    std::unique_ptr<unsigned char[]> m_ring;
    std::vector<std::array<const unsigned char*, MaxSlots>> m_rowLines;  // per ring row, per slot

    // The two sides wake each other only when the waiting side's target is reached: the reader, when it
    // finds the ring full, waits until half of it is free again; the worker, when it finds no row, waits
    // until half of the ring (or the rest of the copy) has been read. A target of 0 means nobody waits.
    std::atomic<std::uint32_t> m_produced{0};  // rows read
    std::atomic<std::uint32_t> m_released{0};  // rows handed back; Stop adds one to wake the reader
    std::atomic<std::uint32_t> m_readerWants{0};
    std::atomic<std::uint32_t> m_workerWants{0};
    std::atomic<bool> m_stop{false};
    std::uint32_t m_next = 0;  // the consumer's next row
    std::thread m_thread;
};
