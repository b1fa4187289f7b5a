// One channel separation file of a print job: a 1-bit TIFF read one scan line at a time.
//
// The file is opened only when it is a regular file, and without waiting (a FIFO in its place holds up
// nobody), and only when it holds one sample of one bit per pixel: any other raster would go out as its
// bytes taken for bits. It is read, never mapped into memory: a file that another program rewrites or cuts
// short while a job prints it gives rows that fail to read, where a mapped file would kill the program at the
// first page past its new end. It is opened with warnings and errors of its own handle switched off (the
// handlers belong to this handle alone, so other threads using libtiff are not touched). A print shows none
// of libtiff's messages: it refuses a file whose first row cannot be read and judges every other read by its
// result. A row is read into a buffer of the file's own scan-line size, and only the bytes of one raster line
// reach the caller, so a wider file never writes past the line.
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

    // Opens `path` for reading; false (and nothing open) when it cannot be printed from. Refusal() then says
    // why when a file is there; it is empty when there is none (missing, or a FIFO or a device in its place).
    bool Open(const QString& path);
    // Why the last Open refused the file at its path, as the words that follow the file's name ("is empty",
    // "is not a readable TIFF file", "is a folder", "has 1 sample of 8 bits per pixel, not one of 1 bit", ...); empty
    // when it opened or no file was there.
    const QString& Refusal() const { return m_refusal; }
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
    // Notes why the file is refused; false.
    bool Refuse(const QString& why);

    tiff* m_tif = nullptr;
    std::size_t m_scanlineSize = 0;
    std::size_t m_lineBytes = 0;
    std::unique_ptr<unsigned char[]> m_scratch;
    QString m_refusal;
};
