#include "panel/printing/SeparationFile.h"

#include "platform/files.h"

#include <QFile>

#include <tiffio.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <utility>

namespace {

// Handler of this handle's warnings and errors: taken, so that the process-wide handlers never see them.
int Quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct OpenOptionsFree {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

}  // namespace

SeparationFile::~SeparationFile() { Close(); }

SeparationFile::SeparationFile(SeparationFile&& other) noexcept
    : m_tif(std::exchange(other.m_tif, nullptr)), m_scanlineSize(std::exchange(other.m_scanlineSize, 0)),
      m_lineBytes(std::exchange(other.m_lineBytes, 0)), m_scratch(std::move(other.m_scratch))
{}

SeparationFile& SeparationFile::operator=(SeparationFile&& other) noexcept
{
    if (this != &other) {
        Close();
        m_tif = std::exchange(other.m_tif, nullptr);
        m_scanlineSize = std::exchange(other.m_scanlineSize, 0);
        m_lineBytes = std::exchange(other.m_lineBytes, 0);
        m_scratch = std::move(other.m_scratch);
    }
    return *this;
}

bool SeparationFile::Open(const QString& path)
{
    Close();
    const std::unique_ptr<TIFFOpenOptions, OpenOptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options)
        return false;
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), Quiet, nullptr);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), Quiet, nullptr);
    // Opened here, without waiting: a FIFO or a device in a channel's place is no file, as a missing one.
    const QByteArray name = QFile::encodeName(path);
    const int fd = platform::files::OpenRegularFile(AT_FDCWD, name.constData(), O_RDONLY).fd;
    if (fd < 0)
        return false;
    // The handle owns the descriptor from here on (TIFFClose closes it); a handle that was not made leaves
    // it to be closed here.
    m_tif = TIFFFdOpenExt(fd, name.constData(), "r", options.get());
    if (!m_tif) {
        ::close(fd);
        return false;
    }
    const uint64_t size = TIFFScanlineSize64(m_tif);
    if (size == 0 || size > static_cast<uint64_t>(PTRDIFF_MAX)) {
        Close();
        return false;
    }
    m_scanlineSize = static_cast<std::size_t>(size);
    return true;
}

void SeparationFile::Close()
{
    if (m_tif)
        TIFFClose(m_tif);
    m_tif = nullptr;
    m_scanlineSize = 0;
    m_lineBytes = 0;
    m_scratch.reset();
}

bool SeparationFile::PrepareLines(std::size_t lineBytes)
{
    m_lineBytes = lineBytes;
    m_scratch.reset();
    if (m_scanlineSize > lineBytes) {
        m_scratch.reset(new (std::nothrow) unsigned char[m_scanlineSize]);
        return m_scratch != nullptr;
    }
    return true;
}

bool SeparationFile::ReadsRows()
{
    if (!m_tif)
        return false;
    const std::unique_ptr<unsigned char[]> row(new (std::nothrow) unsigned char[m_scanlineSize]);
    // The row is read again when the copy prints it: libtiff starts its strip afresh for that.
    return row && TIFFReadScanline(m_tif, row.get(), 0, 0) >= 0;
}

void SeparationFile::ReadLine(std::uint32_t row, unsigned char* line)
{
    // Cleared before every read: the fax decoders write only the bits of the row's pixels, so the rest of
    // its last byte would keep what the line held before (another row's, or the previous job's, raster).
    std::memset(line, 0, m_lineBytes);
    if (m_tif && m_scratch) {
        if (TIFFReadScanline(m_tif, m_scratch.get(), row, 0) >= 0)
            std::memcpy(line, m_scratch.get(), m_lineBytes);
    } else if (m_tif && m_scanlineSize <= m_lineBytes) {
        // A damaged row may be decoded in part before the decoder gives up.
        if (TIFFReadScanline(m_tif, line, row, 0) < 0)
            std::memset(line, 0, m_lineBytes);
    }
}
