// Job files and 1-bit separation files written with libtiff, and the lines a printer should receive from them.
#pragma once

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace jobtest {

namespace fs = std::filesystem;

// A job file that sets the raster size, the resolutions and the colour mode.
inline void WriteJobFile(const fs::path& path, int width, int height, int resX, int resY, const std::string& mode)
{
    std::string bytes = "\x1b%-12345X@PJL ENTER LANGUAGE=PCL\r\n\x1b"
                        "E";
    bytes += "\x1b*t" + std::to_string(resX) + "S";
    bytes += "\x1b*t" + std::to_string(resY) + "T";
    bytes += "\x1b*r" + std::to_string(width) + "s" + std::to_string(height) + "T";
    bytes += "\x1b$c" + std::to_string(mode.size()) + "Z" + mode;
    bytes += "\x1b*b0W\x1b"
             "E";
    std::ofstream(path, std::ios::binary) << bytes;
}

// The rows of a separation file, as its scan lines hold them.
struct Raster {
    int width = 0;
    int bitsPerSample = 1;
    std::vector<std::vector<std::uint8_t>> rows;
};

inline Raster RandomRaster(int width, int rows, unsigned seed, int bitsPerSample = 1)
{
    Raster raster{width, bitsPerSample, {}};
    std::mt19937 random(seed);
    const std::size_t bytes =
        bitsPerSample == 1 ? static_cast<std::size_t>(width + 7) / 8 : static_cast<std::size_t>(width);
    for (int r = 0; r < rows; ++r) {
        std::vector<std::uint8_t> row(bytes);
        for (auto& b : row)
            b = static_cast<std::uint8_t>(random());
        raster.rows.push_back(std::move(row));
    }
    return raster;
}

// How a separation file is laid out and coded.
struct TiffLayout {
    std::uint16_t compression = COMPRESSION_NONE;
    std::uint32_t group3Options = 0;  // with COMPRESSION_CCITTFAX3: GROUP3OPT_2DENCODING for 2-D coding
    std::uint16_t predictor = 0;      // 0: no predictor tag
    std::uint32_t tileSize = 0;       // square tiles of this many pixels (a multiple of 16); 0: strips of 16 rows
};

inline void WriteTiff(const fs::path& path, const Raster& raster, const TiffLayout& layout)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    const auto height = static_cast<std::uint32_t>(raster.rows.size());
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(raster.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(raster.bitsPerSample));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(1));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, raster.bitsPerSample == 1 ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, layout.compression);
    if (layout.group3Options != 0)
        TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, layout.group3Options);
    if (layout.tileSize == 0) {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(16));
        for (std::uint32_t r = 0; r < height; ++r) {
            std::vector<std::uint8_t> row = raster.rows[r];
            ASSERT_EQ(TIFFWriteScanline(tif, row.data(), r, 0), 1);
        }
    } else {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, layout.tileSize);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, layout.tileSize);
        // A tile's rows start on whole bytes (its width is a multiple of 16 pixels); rows and bytes beyond
        // the raster stay zero.
        const auto tileRowBytes = static_cast<std::size_t>(TIFFTileRowSize64(tif));
        const auto tileBytes = static_cast<std::size_t>(TIFFTileSize64(tif));
        for (std::uint32_t y = 0; y < height; y += layout.tileSize) {
            for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(raster.width); x += layout.tileSize) {
                std::vector<std::uint8_t> tile(tileBytes, 0);
                const std::size_t from = x / 8 * static_cast<std::size_t>(raster.bitsPerSample);
                for (std::uint32_t r = 0; r < layout.tileSize && y + r < height; ++r) {
                    const auto& row = raster.rows[y + r];
                    const std::size_t n = std::min(tileRowBytes, row.size() - from);
                    std::copy_n(row.begin() + static_cast<std::ptrdiff_t>(from), n, tile.begin() + r * tileRowBytes);
                }
                ASSERT_GE(TIFFWriteTile(tif, tile.data(), x, y, 0, 0), 0);
            }
        }
    }
    TIFFClose(tif);
    if (layout.predictor != 0) {
        // libtiff's encoder refuses a predictor it cannot apply (horizontal differencing on 1-bit samples),
        // so the tag is added to the coded file afterwards, as a writer that names a predictor and does not
        // apply it leaves the file.
        tif = TIFFOpen(path.c_str(), "r+");
        ASSERT_NE(tif, nullptr);
        ASSERT_EQ(TIFFSetField(tif, TIFFTAG_PREDICTOR, layout.predictor), 1);
        TIFFClose(tif);
    }
}

inline void WriteTiff(const fs::path& path, const Raster& raster, std::uint16_t compression = COMPRESSION_NONE)
{
    WriteTiff(path, raster, TiffLayout{.compression = compression});
}

// The first `bytes` bytes of a row, zeros past its end; zeros for a row the raster does not have.
inline std::vector<std::uint8_t> LineOf(const Raster* raster, int row, std::size_t bytes)
{
    std::vector<std::uint8_t> line(bytes, 0);
    if (raster && row < static_cast<int>(raster->rows.size())) {
        const auto& r = raster->rows[static_cast<std::size_t>(row)];
        std::copy_n(r.begin(), std::min(bytes, r.size()), line.begin());
    }
    return line;
}

}  // namespace jobtest
