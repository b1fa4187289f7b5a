// Writes what the printer received into a folder: each job's header and one 1-bit PBM per channel, each cut
// file and each uploaded image. Does nothing when no folder is given.
//
// Files (NNNN counts from 0001 per kind):
//   jobNNNN.header.bin   the 76-byte job header as received
//   jobNNNN.header.txt   "Name=<job name>" and one "<field>=<value>" line per header field, then
//                        "Lines=<count>" and "End=complete" or "End=cancelled" when the job ends
//   jobNNNN.chK.pbm      channel K's raster (binary PBM, 1 = ink): line i of the job belongs to channel
//                        i mod SlotCount (8 when SlotCount is outside 1..8); the width is PixelWidth (else
//                        BytesPerLine x 8, else the first line's bits); shorter lines are padded with 0,
//                        longer ones cut
//   cutNNNN.txt          "X=", "Y=", "Height=", "Type=" of the cut start
//   cutNNNN.plt          the cut data
//   uploadNNNN.<kind>.bin  an uploaded image; kind firmware, testpattern, loader or other
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>

namespace printer {

class DumpWriter {
public:
    explicit DumpWriter(std::filesystem::path folder);
    ~DumpWriter();
    DumpWriter(const DumpWriter&) = delete;
    DumpWriter& operator=(const DumpWriter&) = delete;

    bool Enabled() const { return !m_folder.empty(); }

    void BeginJob(int number, std::span<const std::uint8_t> header, const std::u16string& name);
    void Line(std::span<const std::uint8_t> line);
    void EndJob(bool cancelled);
    void BeginCut(int number, int x, int y, int height, int type);
    void CutData(int number, std::span<const std::uint8_t> data);
    void Upload(int number, int kind, std::span<const std::uint8_t> data);

private:
    struct Channel {
        std::FILE* file = nullptr;
        unsigned width = 0;
        unsigned rowBytes = 0;
        unsigned rows = 0;
    };
    std::filesystem::path File(const char* kind, int number, const std::string& suffix) const;
    void CloseChannels();

    std::filesystem::path m_folder;
    int m_job = 0;
    bool m_jobOpen = false;
    int m_slots = 8;
    int m_pixelWidth = 0;
    int m_bytesPerLine = 0;
    long long m_lines = 0;
    std::array<Channel, 8> m_channels{};
};

}  // namespace printer
