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

inline void WriteTiff(const fs::path& path, const Raster& raster, std::uint16_t compression = COMPRESSION_NONE)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(raster.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(raster.rows.size()));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(raster.bitsPerSample));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(1));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, raster.bitsPerSample == 1 ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(16));
    for (std::size_t r = 0; r < raster.rows.size(); ++r) {
        std::vector<std::uint8_t> row = raster.rows[r];
        ASSERT_EQ(TIFFWriteScanline(tif, row.data(), static_cast<std::uint32_t>(r), 0), 1);
    }
    TIFFClose(tif);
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
