// The wire format of window messages and the endpoint files, shared by every sender and receiver.
//
// One connection carries one message. The sender writes a request header and then the announced number of
// data bytes; the receiver answers with a reply header and closes. All numbers are little-endian.
//
//   request (28 bytes + data)        reply (16 bytes)
//   u32 magic   'TWMQ'               u32 magic   'TWMR'
//   u16 version 1                    u16 version 1
//   u16 reserved 0                   u16 reserved 0
//   u64 wParam                       i64 result
//   u64 dwData
//   u32 byte count, then the bytes
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::winmsg::wire {

constexpr std::uint32_t kRequestMagic = 0x514D5754;  // "TWMQ" as bytes on the wire
constexpr std::uint32_t kReplyMagic = 0x524D5754;    // "TWMR"
constexpr std::uint16_t kVersion = 1;
constexpr std::size_t kRequestHeaderSize = 28;
constexpr std::size_t kReplyHeaderSize = 16;

struct RequestHeader {
    std::uint64_t wParam = 0;
    std::uint64_t dwData = 0;
    std::uint32_t byteCount = 0;
};

std::array<std::uint8_t, kRequestHeaderSize> EncodeRequestHeader(const RequestHeader& header);
// nullopt when the magic or the version is not ours.
std::optional<RequestHeader> DecodeRequestHeader(const std::uint8_t* bytes);

std::array<std::uint8_t, kReplyHeaderSize> EncodeReply(std::int64_t result);
std::optional<std::int64_t> DecodeReply(const std::uint8_t* bytes);

// Reads one request from a stream of bytes that arrive in pieces. It never asks for more than the frame
// still needs, keeps at most `maxStored` data bytes and reads the rest of the announced data only to drop it.
class RequestReader {
public:
    enum class State { NeedMore, Complete, Malformed };

    explicit RequestReader(std::size_t maxStored);

    // How many bytes the frame still needs (0 once complete or malformed).
    std::size_t Wanted() const;
    // Takes up to Wanted() bytes; anything beyond the frame is not looked at.
    State Feed(const std::uint8_t* bytes, std::size_t size);
    State state() const { return m_state; }

    const RequestHeader& header() const { return m_header; }
    // The stored data: the first min(byte count, maxStored) bytes.
    std::vector<std::uint8_t>& data() { return m_data; }

private:
    std::size_t m_maxStored;
    State m_state = State::NeedMore;
    std::array<std::uint8_t, kRequestHeaderSize> m_headerBytes{};
    std::size_t m_headerFill = 0;
    RequestHeader m_header;
    std::vector<std::uint8_t> m_data;
    std::uint64_t m_dataLeft = 0;
};

// The endpoint file's name for a window title: letters, digits, '-' and '_' stand for themselves, every other
// UTF-16 unit as "%XXXX" (so "/" and "." can never reach the file name), after the prefix "w-". A name that
// would grow longer than kMaxNameLength becomes "h-" and a 128-bit hash of the title.
constexpr std::size_t kMaxNameLength = 48;
std::string EndpointName(std::u16string_view title);

// Checks that `folder` is a real folder (not a link) owned by this user with no group or other access.
// Creates it with mode 0700 when it is missing and `create` is set. Empty on success, else the reason.
std::string CheckFolder(const std::filesystem::path& folder, bool create);

// The endpoint path of `title` in the endpoint folder, or nullopt with the reason when the folder is unsafe
// or the path does not fit into a socket address.
std::optional<std::filesystem::path> EndpointPath(std::u16string_view title, bool createFolder, std::string* why);

// Binds and listens on the endpoint of `title` (non-blocking, close-on-exec). A file left behind by a program
// that ended is replaced; a live endpoint is left alone and the call fails. Returns the socket, or -1 with the
// reason. `inode` receives the endpoint file's inode so the owner removes only its own file.
int ListenEndpoint(std::u16string_view title, std::filesystem::path* path, std::uint64_t* inode, std::string* why);

// Removes the endpoint file at `path` when it is still the one with `inode`.
void RemoveEndpoint(const std::filesystem::path& path, std::uint64_t inode);

}  // namespace platform::winmsg::wire
