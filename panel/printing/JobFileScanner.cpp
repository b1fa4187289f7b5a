#include "panel/printing/JobFileScanner.h"

#include "panel/printing/CJobFileInfo.h"
#include "common/CMbcsUnicode.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr int Esc = 0x1B;

bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// Parameterized sequences are told apart by their parameterized character and the low five bits of their
// group character.
constexpr int GroupOf(char c) { return c & 0x1F; }

}  // namespace

JobFileScanner::JobFileScanner(CJobFileInfo& info) : m_info(info) {}

void JobFileScanner::Scan(const unsigned char* data, std::size_t size)
{
    m_source = nullptr;
    m_pos = data;
    m_end = data + size;
    Run();
}

void JobFileScanner::Scan(const BlockSource& source)
{
    m_source = &source;
    m_pos = m_end = nullptr;
    Run();
    m_source = nullptr;
}

bool JobFileScanner::Refill()
{
    if (!m_source)
        return false;
    const unsigned char* block = nullptr;
    const std::size_t size = (*m_source)(block);
    if (size == 0 || !block) {
        m_source = nullptr;  // the stream has ended; the source is not asked again
        return false;
    }
    m_pos = block;
    m_end = block + size;
    return true;
}

int JobFileScanner::NextByte()
{
    if (m_pos == m_end && !Refill())
        return EndOfStream;
    return *m_pos++;
}

bool JobFileScanner::SkipPastEscape()
{
    for (;;) {
        if (m_pos == m_end && !Refill())
            return false;
        const auto* esc =
            static_cast<const unsigned char*>(std::memchr(m_pos, Esc, static_cast<std::size_t>(m_end - m_pos)));
        if (esc) {
            m_pos = esc + 1;
            return true;
        }
        m_pos = m_end;
    }
}

bool JobFileScanner::SkipBytes(std::uint64_t count)
{
    while (count > 0) {
        if (m_pos == m_end && !Refill())
            return false;
        const auto take = std::min<std::uint64_t>(count, static_cast<std::uint64_t>(m_end - m_pos));
        m_pos += take;
        count -= take;
    }
    return true;
}

void JobFileScanner::Run()
{
    State state = State::Text;
    for (;;) {
        switch (state) {
        case State::Text:
            // Text, and raster data that a sequence announced, is passed over up to the next ESC.
            if (!SkipPastEscape())
                return;
            state = State::Escape;
            break;

        case State::Escape: {
            const int c = NextByte();
            if (c == EndOfStream)
                return;
            if (c >= 0x30 && c <= 0x7E) {
                // A two-character escape (ESC E, ESC 9, ...): none of them changes what the reader keeps.
                state = State::Text;
            } else if (c >= 0x21 && c <= 0x2F) {
                m_parameterized = c;
                state = State::Group;
            }
            // Any other byte, another ESC included, is ignored and the escape goes on.
            break;
        }

        case State::Group: {
            const int c = NextByte();
            if (c == EndOfStream)
                return;
            if (c >= 0x60 && c <= 0x7E) {
                m_group = c & 0x1F;
                state = State::Value;
            } else if (m_parameterized == '(' || m_parameterized == ')') {
                // Font selection: passed over up to the next ESC, which starts the next sequence.
                if (!SkipPastEscape())
                    return;
                state = State::Escape;
            } else if (m_parameterized == '%') {
                // ESC % -12345X: the minus sign is in hand, the six bytes 12345X follow.
                if (!SkipBytes(6))
                    return;
                state = State::Text;
            }
            break;
        }

        case State::Value: {
            int c = NextByte();
            if (c == EndOfStream)
                return;
            const double value = ReadEscapeNumber(c);
            if (c == EndOfStream)
                return;  // a field cut short by the end of the file has no parameter letter and is dropped
            int letter = ' ';
            if (c >= 0x60 && c <= 0x7E) {
                letter = c - 0x20;
            } else if (c >= 0x40 && c <= 0x5E) {
                letter = c;
                state = State::Text;
            }
            // Any other terminator (a blank, an ESC, ...) gives the blank letter and the sequence goes on.
            if (!Apply(value, letter))
                return;
            break;
        }
        }
    }
}

double JobFileScanner::ReadEscapeNumber(int& inHand)
{
    double sign = 1.0;
    if (inHand == '+')
        inHand = NextByte();
    if (inHand == '-') {
        sign = -1.0;
        inHand = NextByte();
    }
    std::uint32_t integer = 0;
    for (; IsDigit(inHand); inHand = NextByte())
        integer = integer * 10u + static_cast<std::uint32_t>(inHand - '0');
    std::uint32_t fraction = 0;
    std::uint32_t scale = 1;
    if (inHand == '.') {
        inHand = NextByte();
        for (int digits = 0; IsDigit(inHand); inHand = NextByte(), ++digits) {
            if (digits < 9) {
                fraction = fraction * 10u + static_cast<std::uint32_t>(inHand - '0');
                scale *= 10u;
            }
        }
    }
    const double whole = static_cast<std::int32_t>(integer);
    return sign * (whole * scale + fraction) / scale;
}

std::int32_t JobFileScanner::Truncate(double value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

bool JobFileScanner::Apply(double value, int letter)
{
    if (m_parameterized == '$') {
        switch (m_group) {
        case GroupOf('c'):
            if (letter == 'Z')
                return ReadColorMode(Truncate(value));
            break;
        case GroupOf('j'):
            switch (letter) {
            case 'C': m_info.JobAttrC = Truncate(value); break;
            case 'M': m_info.JobAttrM = Truncate(value); break;
            case 'W': m_info.JobAttrW = Truncate(value); break;
            case 'E': m_info.JobAttrE = value; break;
            case 'S': m_info.JobAttrS = value; break;
            default: break;
            }
            break;
        case GroupOf('k'): {
            const std::int32_t flag = Truncate(value);
            m_info.JobFlagK = (flag == 1 || flag == 2) ? flag : 0;
            break;
        }
        case GroupOf('m'): m_info.JobFlagM = Truncate(value) == 1 ? 1 : 0; break;
        default: break;
        }
    } else if (m_parameterized == '*') {
        if (m_group == GroupOf('r')) {
            if (letter == 'S')
                m_info.RasterWidth = Truncate(value);
            else if (letter == 'T')
                m_info.RasterHeight = Truncate(value);
        } else if (m_group == GroupOf('t')) {
            if (letter == 'S')
                m_info.ResolutionX = Truncate(value);
            else if (letter == 'T')
                m_info.ResolutionY = Truncate(value);
        }
    }
    return true;
}

bool JobFileScanner::ReadColorMode(std::int32_t count)
{
    // The count comes from the file: all of it is consumed, so the scan goes on after the text, but only the
    // first bytes are kept, and a negative count reads as 0. The end of the file cuts the text short.
    const std::uint64_t total = count > 0 ? static_cast<std::uint64_t>(count) : 0;
    char kept[ColorModeMaxBytes + 1] = {};
    int keptCount = 0;
    bool complete = true;
    while (keptCount < ColorModeMaxBytes && static_cast<std::uint64_t>(keptCount) < total) {
        const int c = NextByte();
        if (c == EndOfStream) {
            complete = false;
            break;
        }
        kept[keptCount++] = static_cast<char>(c);
    }
    // The text in the system's ANSI code page, up to a NUL byte if it holds one.
    char16_t text[ColorModeMaxBytes + 1];
    const int length = CMbcsUnicode().MbcsToUnicode(text, ColorModeMaxBytes + 1, kept);
    m_info.ColorMode = QString::fromUtf16(text, length);
    return complete && SkipBytes(total - static_cast<std::uint64_t>(keptCount));
}
