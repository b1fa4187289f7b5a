// One channel separation file of a print job: a 1-bit TIFF read one scan line at a time.
//
// The file is opened only when it is a regular file, and without waiting (a FIFO in its place holds up
// nobody); it is opened with warnings and errors of its own handle switched off (the handlers belong to this
// handle alone, so other threads using libtiff are not touched). A print shows none of libtiff's messages: it
// refuses a file whose first row cannot be read and judges every other read by its result. A row is read
// into a buffer of the file's own scan-line size, and only the bytes of one raster line reach the caller, so
// a wider file, or one with more bits per pixel, never writes past the line.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

struct tiff;

class SeparationFile {
public:
    SeparationFile() = default;
    ~SeparationFile();
    SeparationFile(SeparationFile&& other) noexcept;
    SeparationFile& operator=(SeparationFile&& other) noexcept;
    SeparationFile(const SeparationFile&) = delete;
    SeparationFile& operator=(const SeparationFile&) = delete;

    // Opens `path` for reading; false (and nothing open) when it is no regular file or not a TIFF that can
    // be read by scan lines.
    bool Open(const QString& path);
    void Close();
    bool IsOpen() const { return m_tif != nullptr; }

    // The bytes libtiff writes for one scan line of this file.
    std::size_t ScanlineSize() const { return m_scanlineSize; }

    // Prepares reading into lines of `lineBytes` bytes: a file whose scan line is longer gets a buffer of its
    // own. False when that buffer cannot be had.
    bool PrepareLines(std::size_t lineBytes);
    // Whether the file's first row can be read: a file that opens may still refuse every scan line (a tiled
    // file, or a predictor its codec cannot undo on 1-bit samples).
    bool ReadsRows();
    // Reads row `row` into `line` (the `lineBytes` given to PrepareLines): the row's first bytes, zeros
    // past a shorter scan line and in the bits a decoder leaves alone, all zeros when the row cannot be
    // read (beyond the file's end, damaged data).
    void ReadLine(std::uint32_t row, unsigned char* line);

private:
    tiff* m_tif = nullptr;
    std::size_t m_scanlineSize = 0;
    std::size_t m_lineBytes = 0;
    std::unique_ptr<unsigned char[]> m_scratch;
};
