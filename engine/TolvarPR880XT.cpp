// The engine library's operations: one link shared by every caller of the process, one call at a time.
//
// Each operation has one limit, counted from its call: its wait for its turn on the link, its writes and its
// wait for the reply all fit in it. The limit of a call that carries data (a firmware image, a cut file) grows
// with the data's size.
#include "engine/TolvarPR880XT.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/CallLimit.h"
#include "engine/EngineLink.h"
#include "engine/PrinterProtocol.h"
#include "platform/files.h"
#include "platform/profile.h"

static_assert(sizeof(PrintJobHeader) == pr880::kJobHeaderSize, "the job header is 76 bytes");

namespace {

using engine::EngineLink;
using pr880::MsgType;

constexpr int kOpReadParam = 0x512;
constexpr int kOpHeadRegRead = 0x312;
constexpr std::uint16_t kDefaultPort = 18767;
constexpr std::size_t kMaxJobNameChars = 4096;
constexpr int kDefaultLimitMs = 10000;
constexpr int kConnectMs = 3000;

// Every operation runs under this lock; the link and its open count belong to it.
std::timed_mutex g_callLock;
std::unique_ptr<EngineLink> g_link;
int g_openCount = 0;
// EngineClose calls that did not get their turn in time; the next operation that gets its turn settles them.
std::atomic<int> g_closesOwed{0};
// The limit of one operation; read at each EngineOpen.
std::atomic<int> g_limitMs{kDefaultLimitMs};

// The replies that a thread fetches after its own request.
struct ThreadReplies {
    bool frameValid = false;
    std::array<std::uint8_t, pr880::kFrameSize> frame{};
    bool wordValid = false;
    std::uint16_t word = 0;
};
thread_local ThreadReplies t_replies;

std::filesystem::path UserDataFile(const char* name)
{
    return platform::files::ProgramFolder() / "TolvarPR880XT" / "UserData" / name;
}

int SettingInt(const char* file, std::u16string_view section, std::u16string_view key, int defaultValue)
{
    return platform::profile::GetInt(UserDataFile(file), section, key, defaultValue);
}

std::string Narrow(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text) {
        if (c > 0x7F)
            return {};  // an address is plain ASCII
        out.push_back(static_cast<char>(c));
    }
    return out;
}

// The limit of an operation: TOLVAR_ENGINE_TIMEOUT_MS when set (tests), else 10 s.
int LimitFromEnvironment()
{
    if (const char* env = std::getenv("TOLVAR_ENGINE_TIMEOUT_MS")) {
        const long ms = std::strtol(env, nullptr, 10);
        if (ms > 0 && ms < 600000)
            return static_cast<int>(ms);
    }
    return kDefaultLimitMs;
}

EngineLink::Deadline DeadlineOfCall() { return EngineLink::Clock::now() + std::chrono::milliseconds(g_limitMs.load()); }

EngineLink::Deadline DeadlineOfDataCall(std::size_t bytes)
{
    return EngineLink::Clock::now() + engine::DataCallLimit(std::chrono::milliseconds(g_limitMs.load()), bytes);
}

engine::CallDeadline LazyDeadlineOfCall() { return engine::CallDeadline(std::chrono::milliseconds(g_limitMs.load())); }

// One opener lets go; the last one closes the link, after the lines still queued.
void CloseOnce(EngineLink::Deadline deadline)
{
    if (g_openCount > 0)
        --g_openCount;
    if (g_openCount == 0 && g_link) {
        g_link->Flush(deadline);
        g_link.reset();
    }
}

// An operation's turn on the link, waited for until the operation's deadline. A free link is taken without
// reading the deadline (a raster line's common case).
class Turn {
public:
    explicit Turn(EngineLink::Deadline deadline)
    {
        Take([deadline] { return deadline; });
    }
    explicit Turn(engine::CallDeadline& deadline)
    {
        Take([&deadline] { return deadline.Get(); });
    }
    explicit operator bool() const { return m_lock.owns_lock(); }

private:
    template <typename GetDeadline>
    void Take(GetDeadline deadline)
    {
        m_lock = std::unique_lock(g_callLock, std::try_to_lock);
        if (!m_lock.owns_lock() && !m_lock.try_lock_until(deadline()))
            return;
        if (g_closesOwed.load() == 0)
            return;
        for (int owed = g_closesOwed.exchange(0); owed > 0; --owed)
            CloseOnce(deadline());
    }

    std::unique_lock<std::timed_mutex> m_lock;
};

std::optional<engine::PrinterMessage> CallBy(EngineLink::Deadline deadline, MsgType type,
                                             std::span<const std::uint8_t> payload,
                                             std::span<const std::uint8_t> tail = {})
{
    const Turn turn(deadline);
    if (!turn || !g_link)
        return std::nullopt;
    return g_link->Call(type, payload, tail, deadline);
}

std::optional<engine::PrinterMessage> Call(MsgType type, std::span<const std::uint8_t> payload = {},
                                           std::span<const std::uint8_t> tail = {})
{
    return CallBy(DeadlineOfCall(), type, payload, tail);
}

// A call that carries `data` to the printer, under the limit that its size gives.
std::optional<engine::PrinterMessage> DataCall(MsgType type, std::span<const std::uint8_t> head,
                                               std::span<const std::uint8_t> data)
{
    return CallBy(DeadlineOfDataCall(data.size()), type, head, data);
}

template <std::size_t N>
std::array<std::uint8_t, 4 * N> Ints(const std::array<std::int32_t, N>& values)
{
    std::array<std::uint8_t, 4 * N> out{};
    for (std::size_t i = 0; i < N; ++i)
        pr880::PutI32(out.data() + 4 * i, values[i]);
    return out;
}

// 1 when the printer answered with a non-zero result, else 0.
int Done(const std::optional<engine::PrinterMessage>& reply) { return reply && reply->result != 0 ? 1 : 0; }

int ValueOrFail(const std::optional<engine::PrinterMessage>& reply) { return reply ? reply->result : -1; }

}  // namespace

extern "C" {

int EngineOpen(void)
{
    g_limitMs.store(LimitFromEnvironment());
    const auto deadline = DeadlineOfCall();
    const auto machineInfo = UserDataFile("MachineInfo.ini");
    const std::string address = Narrow(platform::profile::GetString(machineInfo, u"TcpSetting", u"Address", u""));
    const int port = platform::profile::GetInt(machineInfo, u"TcpSetting", u"Port", kDefaultPort);

    const Turn turn(deadline);
    // No turn in time: no link for this caller, and no EngineClose owed.
    if (!turn)
        return -7;
    if (g_link && g_link->Alive()) {
        if (auto reply = g_link->Call(MsgType::Hello, {}, {}, deadline)) {
            ++g_openCount;
            return reply->result == 1 ? 1 : 0;
        }
        // The time ran out before the request went: the link stays as it is for those who hold it.
        if (g_link->Alive())
            return -7;
    }
    // No link yet, or the one there was is lost: connect afresh. Openers of the lost link still owe their
    // EngineClose, so the count carries on.
    g_link.reset();
    if (address.empty() || port <= 0 || port > 65535)
        return -7;
    const auto connectBy = std::min(deadline, EngineLink::Clock::now() + std::chrono::milliseconds(kConnectMs));
    g_link = EngineLink::Connect(address, static_cast<std::uint16_t>(port), connectBy);
    if (!g_link)
        return -7;
    ++g_openCount;
    const auto reply = g_link->Call(MsgType::Hello, {}, {}, deadline);
    return reply && reply->result == 1 ? 1 : 0;
}

void EngineClose(void)
{
    const auto deadline = DeadlineOfCall();
    const Turn turn(deadline);
    if (!turn) {
        ++g_closesOwed;
        return;
    }
    CloseOnce(deadline);
}

int EnginePrepareJob(int mode) { return Done(Call(MsgType::PrepareJob, Ints<1>({mode}))); }

int EngineStartJob(const PrintJobHeader* header, const char16_t* jobName)
{
    if (!header)
        return 0;
    std::vector<std::uint8_t> payload(pr880::kJobHeaderSize);
    const auto* fields = reinterpret_cast<const std::int32_t*>(header);
    for (std::size_t i = 0; i < pr880::kJobHeaderSize / 4; ++i)
        pr880::PutI32(payload.data() + 4 * i, fields[i]);
    for (std::size_t i = 0; jobName && jobName[i] != 0 && i < kMaxJobNameChars; ++i) {
        payload.push_back(static_cast<std::uint8_t>(jobName[i]));
        payload.push_back(static_cast<std::uint8_t>(jobName[i] >> 8));
    }
    const auto deadline = DeadlineOfCall();
    const Turn turn(deadline);
    if (!turn || !g_link)
        return 0;
    // A stop the printer asks for from here on belongs to this job.
    g_link->ClearStop();
    const auto reply = g_link->Call(MsgType::StartJob, payload, {}, deadline);
    return reply && reply->result > 0 ? reply->result : 0;
}

int EngineSendLine(const unsigned char* line, int bytesPerLine)
{
    if (bytesPerLine < 0 || (!line && bytesPerLine > 0))
        return -1;
    auto deadline = LazyDeadlineOfCall();
    const Turn turn(deadline);
    if (!turn || !g_link)
        return -1;
    return g_link->QueueLine(line, static_cast<std::size_t>(bytesPerLine), deadline);
}

int EngineCancelJob(void) { return Done(Call(MsgType::CancelJob)); }
int EngineEndJob(void) { return Done(Call(MsgType::EndJob)); }

int EngineRunCommand(int command)
{
    const auto reply = Call(MsgType::RunCommand, Ints<1>({command}));
    return reply && reply->result == 1 ? 1 : 0;
}

int EngineStartCut(int x, int y, int height, int cutType)
{
    const auto reply = Call(MsgType::StartCut, Ints<4>({x, y, height, cutType}));
    return reply ? reply->result : 0;
}

int EngineSendCutData(const unsigned char* data, int length)
{
    if (length < 0 || length > TOLVAR_ENGINE_MAX_DATA || (!data && length > 0))
        return 0;
    return Done(DataCall(MsgType::CutData, {}, {data, static_cast<std::size_t>(length)}));
}

unsigned int EngineGetMediaSize(int axis)
{
    const auto reply = Call(MsgType::MediaSize, Ints<1>({axis}));
    return reply ? static_cast<unsigned int>(reply->result) : 0u;
}

unsigned int EngineGetMediaPos(void)
{
    const auto reply = Call(MsgType::MediaPos);
    return reply ? static_cast<unsigned int>(reply->result) : 0u;
}

int EngineCommand(const unsigned char* frame, int length, int opcode, int param)
{
    ThreadReplies& replies = t_replies;
    replies.frameValid = false;
    replies.wordValid = false;
    if (length < 0 || length > static_cast<int>(pr880::kFrameSize) || (!frame && length > 0))
        return 0;
    const auto head = Ints<2>({opcode, param});
    const auto reply = Call(MsgType::Command, head, {frame, static_cast<std::size_t>(length)});
    if (!reply || reply->result == 0)
        return 0;
    if (opcode == kOpReadParam && reply->dataSize == pr880::kFrameSize) {
        std::memcpy(replies.frame.data(), reply->data.data(), pr880::kFrameSize);
        replies.frameValid = true;
    } else if (opcode == kOpHeadRegRead && reply->dataSize == 2) {
        replies.word = pr880::GetU16(reply->data.data());
        replies.wordValid = true;
    }
    return reply->result;
}

int GetData60(unsigned char* frame)
{
    const ThreadReplies& replies = t_replies;
    if (!frame || !replies.frameValid)
        return 0;
    std::memcpy(frame, replies.frame.data(), pr880::kFrameSize);
    return 1;
}

int EngineGetReplyWord(void)
{
    const ThreadReplies& replies = t_replies;
    return replies.wordValid ? replies.word : -1;
}

int EngineInkEeprom(int channel, int position, int value, int write)
{
    const auto reply = Call(MsgType::InkEeprom, Ints<4>({channel, position, value, write}));
    return ValueOrFail(reply);
}

int EngineReadInkId(int channel) { return ValueOrFail(Call(MsgType::ReadInkId, Ints<1>({channel}))); }

int GetMachineStatus(void) { return ValueOrFail(Call(MsgType::MachineStatus)); }

namespace {
// Copies `count` little-endian words of `width` bytes from a reply into a caller's buffer, host order.
int FillBuffer(const std::optional<engine::PrinterMessage>& reply, void* buffer, std::size_t count, std::size_t width)
{
    if (!reply || reply->result == 0 || reply->dataSize != count * width)
        return 0;
    auto* out = static_cast<unsigned char*>(buffer);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = reply->data.data() + i * width;
        if (width == 4) {
            const std::uint32_t v = pr880::GetU32(p);
            std::memcpy(out + i * 4, &v, 4);
        } else {
            const std::uint16_t v = pr880::GetU16(p);
            std::memcpy(out + i * 2, &v, 2);
        }
    }
    return 1;
}
}  // namespace

int GetEngineEncoder(void* buffer) { return buffer ? FillBuffer(Call(MsgType::Encoder), buffer, 2, 4) : 0; }
int GetJobPrintTime(void* buffer) { return buffer ? FillBuffer(Call(MsgType::JobPrintTime), buffer, 3, 4) : 0; }
int GetZaduRodiruOpticalFiberStatus(int pass, void* buffer)
{
    return buffer ? FillBuffer(Call(MsgType::FiberStatus, Ints<1>({pass})), buffer, 3, 2) : 0;
}

int GetEngineHwVersion(void) { return ValueOrFail(Call(MsgType::GetHwVersion)); }
int GetPrimerPrintVarnish(void) { return ValueOrFail(Call(MsgType::GetPrimerVarnish)); }
int GetUvLampType(void) { return ValueOrFail(Call(MsgType::GetUvLampType)); }

int WriteEngineHwVersion(void)
{
    const int version = SettingInt("MachineInfo.ini", u"AdvanceSettings", u"EngineHwVersion", 2);
    return Done(Call(MsgType::WriteHwVersion, Ints<1>({version})));
}

int WritePrimerPrintVarnish(void)
{
    const int primer = SettingInt("MachineInfo.ini", u"MBParameters", u"UsePrimerPrintVarnish", 0);
    return Done(Call(MsgType::WritePrimerVarnish, Ints<1>({primer})));
}

int WriteUvLampType(void)
{
    const int lampType = SettingInt("MachineInfo.ini", u"MBParameters", u"UvLampType", 0);
    const int uvOn = SettingInt("HardwareTest.ini", u"TestUvLed", u"UvOnOff", 0);
    const int left = SettingInt("HardwareTest.ini", u"TestUvLed", u"LLampUvPower", 0);
    const int right = SettingInt("HardwareTest.ini", u"TestUvLed", u"RLampUvPower", 0);
    return Done(Call(MsgType::WriteUvLampType, Ints<4>({lampType, uvOn, left, right})));
}

int WriteNPressureMeterResetToZero(void) { return Done(Call(MsgType::NPressureZero)); }

int WriteNPressureMeterKpa(double kpa)
{
    std::uint8_t payload[8];
    pr880::PutF64(payload, kpa);
    return Done(Call(MsgType::NPressureKpa, payload));
}

int FwWData(const unsigned char* data, int length, int kind)
{
    if (length < 0 || length > TOLVAR_ENGINE_MAX_DATA || (!data && length > 0))
        return 0;
    return Done(DataCall(MsgType::FwData, Ints<1>({kind}), {data, static_cast<std::size_t>(length)}));
}

int FwRStatus(void) { return ValueOrFail(Call(MsgType::FwStatus)); }
int FwRPercentage(void) { return ValueOrFail(Call(MsgType::FwPercent)); }
int FwBootMode(int mode) { return Done(Call(MsgType::FwBootMode, Ints<1>({mode}))); }

int TestPrintV2(int pattern, int overprint)
{
    const auto reply = Call(MsgType::TestPrint, Ints<2>({pattern, overprint}));
    return reply && reply->result == 1 ? 1 : 0;
}

}  // extern "C"
