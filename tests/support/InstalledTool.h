// A tool of the data folder as the job host meets it. The install rules lay the system out into a temporary
// prefix (the scripts TOLVAR_INSTALL_SCRIPTS, separated by '|', run by TOLVAR_CMAKE_COMMAND; the including
// test defines both); the host writes the inputs and reads the answers with the installed `inifile`; and the
// tool is started as the host starts it, as a process of its own from the installed folder with nothing else
// told, on the offscreen platform. A started tool draws its first frame and ends there
// (TOLVAR_REPORT_FIRST_FRAME), so a test sees what it wrote at its start; no window is ever open to others.
// `Host` is the host's `inifile`, or a class of it that knows a tool's inputs.
#pragma once

#include "tests/support/Inifile.h"
#include "tests/support/TempFolder.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace testsupport {

template <class Host = Inifile>
class InstalledTool : public ::testing::Test {
protected:
    struct Ended {
        bool finished = false;
        int exitCode = -1;
        bool drewFrame = false;
        std::string output;
    };

    void SetUp() override
    {
        const std::string scripts = TOLVAR_INSTALL_SCRIPTS;
        size_t from = 0;
        while (from <= scripts.size()) {
            const size_t to = std::min(scripts.find('|', from), scripts.size());
            const std::filesystem::path script = scripts.substr(from, to - from);
            const std::string command = std::string("'") + TOLVAR_CMAKE_COMMAND +
                                        "' -DCMAKE_INSTALL_PREFIX=" + Quoted(dist) + " -P " + Quoted(script) + " > " +
                                        Quoted(temp / "install.log") + " 2>&1";
            ASSERT_EQ(std::system(command.c_str()), 0) << ReadBytes(temp / "install.log");
            from = to + 1;
        }
        ASSERT_TRUE(std::filesystem::exists(dist / "inifile"));
    }

    // Starts the installed tool `name` of the data folder and waits for it to end.
    Ended Run(const char* name)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("TOLVAR_PROGRAM_FOLDER"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TOLVAR_REPORT_FIRST_FRAME"), QStringLiteral("1"));
        QProcess tool;
        tool.setProcessEnvironment(env);
        tool.setProcessChannelMode(QProcess::MergedChannels);
        tool.setWorkingDirectory(QString::fromStdString(temp.path().string()));
        tool.start(QString::fromStdString((data / name).string()), {});
        Ended e;
        e.finished = tool.waitForFinished(60000);
        if (!e.finished) {
            tool.kill();
            tool.waitForFinished();
        }
        e.exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -2;
        e.output = tool.readAll().toStdString();
        e.drewFrame = e.output.find("first-frame") != std::string::npos;
        return e;
    }

    std::string Get(const char* file, const char* section, const char* key) const
    {
        return host.Get(data / file, section, key);
    }

    TempFolder temp;
    std::filesystem::path dist = temp / "dist";
    std::filesystem::path data = dist / "TolvarPR880XT";
    Host host{dist / "inifile"};

private:
    static std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }
};

}  // namespace testsupport
