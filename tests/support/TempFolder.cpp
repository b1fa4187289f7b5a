/*
 * Creates a uniquely named folder under the system temp directory for one test, and removes it
 * with everything inside when the object goes. Also provides whole-file byte read and write
 * helpers.
 */
#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace testsupport {

TempFolder::TempFolder()
{
    std::string templ = (std::filesystem::temp_directory_path() / "tolvar-test-XXXXXX").string();
    // mkdtemp fills in the trailing six X's in place, so it needs the writable buffer of templ.
    if (!mkdtemp(templ.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = templ;
}

TempFolder::~TempFolder()
{
    // Every call here takes an error_code, so the destructor never throws; whatever cannot be
    // removed is left behind.
    std::error_code ec;
    // Read-only files and folders made by a test must not keep it from cleaning up.
    for (auto it = std::filesystem::recursive_directory_iterator(m_path, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ec);
    std::filesystem::remove_all(m_path, ec);
}

std::string ReadBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Utf16File(std::u16string_view text)
{
    std::string out = "\xFF\xFE";
    for (char16_t c : text) {
        // Low byte first: u'A' (0x0041) becomes 0x41 then 0x00.
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

}  // namespace testsupport
