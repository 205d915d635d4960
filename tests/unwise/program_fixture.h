// Shared set-up of the tests that run the real unwise.exe (and setup.exe) headless from scripts: a
// fresh machine, an installation laid out as setup leaves it, with the uninstaller that setup's own
// tail writer makes, and runs that wait for the running copy as well.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "SetupApp.h"
#include "UninstallTail.h"
#include "cp936.h"
#include "setup_log.h"
#include "scoped_root.h"
#include "setuphelpers.h"
#include "win_files.h"
#include "winreg.h"

inline const std::string kTitle = A936("测试软件");
inline const std::string kTemp = "C:\\WINDOWS\\Temp\\";
inline const std::string kCopy = kTemp + "glb1a2b.exe";


struct Outcome {
    int first = -1;      // exit code of the process started
    std::string output;  // stdout and stderr of it and of the copy it started
};

class UnwiseProgramTest : public RootTest {
protected:
    // Writes folder + name as the uninstaller with its tail, the way the installation run does.
    void WriteUninstaller(const std::string& folder, const std::string& name = "unwise.exe") {
        MakePathDirs(folder.c_str());
        app.m_strOwnPath = (folder + "setup-own.bin").c_str();  // nothing of it is read without pictures
        snprintf(app.m_szTitle, sizeof app.m_szTitle, "%s", kTitle.c_str());
        ASSERT_EQ(CreateUninstallerFile(app, folder.c_str()), 1);
        if (name != "unwise.exe") {
            ASSERT_TRUE(MoveFileA((folder + "unwise.exe").c_str(), (folder + name).c_str()));
        }
    }
    static void Put(const std::string& path, const std::string& bytes) {
        MakePathDirs(path.c_str());
        ASSERT_TRUE(put_file(path, bytes)) << path;
    }

    // Runs the program file (a Windows path) with the command-line tail and the script; returns once
    // the program and every copy it started have ended (they share its output). With a folder (a
    // Windows path) the program starts in it as its current folder.
    Outcome Run(const std::string& program, const std::string& tail, const std::string& script,
                const std::string& env = "", const std::string& folder = "") {
        const std::string scriptPath = root.path() + "/steps.txt", out = root.path() + "/out.txt",
                          code = root.path() + "/code.txt";
        std::ofstream(scriptPath) << script;
        std::string cmd = "( ";
        if (!folder.empty()) cmd += "cd '" + root.host(folder.c_str()) + "' && ";
        cmd += env + " WIN_SCRIPT='" + scriptPath + "' '" + root.host(program.c_str()) + "'";
        if (!tail.empty()) cmd += " '" + tail + "'";
        cmd += "; echo $? > '" + code + "' ) 2>&1 < /dev/null | cat > '" + out + "'";
        Outcome r;
        std::system(cmd.c_str());
        const std::string c = host_file(code);
        r.first = c.empty() ? -1 : std::atoi(c.c_str());
        r.output = host_file(out);
        return r;
    }

    CSetupApp app;
};
