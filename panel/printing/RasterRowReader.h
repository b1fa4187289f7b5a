// Reads the raster rows of one printed copy ahead of the line loop: a thread per channel file reads its
// channel's line of row after row into a small ring of rows, while the print worker hands the rows it has
// to the engine. A row is there once every file's thread has read its line of it, so the channels are
// decoded side by side. The worker takes the rows in order, one at a time; reading ahead only reads files,
// so the engine sees exactly the lines, in exactly the order, that reading and sending row by row would give
// it.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class SeparationFile;

class RasterRowReader {
public:
    static constexpr int MaxSlots = 8;
    // The ring holds this many bytes of lines at most, and at least two rows.
    static constexpr std::size_t RingBudgetBytes = 8u << 20;
    static constexpr std::uint32_t MaxRingRows = 256;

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
    // Ends reading (also before the last row) and waits for the reading threads.
    void Stop();

    std::uint32_t RingRows() const { return m_ringRows; }

private:
    // The thread of one file and how far it has read.
    struct Reader {
        SeparationFile* file = nullptr;
        std::size_t line = 0;                       // its line's place within a ring row
        std::atomic<std::uint32_t> produced{0};     // rows read
        std::atomic<std::uint32_t> wants{0};        // the count of released rows it waits for; 0: not waiting
        std::atomic<std::uint32_t> workerWants{0};  // the count of its rows the worker waits for; 0: not waiting
        std::condition_variable signal;             // wakes this reader when the ring has room again
        std::thread thread;
    };

    // Takes `wish` when `count` reaches it: true for the one caller that finds it reached and clears it, which
    // is then the one to wake the side that waits.
    static bool TakeWish(std::atomic<std::uint32_t>& wish, std::uint32_t count);

    void ReadLoop(Reader& reader);

    std::vector<SeparationFile*> m_slots;
    std::size_t m_bytesPerLine;
    std::size_t m_lineStride = 0;  // a line's room in the ring: whole cache lines, so no two threads share one
    std::uint32_t m_rowCount;
    std::uint32_t m_ringRows = 0;

    std::unique_ptr<unsigned char[]> m_zeros;
    std::unique_ptr<unsigned char[]> m_ringStorage;
    unsigned char* m_ring = nullptr;                                     // within the storage, at a cache line's start
    std::vector<std::array<const unsigned char*, MaxSlots>> m_rowLines;  // per ring row, per slot
    std::vector<std::unique_ptr<Reader>> m_readers;

    // The sides wake each other only when the waiting side's target is reached: a reader, when it finds the
    // ring full, waits until half of it is free again; the worker, when it finds a row that a file's thread
    // has not read, waits until that thread has read half of the ring (or the rest of the copy). The waits
    // sleep at once (no spinning, which only takes time from the other threads). A waiting side is woken
    // once: the release (or the read) that reaches its target takes its wish, and only that one takes the
    // lock and wakes it, together with every other waiting side it satisfies.
    std::mutex m_lock;
    std::condition_variable m_workerSignal;
    std::atomic<std::uint32_t> m_released{0};  // rows handed back
    std::atomic<bool> m_stop{false};
    std::uint32_t m_next = 0;  // the consumer's next row
};
