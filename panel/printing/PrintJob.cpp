#include "panel/printing/PrintJob.h"

#include "panel/printing/CutFile.h"
#include "panel/machine/PanelStatus.h"
#include "platform/clock.h"
#include "platform/files.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct SlotTableRow {
    const char* colorMode;
    PrintJob::SlotChannels channels;
};

const SlotTableRow kSlotTable[] = {
    {"CMYK", {"K", "C", "M", "Y", nullptr, nullptr, nullptr, nullptr}},
    {"CMYKW", {"K", "C", "M", "Y", "W", nullptr, nullptr, nullptr}},
    {"CMYKS", {"K", "C", "M", "Y", nullptr, "S1", nullptr, nullptr}},
    {"CMYKcm", {"K", "C", "M", "Y", "Lc", "Lm", nullptr, nullptr}},
    {"CMYKWS", {"K", "C", "M", "Y", "W", "S1", nullptr, nullptr}},
    {"CMYKSS", {"K", "C", "M", "Y", "S2", "S1", nullptr, nullptr}},
    {"CMYKcmW", {"K", "C", "M", "Y", "Lc", "Lm", "W", nullptr}},
    {"CMYKcmS", {"K", "C", "M", "Y", "Lc", "Lm", "S1", nullptr}},
    {"CMYKcmSS", {"K", "C", "M", "Y", "S2", "S1", "Lc", "Lm"}},
    {"CMYKSSSS", {"K", "C", "M", "Y", "S2", "S1", "S3", "S4"}},
};

// A position in mm as dots of a resolution, truncated toward zero; false when it does not fit 32 bits.
bool MmToDots(double mm, std::uint32_t resolution, std::int32_t& dots)
{
    const double value = std::trunc(mm / (25.4 / resolution));
    if (!(value >= static_cast<double>(INT32_MIN) && value <= static_cast<double>(INT32_MAX)))
        return false;
    dots = static_cast<std::int32_t>(value);
    return true;
}

// The path of a job's file as the job's own file system finds it: the exact name, or the one name of its
// folder that differs from it only in letter case (job files and their separations come from Windows, where
// poster.K.TIF is the file asked for as poster.K.tif).
QString PathIgnoringCase(const QString& path)
{
    return QFile::decodeName(
        QByteArray::fromStdString(platform::files::FindIgnoringCase(QFile::encodeName(path).toStdString()).native()));
}

// "Process = %d/%d, Copies = %d/%d " of the row and the copy: made after every row, so put together
// directly rather than through a format's parsing, which took as long as a row's eight lines.
QString ProgressText(int row, int rows, int copy, int copies)
{
    char text[96];  // room for the words and four numbers of 11 characters
    char* at = text;
    char* const end = text + sizeof text;
    const auto put = [&at, end](const char* part) {
        const std::size_t length = std::min<std::size_t>(std::strlen(part), static_cast<std::size_t>(end - at));
        std::memcpy(at, part, length);
        at += length;
    };
    const auto number = [&at, end](int value) { at = std::to_chars(at, end, value).ptr; };
    put("Process = ");
    number(row);
    put("/");
    number(rows);
    put(", Copies = ");
    number(copy);
    put("/");
    number(copies);
    put(" ");
    return QString::fromLatin1(text, at - text);
}

}  // namespace

const PrintJob::SlotChannels* PrintJob::ChannelsOf(const QString& colorMode)
{
    for (const SlotTableRow& row : kSlotTable)
        if (colorMode == QLatin1String(row.colorMode))
            return &row.channels;
    return nullptr;
}

QString PrintJob::SeparationFileName(const QString& jobFolder, const QString& jobName, const char* channel)
{
    return jobFolder + jobName + QLatin1Char('.') + QLatin1String(channel) + QStringLiteral(".tif");
}

QString PrintJob::FillHeader(PrintJobHeader& header, const PrintJobSource& source, const PrintJobChoices& choices)
{
    if (source.rasterWidth <= 0 || source.rasterHeight <= 0)
        return QStringLiteral("Print refused: raster size %1 x %2").arg(source.rasterWidth).arg(source.rasterHeight);
    if (source.resolutionX <= 0 || source.resolutionY <= 0)
        return QStringLiteral("Print refused: resolution %1 x %2").arg(source.resolutionX).arg(source.resolutionY);
    const SlotChannels* channels = ChannelsOf(source.colorMode);
    const auto resX = static_cast<std::uint32_t>(source.resolutionX);
    const auto resY = static_cast<std::uint32_t>(source.resolutionY);

    std::int32_t posX = 0;
    std::int32_t posY = 0;
    const bool positionsFit = MmToDots(source.posXmm, resX, posX) && MmToDots(source.posYmm, resY, posY);

    header.Magic = HeaderMagic;
    header.ResolutionX = source.resolutionX;
    header.ResolutionY = source.resolutionY;
    header.BytesPerLine = static_cast<std::int32_t>((static_cast<std::uint32_t>(source.rasterWidth) + 7u) / 8u);
    header.LineCount = source.rasterHeight;
    header.PixelWidth = source.rasterWidth;
    header.Reserved6 = 0;
    header.SlotCount = channels ? SlotLoopCount : 0;
    header.Reserved8 = 1;
    if (resX == 360)
        header.Quality = 0;
    else if (resX == 720)
        header.Quality = resY == 360 ? 0 : choices.quality + 1;
    else if (resX == 1440)
        header.Quality = 3;
    header.Reserved10 = 2;
    header.SpotWhite = choices.spotWhite;
    header.SpotVarnish = choices.spotVarnish;
    header.PrintDirection = choices.printDirection;
    header.OverPrint = choices.overPrint + 1;
    header.PosXDots = posX;
    header.PosYDots = posY;
    header.JobType = choices.jobType;
    header.Reserved18 = 15;

    if (!positionsFit)
        return QStringLiteral("Print refused: image position out of range");
    if (!channels)
        return QStringLiteral("Print refused: color mode \"%1\" has no channel slots").arg(source.colorMode);
    return {};
}

PrintJob::CutStart PrintJob::CutStartOf(const PrintJobHeader& header)
{
    const auto resX = static_cast<std::uint32_t>(header.ResolutionX);
    const auto resY = static_cast<std::uint32_t>(header.ResolutionY);
    CutStart cut;
    cut.x = resX ? TruncateToInt(header.PosXDots / static_cast<double>(resX) * 1016.0) : 0;
    cut.y = resY ? TruncateToInt(header.PosYDots / static_cast<double>(resY) * 1016.0) : 0;
    cut.height = resY ? TruncateToInt(header.LineCount / static_cast<double>(resY) * 1016.0) : 0;
    cut.type = header.JobType;
    return cut;
}

void PrintJob::Refuse(const QString& reason)
{
    m_host.ShowStatus(reason);
    EndJobCopy();
}

int PrintJob::BeginJobCopy()
{
    // A failed connect has shown its text; the engine's answer to the job start decides.
    m_host.OpenEngineLink(m_openResult);

    const SlotChannels* channels = ChannelsOf(m_source.colorMode);
    if (!channels) {
        Refuse(QStringLiteral("Print refused: color mode \"%1\" has no channel slots").arg(m_source.colorMode));
        return 0;
    }
    CloseChannelFiles();
    for (int slot = 0; slot < SlotLoopCount; ++slot) {
        const char* channel = (*channels)[static_cast<std::size_t>(slot)];
        m_slotPaths[static_cast<std::size_t>(slot)].clear();
        if (channel) {
            const QString path = PathIgnoringCase(SeparationFileName(m_source.jobFolder, m_source.jobName, channel));
            m_slotPaths[static_cast<std::size_t>(slot)] = path;
            m_slotFiles[static_cast<std::size_t>(slot)].Open(path);
        }
    }

    const QString reason = FillHeader(m_header, m_source, m_host.CurrentChoices());
    if (!reason.isEmpty()) {
        Refuse(reason);
        return 0;
    }

    // The print worker sends a line for every slot, zeros for an empty one; the print-and-cut worker
    // sends the lines of the first six slots that have a file. A file sent that is there but does not open
    // as 1-bit raster, or whose rows cannot be read, would print as a blank channel or as noise: the job is
    // refused before it starts. A missing file is an empty slot (a channel without ink may be left out).
    std::vector<SeparationFile*> sent;
    for (int slot = 0; slot < (m_printCut ? PrintCutSlotCount : SlotLoopCount); ++slot) {
        SeparationFile* file = &m_slotFiles[static_cast<std::size_t>(slot)];
        const QString name = QFileInfo(m_slotPaths[static_cast<std::size_t>(slot)]).fileName();
        if (!file->Refusal().isEmpty()) {
            Refuse(QStringLiteral("Print refused: %1 %2").arg(name, file->Refusal()));
            return 0;
        }
        if (file->IsOpen()) {
            if (!file->ReadsRows()) {
                Refuse(QStringLiteral("Print refused: cannot read the rows of %1").arg(name));
                return 0;
            }
            sent.push_back(file);
        } else if (!m_printCut) {
            sent.push_back(nullptr);
        }
    }
    m_reader = std::make_unique<RasterRowReader>(sent, static_cast<std::size_t>(m_header.BytesPerLine),
                                                 static_cast<std::uint32_t>(m_header.LineCount));
    if (!m_reader->Start()) {
        Refuse(QStringLiteral("Print refused: not enough memory for the raster lines"));
        return 0;
    }
    m_sentSlots = static_cast<int>(sent.size());

    EnginePrepareJob(0);
    if (EngineStartJob(&m_header, reinterpret_cast<const char16_t*>(m_source.jobName.utf16())) >= 1)
        return 1;
    // A start that the printer did not answer in time may have left it holding an open job.
    NoteIfLinkLost();
    EndJobCopy();
    return 0;
}

void PrintJob::EndJobCopy()
{
    m_reader.reset();
    CloseChannelFiles();
    m_host.CloseEngineLink(m_openResult);
}

void PrintJob::CloseChannelFiles()
{
    // The reader reads from the files; it goes first.
    m_reader.reset();
    for (SeparationFile& file : m_slotFiles)
        file.Close();
}

bool PrintJob::SendRows(int copy, int copies)
{
    std::atomic<int>& stop = m_host.StopFlag();
    const int bytesPerLine = m_header.BytesPerLine;
    const int lineCount = m_header.LineCount;
    m_refusedLine = false;
    for (int row = 0; row < lineCount; ++row) {
        const unsigned char* const* lines = m_reader->NextRow();
        for (int k = 0; k < m_sentSlots; ++k) {
            if (EngineSendLine(lines[k], bytesPerLine) == -1) {
                m_refusedLine = true;
                stop.store(1);
                break;
            }
        }
        m_reader->ReleaseRow();
        m_host.ShowProgress(ProgressText(row + 1, lineCount, copy + 1, copies));
        if (stop.load() != 0)
            break;
    }
    m_reader->Stop();
    return stop.load() != 0;
}

void PrintJob::EndCopyJob(bool stopped)
{
    // A cancel or end that the printer did not answer leaves its job open: the link is lost.
    const bool cancelled = !stopped || EngineCancelJob() != 0;
    const bool ended = EngineEndJob() != 0;
    if (!cancelled || !ended)
        Ended(End::LinkLost);
    else if (stopped)
        Ended(m_refusedLine ? End::StoppedByPrinter : End::Stopped);
}

void PrintJob::NoteIfLinkLost()
{
    // The engine tells a lost link only by its calls' results: on a lost link the status query fails at
    // once without sending anything; on a live one the printer answers it. With no connection at all there
    // was no link to lose, and the connect step has said so.
    if (m_openResult != -7 && GetMachineStatus() == -1)
        Ended(End::LinkLost);
}

void PrintJob::Ended(End end)
{
    if (end > m_end)
        m_end = end;
}

QString PrintJob::EndText(End end)
{
    switch (end) {
    case End::Stopped: return QStringLiteral("Print stopped");
    case End::StoppedByPrinter: return QStringLiteral("Print stopped by printer");
    case End::LinkLost: return QStringLiteral("Print stopped, link lost");
    case End::Finished: break;
    }
    return {};
}

int PrintJob::StartWorker(bool printCut)
{
    m_printCut = printCut;
    m_end = End::Finished;
    m_host.SetPanelStatus(StatusCommandBusy);
    m_host.ShowStatus(QStringLiteral("Start Print"));
    return m_source.copies;
}

bool PrintJob::StartCopy()
{
    if (!BeginJobCopy())
        return false;
    m_host.StopFlag().store(0);
    return true;
}

void PrintJob::RunPrint()
{
    std::atomic<int>& stop = m_host.StopFlag();
    const int copies = StartWorker(false);
    for (int copy = 0; copy < copies; ++copy) {
        if (!StartCopy())
            break;
        bool last = SendRows(copy, copies);
        EndCopyJob(last);
        if (copies > 1) {
            // The machine's go-ahead for the next copy; a lost link (-1) counts as stop.
            const bool more = copy + 1 < copies;
            for (;;) {
                const int status = GetMachineStatus();
                if (status == 1)
                    break;
                if (status == 3 || status == -1) {
                    // After the last copy nothing was left to stop: the job is finished.
                    if (more)
                        Ended(status == -1 ? End::LinkLost : End::StoppedByPrinter);
                    last = true;
                    break;
                }
                platform::clock::Sleep(1000);
                if (stop.load() != 0) {
                    if (more)
                        Ended(End::Stopped);
                    last = true;
                    break;
                }
            }
        }
        EndJobCopy();
        if (last)
            break;
    }
    FinishWorker();
}

void PrintJob::FinishWorker()
{
    if (m_end != End::Finished)
        m_host.ShowStatus(EndText(m_end));
    m_host.SetPanelStatus(StatusCommandDone);
}

bool PrintJob::WaitForPrinter()
{
    std::atomic<int>& stop = m_host.StopFlag();
    for (;;) {
        if (m_host.OpenEngineLink(m_openResult) == 1)
            return true;
        platform::clock::Sleep(1000);
        m_host.CloseEngineLink(m_openResult);
        if (stop.load() != 0)
            return false;
    }
}

void PrintJob::RunPrintCut()
{
    const int copies = StartWorker(true);
    for (int copy = 0; copy < copies; ++copy) {
        if (!StartCopy())
            break;
        const bool stopped = SendRows(copy, copies);
        EndCopyJob(stopped);
        EndJobCopy();
        if (stopped)
            break;
        // The stop flag ends these waits only; a further copy still starts and clears it. A stop that
        // skips the last copy's cut ends the job there.
        const bool last = copy + 1 == copies;
        if (WaitForPrinter()) {
            if (!CutAfterPrint() && last)
                NoteIfLinkLost();
            m_host.CloseEngineLink(m_openResult);
        } else if (last) {
            Ended(End::Stopped);
        }
        if (copies > 1 && WaitForPrinter())
            m_host.CloseEngineLink(m_openResult);
    }
    FinishWorker();
}

bool PrintJob::CutAfterPrint()
{
    EnginePrepareJob(0);
    const CutStart cut = CutStartOf(m_header);
    if (EngineStartCut(cut.x, cut.y, cut.height, cut.type) == 0)
        return false;
    // A file the engine cannot take in one call, or that cannot be read whole, is not sent.
    const CutFileData file = ReadCutFile(PathIgnoringCase(m_source.cutFilePath));
    if (file.outcome == CutFileData::Outcome::Read)
        return EngineSendCutData(file.bytes.get(), file.length) != 0;
    return true;
}
