// The job page against the printer simulator: a page created the way the main dialog creates it, a folder
// for its job files, and the printer's record in a compact form.
#pragma once

#include "panel/pages/CDlgJob.h"
#include "tests/panel/printing/SeparationTiff.h"
#include "tests/support/PageFixture.h"

#include <filesystem>
#include <string>

namespace jobtest {

namespace fs = std::filesystem;
using pr880::MsgType;
using testsupport::CountOf;
using testsupport::Q;
using testsupport::Sequence;

// The job page as the main dialog makes it, with a folder for job files.
class JobPageFixture : public testsupport::PageFixture<CDlgJob> {
protected:
    void PrepareFolder() override
    {
        jobs = sim->ProgramFolder() / "jobs";
        fs::create_directories(jobs);
    }

    // Chooses a job file through Add Job.
    void ChooseJob(const fs::path& path)
    {
        ui::test::SetNextFileName(Q(path));
        Press(CDlgJob::IDC_ADD_JOB);
    }

    // A job in the jobs folder: its job file, chosen, and separation files for the given channels.
    void MakeJob(const std::string& name, int width, int height, const std::string& mode, int resX = 720,
                 int resY = 720)
    {
        WriteJobFile(jobs / (name + ".pcl"), width, height, resX, resY, mode);
        ChooseJob(jobs / (name + ".pcl"));
        ASSERT_EQ(status.load(), StatusFileLoaded);
        SetStatus(StatusFileLoaded);
    }

    fs::path Separation(const std::string& name, const std::string& channel) const
    {
        return jobs / (name + "." + channel + ".tif");
    }

    fs::path jobs;
};

}  // namespace jobtest
