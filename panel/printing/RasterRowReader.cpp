/*
 * Reads one copy's rows ahead of the print worker. Start sizes a ring of rows within the byte
 * budget, points each ring row's slot entries at a line in the ring or at one shared zero line,
 * and starts a thread per open file. Each thread runs ReadLoop, writing its line of each row into
 * the ring. The worker takes rows with NextRow and hands them back with ReleaseRow, which frees
 * ring rows. Both sides sleep under m_lock and wake each other through TakeWish only when a target
 * is reached.
 */
#include "panel/printing/RasterRowReader.h"

#include "panel/printing/SeparationFile.h"

#include <algorithm>
#include <new>

namespace {

// Lines in the ring are aligned to this and padded to whole multiples of it, so no two threads'
// lines share a cache line.
constexpr std::size_t kCacheLine = 64;

}  // namespace

RasterRowReader::RasterRowReader(const std::vector<SeparationFile*>& slotFiles, std::size_t bytesPerLine,
                                 std::uint32_t rowCount)
    : m_slots(slotFiles.begin(),
              slotFiles.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(slotFiles.size(), MaxSlots))),
      m_bytesPerLine(bytesPerLine), m_rowCount(rowCount)
{}

RasterRowReader::~RasterRowReader() { Stop(); }

bool RasterRowReader::Start()
{
    const std::size_t lines = static_cast<std::size_t>(
        std::count_if(m_slots.begin(), m_slots.end(), [](SeparationFile* file) { return file; }));
    // Example: 1000 bytes per line give a stride of 1024.
    m_lineStride = (m_bytesPerLine + kCacheLine - 1) / kCacheLine * kCacheLine;
    const std::size_t rowBytes = std::max<std::size_t>(1, lines * m_lineStride);
    // Example: 4 lines of stride 1024 make 4096-byte rows; 8 MiB / 4096 = 2048, clamped to 256
    // rows. 8 lines of stride 100032 give 10 rows.
    m_ringRows = static_cast<std::uint32_t>(std::clamp<std::size_t>(RingBudgetBytes / rowBytes, 2, MaxRingRows));

    // The () zero-fills it; every empty slot of every ring row points at this one line.
    m_zeros.reset(new (std::nothrow) unsigned char[std::max<std::size_t>(1, m_bytesPerLine)]());
    if (!m_zeros)
        return false;
    if (lines > 0) {
        // Overflow cannot happen: the ring is at most MaxRingRows rows of at most MaxSlots lines of a size
        // that was itself allocated (and rounded up to a cache line).
        // Not cleared: ReadLine writes every byte of a line before the worker sees it.
        m_ringStorage.reset(
            new (std::nothrow) unsigned char[static_cast<std::size_t>(m_ringRows) * rowBytes + kCacheLine]);
        if (!m_ringStorage)
            return false;
        const auto at = reinterpret_cast<std::uintptr_t>(m_ringStorage.get());
        // The extra cache line of storage leaves room to move up to the next 64-byte boundary; an
        // address already aligned gets offset 0.
        m_ring = m_ringStorage.get() + (kCacheLine - at % kCacheLine) % kCacheLine;
    }
    // A failure here returns before any thread is started, so Stop has nothing to join.
    for (SeparationFile* file : m_slots)
        if (file && !file->PrepareLines(m_bytesPerLine))
            return false;

    m_rowLines.assign(m_ringRows, {});
    m_readers.clear();
    for (SeparationFile* file : m_slots) {
        if (!file)
            continue;
        auto reader = std::make_unique<Reader>();
        reader->file = file;
        reader->line = m_readers.size();
        m_readers.push_back(std::move(reader));
    }
    for (std::uint32_t i = 0; i < m_ringRows; ++i) {
        std::size_t k = 0;
        for (std::size_t slot = 0; slot < m_slots.size(); ++slot)
            m_rowLines[i][slot] = m_slots[slot] ? m_ring + (i * lines + k++) * m_lineStride : m_zeros.get();
    }
    // Threads start only once m_readers is complete, so ReadLoop reads a fixed m_readers.size();
    // unique_ptr keeps each captured Reader at a fixed address.
    for (const auto& reader : m_readers)
        reader->thread = std::thread([this, &r = *reader] { ReadLoop(r); });
    return true;
}

void RasterRowReader::ReadLoop(Reader& reader)
{
    const std::size_t lines = m_readers.size();
    const std::uint32_t resume = std::max<std::uint32_t>(1, m_ringRows / 2);
    for (std::uint32_t row = 0; row < m_rowCount; ++row) {
        if (m_stop.load())
            return;
        // Ring row row % m_ringRows is busy until row - m_ringRows is released. Example: 10 ring
        // rows, row 10, none released: target 5, so rows 0 to 4 must be released first.
        if (row - m_released.load() >= m_ringRows) {
            // The ring is full: wait until half of it is free.
            const std::uint32_t target = row - m_ringRows + resume;
            std::unique_lock lock(m_lock);
            reader.wants.store(target);
            reader.signal.wait(lock, [&] { return m_released.load() >= target || m_stop.load(); });
            reader.wants.store(0);
            if (m_stop.load())
                return;
        }
        reader.file->ReadLine(row, m_ring + ((row % m_ringRows) * lines + reader.line) * m_lineStride);
        reader.produced.store(row + 1);
        if (TakeWish(reader.workerWants, row + 1)) {
            const std::lock_guard lock(m_lock);
            // Notifying under m_lock keeps the wake from falling between the worker's predicate
            // check and its sleep.
            m_workerSignal.notify_one();
        }
    }
}

const unsigned char* const* RasterRowReader::NextRow()
{
    for (const auto& reader : m_readers) {
        if (reader->produced.load() > m_next)
            continue;
        // Not read yet: wait until half the ring, or the rest of the copy, is there.
        const std::uint32_t target =
            m_next + std::min<std::uint32_t>(std::max<std::uint32_t>(1, m_ringRows / 2), m_rowCount - m_next);
        std::unique_lock lock(m_lock);
        reader->workerWants.store(target);
        m_workerSignal.wait(lock, [&] { return reader->produced.load() >= target; });
        reader->workerWants.store(0);
    }
    // Every reader has produced past m_next here, so each line of this ring row holds row m_next.
    return m_rowLines[m_next % m_ringRows].data();
}

bool RasterRowReader::TakeWish(std::atomic<std::uint32_t>& wish, std::uint32_t count)
{
    std::uint32_t wanted = wish.load();
    // The waiting side clears its own wish too, once it runs; a wish it has cleared, or one another caller
    // took, is not taken again.
    return wanted != 0 && count >= wanted && wish.compare_exchange_strong(wanted, 0);
}

void RasterRowReader::ReleaseRow()
{
    ++m_next;
    m_released.store(m_next);
    Reader* satisfied[MaxSlots];
    std::size_t count = 0;
    for (const auto& reader : m_readers)
        if (TakeWish(reader->wants, m_next))
            satisfied[count++] = reader.get();
    if (count == 0)
        return;
    const std::lock_guard lock(m_lock);
    for (std::size_t i = 0; i < count; ++i)
        satisfied[i]->signal.notify_one();
}

void RasterRowReader::Stop()
{
    {
        const std::lock_guard lock(m_lock);
        // Set under the lock so a reader between its predicate check and its sleep cannot miss it.
        m_stop.store(true);
    }
    for (const auto& reader : m_readers)
        reader->signal.notify_one();
    // A second Stop, as from the destructor after an explicit call, finds no joinable thread and
    // returns.
    for (const auto& reader : m_readers)
        if (reader->thread.joinable())
            reader->thread.join();
}
