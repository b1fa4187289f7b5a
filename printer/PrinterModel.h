// The simulated printer's state and its answer to each request, apart from any socket.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "printer/DumpWriter.h"
#include "printer/LineChecksum.h"
#include "printer/RequestDecoder.h"

namespace printer {

using Frame = std::array<std::uint8_t, 60>;

// A request as the printer received it, kept for tests. `bytes` holds the payload's bytes (frame, job header,
// line, cut data, image); `text` the job name.
struct RecordedRequest {
    pr880::MsgType type{};
    bool valid = true;
    std::array<std::int32_t, 4> ints{};
    double real = 0.0;
    std::vector<std::uint8_t> bytes;
    std::u16string text;
};

// How the printer misbehaves on purpose. A count of -1 is off.
// The faults after notReady come with a printer that answers ready, so a job that demands the answer 1
// reaches them.
struct Switches {
    bool notReady = false;    // Hello answers 0; jobs, commands, cuts and test prints are refused
    int dropAfterLines = -1;  // close the link once this many lines of a job have arrived
    int stopAfterLines = -1;  // ask the job to stop once this many lines have arrived (0: at its start)
    bool crcFail = false;     // an upload ends in "CRC incorrect"
    int slowMs = 0;           // wait this long before every reply
    int failReadId = -1;      // a parameter read of this block id fails (no reply frame); other ids answer
    bool refuseCut = false;   // StartCut is refused
    int stallUploadAt = -1;   // an upload's state and percentage stop changing at this step of its progress
                              // (0 the CRC check, 1 erasing at 0 %, ... 9 complete)
    // The lateNth request of type lateType, counted from when the switches are set, is answered lateMs
    // late (and only that one); no type is none.
    pr880::MsgType lateType{};
    int lateNth = 1;
    int lateMs = 0;
};

class PrinterModel {
public:
    explicit PrinterModel(std::filesystem::path dumpFolder = {});

    enum class Action { None, Drop };
    // Handles one request and appends the messages to send back (its reply, a stop request) to `out`.
    Action Handle(const Request& request, std::vector<std::uint8_t>& out);

    // Record of every request in arrival order. Raster lines are recorded with their bytes while the
    // recorded line bytes stay under `kRecordedLineBytes` in all (then without bytes), or not at all when
    // line recording is off; LineCount counts them either way.
    static constexpr std::size_t kRecordedLineBytes = 64u << 20;
    std::vector<RecordedRequest> Record() const;
    std::size_t RecordSize() const;
    void ClearRecord();
    void SetRecordLines(bool on);
    std::uint64_t LineCount() const;
    // The raster lines of the running or last started job: how many arrived, and their checksum.
    struct JobLines {
        int count = 0;
        std::uint64_t checksum = 0;
    };
    JobLines LastJobLines() const;

    Switches GetSwitches() const;
    void SetSwitches(const Switches& s);
    // How long to wait before replying to a request of `type` that has just been handled: slowMs (none for
    // raster lines), or lateMs for the request the late switch names. Called once per request.
    int ReplyDelayMs(pr880::MsgType type);

    // Machine state for tests.
    std::uint16_t HeadRegister(int head, int reg) const;         // value in effect
    std::uint16_t PendingHeadRegister(int head, int reg) const;  // written, not yet latched
    void SetTemperatureAd(int head, std::uint16_t value);
    std::optional<Frame> ParameterReply(int readId, int index = 0) const;
    void SetParameterReply(int readId, int index, const Frame& frame);
    std::optional<Frame> LastWrite(int writeId) const;  // the last frame written with a write id
    int InkMemory(int channel, int position) const;
    void SetInkMemory(int channel, int position, int value);
    void SetInkId(int channel, int id);
    void SetMediaSize(std::uint32_t axis0, std::uint32_t axis1);
    void SetMediaPos(std::uint32_t pos);
    void SetEncoder(std::uint32_t first, std::uint32_t second);
    void SetJobPrintTime(int hours, int minutes, int seconds);
    void SetFiberCounts(std::uint16_t sent, std::uint16_t received, std::uint16_t crcErrors);
    // GetMachineStatus after a job ends: `busyPolls` polls answer 0, then `status` (1 next copy, 3 stop).
    void SetMachineStatus(int status, int busyPolls);
    int HwVersion() const;
    int PrimerVarnish() const;
    int UvLampType() const;
    bool UvOn() const;
    std::pair<int, int> UvPower() const;
    double Kpa() const;
    int PressureZeroCount() const;
    int BootMode() const;
    int JobCount() const;
    bool JobRunning() const;

private:
    struct Job {
        bool running = false;
        int number = 0;
        int lines = 0;
        bool stopSent = false;
        std::chrono::steady_clock::time_point started;
        LineChecksum checksum;
    };

    void Reply(const Request& r, std::int32_t result, std::vector<std::uint8_t>& out,
               std::span<const std::uint8_t> data = {});
    bool Ready() const;  // the switches let the printer answer ready
    // One handler per request kind that Handle dispatches to (a kind that only answers a held value has
    // none); each appends what it sends back to `out`.
    Action HandleStartJob(const Request& r, std::vector<std::uint8_t>& out);
    Action HandleLine(const Request& r, std::vector<std::uint8_t>& out);
    void HandleEndJob(const Request& r, std::vector<std::uint8_t>& out);  // CancelJob and EndJob
    void HandleRunCommand(const Request& r, std::vector<std::uint8_t>& out);
    void HandleStartCut(const Request& r, std::vector<std::uint8_t>& out);
    void HandleCutData(const Request& r, std::vector<std::uint8_t>& out);
    void HandleMediaSize(const Request& r, std::vector<std::uint8_t>& out);
    void HandleCommand(const Request& r, std::vector<std::uint8_t>& out);
    void HandleInkEeprom(const Request& r, std::vector<std::uint8_t>& out);
    void HandleReadInkId(const Request& r, std::vector<std::uint8_t>& out);
    void HandleMachineStatus(const Request& r, std::vector<std::uint8_t>& out);
    void HandleEncoder(const Request& r, std::vector<std::uint8_t>& out);
    void HandleJobPrintTime(const Request& r, std::vector<std::uint8_t>& out);
    void HandleFiberStatus(const Request& r, std::vector<std::uint8_t>& out);
    // WriteHwVersion and WritePrimerVarnish: `setting` takes the request's value.
    void HandleWriteSetting(const Request& r, int& setting, std::vector<std::uint8_t>& out);
    void HandleWriteUvLampType(const Request& r, std::vector<std::uint8_t>& out);
    void HandleNPressureKpa(const Request& r, std::vector<std::uint8_t>& out);
    void HandleNPressureZero(const Request& r, std::vector<std::uint8_t>& out);
    void HandleFwData(const Request& r, std::vector<std::uint8_t>& out);
    void HandleFwStatus(const Request& r, std::vector<std::uint8_t>& out);
    void HandleFwBootMode(const Request& r, std::vector<std::uint8_t>& out);
    std::int32_t WriteParameter(int writeId, const Frame& frame);
    std::optional<Frame> ReadParameter(int readId, const Frame& request) const;
    std::int32_t HeadRegisterFrame(const Frame& frame, bool read, std::uint16_t& word);
    void RecordLocked(const Request& r);

    mutable std::mutex m_lock;
    Switches m_switches;
    int m_lateSeen = 0;  // requests of the late type since the switches were set
    DumpWriter m_dump;

    std::vector<RecordedRequest> m_record;
    bool m_recordLines = true;
    std::size_t m_recordedLineBytes = 0;
    std::uint64_t m_lineCount = 0;

    Job m_job;
    int m_jobCount = 0;
    int m_cutCount = 0;
    int m_uploadCount = 0;
    int m_printSeconds = 0;
    int m_machineStatus = 1;
    int m_busyPollsAfterJob = 0;
    int m_busyPollsLeft = 0;

    std::map<std::pair<int, int>, Frame> m_params;  // (read id, index) -> reply frame
    std::map<int, Frame> m_lastWrites;
    // Head boards at 0x1000 and 0x1800: 0x80 register addresses each, latched and pending.
    std::array<std::array<std::uint16_t, 0x80>, 2> m_regs{};
    std::array<std::array<std::uint16_t, 0x80>, 2> m_pending{};
    std::array<std::uint8_t, 2> m_latchAddress{};
    std::array<std::uint16_t, 8> m_temperatureAd{};

    std::array<std::array<int, 32>, 8> m_ink{};
    std::array<int, 8> m_inkId{};
    std::array<std::uint32_t, 2> m_mediaSize{24000, 16000};
    std::uint32_t m_mediaPos = 0;
    std::array<std::uint32_t, 2> m_encoder{0x00012345, 0x00067890};
    std::array<std::uint16_t, 3> m_fiber{1000, 1000, 0};
    int m_hwVersion = 2;
    int m_primerVarnish = 0;
    int m_uvLampType = 0;
    bool m_uvOn = false;
    std::pair<int, int> m_uvPower{0, 0};
    double m_kpa = 0.0;
    int m_pressureZeroCount = 0;
    int m_bootMode = 1;
    // Upload progress: the steps that FwStatus walks through, one per poll.
    std::vector<std::pair<int, int>> m_fwSteps;
    std::size_t m_fwStep = 0;
    int m_fwPercent = 0;
};

}  // namespace printer
