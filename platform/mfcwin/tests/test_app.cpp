// The program entry: the application object, AfxWinMain's sequence and the exit code, run as a
// real program.
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "fixture.h"

namespace {

struct Outcome {
    std::string out;
    int code;
};

Outcome RunDemo(const std::string& args) {
    std::string cmd = "WIN_CLOCK=virtual " + std::string(ENTRY_DEMO) + " " + args + " 2>&1";
    Outcome r{"", -1};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[256];
    while (fgets(buf, sizeof buf, p)) r.out += buf;
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

class MfcEntryTest : public RootTest {};

TEST_F(MfcEntryTest, InitInstanceDecidesWhetherTheLoopRuns) {
    struct Case {
        const char* args;
        const char* expected;
    } cases[] = {
        // FALSE: no loop; the exit code is ExitInstance's
        {"two words", "init entry_demo|two words|entry_demo|1\nexit 0 main=0\n"},
        // TRUE without a main window: the loop ends at once
        {"nowindow", "init entry_demo|nowindow|entry_demo|1\nrun\nexit 0 main=0\n"},
        // TRUE with a main window: the loop runs until that window is gone
        {"window", "init entry_demo|window|entry_demo|1\nrun\ntimer\nexit 0 main=0\n"},
    };
    for (const Case& c : cases) {
        Outcome r = RunDemo(c.args);
        EXPECT_EQ(r.out, c.expected) << c.args;
        EXPECT_EQ(r.code, 7) << c.args;
    }
}

class CSeqApp : public CWinApp {
public:
    std::string seq;
    BOOL init = FALSE;
    BOOL InitApplication() override {
        seq += "app ";
        return TRUE;
    }
    BOOL InitInstance() override {
        seq += "instance ";
        return init;
    }
    int Run() override {
        seq += "run ";
        return CWinApp::Run();
    }
    int ExitInstance() override {
        seq += "exit";
        return 3;
    }
};

TEST_F(MfcEntryTest, AfxWinMainSetsTheApplicationUp) {
    CSeqApp app;
    char cmd[] = "C:\\setup.log";
    EXPECT_EQ(AfxWinMain(nullptr, nullptr, cmd, SW_SHOW), 3);
    EXPECT_EQ(app.seq, "app instance exit");
    EXPECT_STREQ(app.m_lpCmdLine, "C:\\setup.log");
    EXPECT_STREQ(app.m_pszExeName, "test_mfcwin");
    EXPECT_STREQ(AfxGetAppName(), "test_mfcwin");
    EXPECT_NE(app.m_hInstance, nullptr);
    EXPECT_EQ(AfxGetInstanceHandle(), app.m_hInstance);
    EXPECT_EQ(AfxGetResourceHandle(), app.m_hInstance);
    EXPECT_EQ(AfxGetApp(), &app);
}

TEST_F(MfcEntryTest, NamedApplicationKeepsItsName) {
    CWinApp app("setup");
    char cmd[] = "";
    AfxWinInit(nullptr, nullptr, cmd, SW_SHOW);
    EXPECT_STREQ(AfxGetAppName(), "setup");
    EXPECT_STREQ(app.m_pszExeName, "test_mfcwin");
}

}  // namespace
