// The print path of the job page, apart from its widgets: the colour-mode slot table, the names of the
// channel separation files, the job header, and the two workers that print a job copy by copy, the print
// worker and the print-and-cut worker.
//
// For every copy a worker opens the engine link, opens one separation file per used slot, fills the job
// header and starts the job; it then hands the engine, raster row by raster row, one line per slot, shows
// the progress, honours the stop flag after every row, ends the job and closes the copy. Between copies the
// print worker waits for the machine's go-ahead; the print-and-cut worker reconnects and sends the job's
// cut file. The page (or a benchmark) is the host: it opens and closes the link, shows the texts, owns the
// stop flag and the status word, and gives the lists' current choices.
#pragma once

#include "engine/TolvarPR880XT.h"
#include "panel/printing/RasterRowReader.h"
#include "panel/printing/SeparationFile.h"

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

static_assert(sizeof(PrintJobHeader) == 76, "the job header is 19 fields of 32 bits, no gaps");

// What the job file and the page give a print, fixed when Send Job starts it.
struct PrintJobSource {
    QString colorMode;
    QString jobName;
    std::int32_t rasterWidth = 0;
    std::int32_t rasterHeight = 0;
    std::int32_t resolutionX = 720;
    std::int32_t resolutionY = 720;
    QString jobFolder;    // ends in '/'
    QString cutFilePath;  // the job file with the extension "plt"
    int copies = 1;
    double posXmm = 0.0;
    double posYmm = 0.0;
};

// The indexes of the page's lists, read at the start of every copy.
struct PrintJobChoices {
    int printDirection = 2;
    int quality = 0;
    int overPrint = 0;
    int spotWhite = 0;
    int spotVarnish = 0;
    int jobType = 0;
};

class PrintJobHost {
public:
    virtual ~PrintJobHost() = default;
    // The connect step: EngineOpen, its result kept in `openResult`; 1 when ready, otherwise the result
    // (after "Machine not ready" in the status line).
    virtual int OpenEngineLink(int& openResult) = 0;
    // The close step: EngineClose unless the open result is -7; the open result becomes 0.
    virtual void CloseEngineLink(int& openResult) = 0;
    virtual PrintJobChoices CurrentChoices() = 0;
    virtual void ShowStatus(const QString& text) = 0;
    // The progress line; called after every row, so it must not wait for the user interface.
    virtual void ShowProgress(const QString& text) = 0;
    virtual void SetPanelStatus(int value) = 0;
    virtual std::atomic<int>& StopFlag() = 0;
};

class PrintJob {
public:
    static constexpr int SlotLoopCount = 8;
    // The first slots whose lines the print-and-cut worker sends.
    static constexpr int PrintCutSlotCount = 6;
    static constexpr std::int32_t HeaderMagic = 0x1234;

    using SlotChannels = std::array<const char*, SlotLoopCount>;  // nullptr: an empty slot

    // The channels of a colour mode's eight slots; nullptr for a mode outside the table (compared exactly).
    static const SlotChannels* ChannelsOf(const QString& colorMode);
    // "<job folder><job name>.<channel>.tif"; the folder ends in '/'.
    static QString SeparationFileName(const QString& jobFolder, const QString& jobName, const char* channel);
    // Fills `header` for one copy. Quality keeps the value it had for an x resolution other than 360, 720
    // and 1440. Returns why the job cannot be printed (raster size or resolution not positive, an image
    // position beyond the header's fields, a colour mode outside the slot table), empty when it can.
    static QString FillHeader(PrintJobHeader& header, const PrintJobSource& source, const PrintJobChoices& choices);

    // Where a cut starts, in 1/40 mm, from the header of the printed copy.
    struct CutStart {
        int x = 0;
        int y = 0;
        int height = 0;
        int type = 0;
    };
    static CutStart CutStartOf(const PrintJobHeader& header);

    explicit PrintJob(PrintJobHost& host) : m_host(host) {}
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // Set before a worker starts.
    void SetSource(const PrintJobSource& source) { m_source = source; }
    const PrintJobSource& Source() const { return m_source; }

    // The workers' bodies: status 58 at their start, 59 at their end. A job that did not end as asked
    // leaves its end in the status line.
    void RunPrint();
    void RunPrintCut();

    // Opens the copy's channel files and the link and starts the job: 1 when the engine accepted it, 0 when
    // not (the files and the link are closed again).
    int BeginJobCopy();
    // Closes the channel files and the link.
    void EndJobCopy();
    // Sends the cut of a printed copy; false when the engine failed its start or its data (the printer
    // refused the cut, or the link is lost).
    bool CutAfterPrint();
    // Closes every channel file and empties the slot array.
    void CloseChannelFiles();

    const PrintJobHeader& Header() const { return m_header; }

private:
    // How a worker's job ended, in rising order of weight.
    enum class End { Finished, Stopped, StoppedByPrinter, LinkLost };
    // The status line's text for an end; empty for a finished job, whose "Start Print" stays.
    static QString EndText(End end);

    // A worker's start: the busy value and the first text; the copies asked for.
    int StartWorker(bool printCut);
    // A worker's end: the job's end in the status line unless it finished, then the done value.
    void FinishWorker();
    // A copy's start: the job accepted and the stop flag cleared; false when the job was not accepted.
    bool StartCopy();
    // Sends the rows of the started copy; true when it was stopped.
    bool SendRows(int copy, int copies);
    // Ends the started copy's job, cancelled first when it was stopped, and notes how it ended.
    void EndCopyJob(bool stopped);
    // Notes an end; the weightiest one of the job stays.
    void Ended(End end);
    // After an engine call that failed: notes the link lost when it is, else leaves the end as it is.
    void NoteIfLinkLost();
    // Repeats the connect step until the printer is ready, one second apart; false when the stop flag ends
    // the wait (the link is then closed).
    bool WaitForPrinter();
    void Refuse(const QString& reason);

    PrintJobHost& m_host;
    PrintJobSource m_source;
    PrintJobHeader m_header{};
    std::array<SeparationFile, SlotLoopCount> m_slotFiles;
    std::array<QString, SlotLoopCount> m_slotPaths;  // the path each slot's file was opened from
    std::unique_ptr<RasterRowReader> m_reader;       // the copy's rows, read ahead
    int m_sentSlots = 0;                             // lines per row
    bool m_refusedLine = false;                      // the engine answered a line with stop
    End m_end = End::Finished;
    bool m_printCut = false;
    int m_openResult = 0;
};
