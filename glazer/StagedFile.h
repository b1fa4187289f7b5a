// A file written under a temporary name and moved over its target only when it is whole, so a reader never
// sees it half-written and a failed write leaves the old file as it was.
//
// The temporary file lies in a private hidden folder beside the target and keeps the target's file name
// (writers that choose the format by extension still see it); folder scans of the target's folder never
// list it. Whatever is not committed is removed when the object goes.
#pragma once

#include <filesystem>
#include <string>

namespace glazer {

class StagedFile {
public:
    explicit StagedFile(std::filesystem::path target);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Makes the private folder beside the target; "" on success, else why it failed (the target's folder
    // is missing, not writable, ...).
    std::string Create();
    // Where to write: the target's file name inside the private folder.
    const std::filesystem::path& TempPath() const { return m_temp; }
    const std::filesystem::path& Target() const { return m_target; }
    // Moves the written file over the target; "" on success, else why it failed.
    std::string Commit();

private:
    void Discard();

    std::filesystem::path m_target;
    std::filesystem::path m_folder;  // the private folder, empty until Create succeeds
    std::filesystem::path m_temp;
};

}  // namespace glazer
