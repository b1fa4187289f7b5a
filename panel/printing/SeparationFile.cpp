#include "panel/printing/SeparationFile.h"

#include "platform/files.h"

#include <QFile>

#include <tiffio.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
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
      m_lineBytes(std::exchange(other.m_lineBytes, 0)), m_scratch(std::move(other.m_scratch)),
      m_refusal(std::move(other.m_refusal))
{}

SeparationFile& SeparationFile::operator=(SeparationFile&& other) noexcept
{
    if (this != &other) {
        Close();
        m_tif = std::exchange(other.m_tif, nullptr);
        m_scanlineSize = std::exchange(other.m_scanlineSize, 0);
        m_lineBytes = std::exchange(other.m_lineBytes, 0);
        m_scratch = std::move(other.m_scratch);
        m_refusal = std::move(other.m_refusal);
    }
    return *this;
}

bool SeparationFile::Open(const QString& path)
{
    Close();
    const std::unique_ptr<TIFFOpenOptions, OpenOptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options)
        return Refuse(QStringLiteral("cannot be opened"));
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), Quiet, nullptr);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), Quiet, nullptr);
    // Opened here, without waiting: a FIFO or a device in a channel's place is no file, as a missing one.
    const QByteArray name = QFile::encodeName(path);
    const platform::files::OpenedFile opened = platform::files::OpenRegularFile(AT_FDCWD, name.constData(), O_RDONLY);
    if (opened.fd < 0) {
        if (opened.kind == platform::files::FileKind::Folder)
            return Refuse(QStringLiteral("is a folder"));
        if (opened.OtherKind() || opened.error == ENOENT || opened.error == ENOTDIR)
            return false;
        return Refuse(opened.error == ELOOP ? QStringLiteral("is a loop of symbolic links")
                                            : QStringLiteral("cannot be opened"));
    }
    if (opened.st.st_size == 0) {
        ::close(opened.fd);
        return Refuse(QStringLiteral("is empty"));
    }
    // The handle owns the descriptor from here on (TIFFClose closes it); a handle that was not made leaves
    // it to be closed here. "m": read, not mapped.
    m_tif = TIFFFdOpenExt(opened.fd, name.constData(), "rm", options.get());
    if (!m_tif) {
        ::close(opened.fd);
        return Refuse(QStringLiteral("is not a readable TIFF file"));
    }
    // Any other layout would go out as its bytes taken for bits: noise on the substrate.
    std::uint16_t bits = 1;
    std::uint16_t samples = 1;
    TIFFGetFieldDefaulted(m_tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(m_tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    if (bits != 1 || samples != 1) {
        Close();
        return Refuse(QStringLiteral("has %1 %2 of %3 %4 per pixel, not one of 1 bit")
                          .arg(samples)
                          .arg(samples == 1 ? QStringLiteral("sample") : QStringLiteral("samples"))
                          .arg(bits)
                          .arg(bits == 1 ? QStringLiteral("bit") : QStringLiteral("bits")));
    }
    const uint64_t size = TIFFScanlineSize64(m_tif);
    if (size == 0 || size > static_cast<uint64_t>(PTRDIFF_MAX)) {
        Close();
        return Refuse(QStringLiteral("is not a readable TIFF file"));
    }
    m_scanlineSize = static_cast<std::size_t>(size);
    return true;
}

bool SeparationFile::Refuse(const QString& why)
{
    m_refusal = why;
    return false;
}

void SeparationFile::Close()
{
    if (m_tif)
        TIFFClose(m_tif);
    m_tif = nullptr;
    m_scanlineSize = 0;
    m_lineBytes = 0;
    m_scratch.reset();
    m_refusal.clear();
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
