// A whole program on the class library, run headless from a script: the message loop, keys,
// names, boxes, the error display, the timer on the set clock, and the fatal box.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

namespace {
struct Outcome {
    int code;
    std::string out;
};
Outcome RunDemo(const std::string& steps, const std::string& env) {
    // files of their own per test: ctest runs the tests at the same time
    std::string dir = ::testing::TempDir(), tag = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::string script = dir + "vcl_demo_steps_" + tag + ".txt", out = dir + "vcl_demo_out_" + tag + ".txt";
    {
        std::ofstream f(script);
        f << steps;
    }
    std::string cmd = env + " WIN_SCRIPT='" + script + "' '" VCL_DEMO "' > '" + out + "' 2>&1";
    int status = std::system(cmd.c_str());
    std::ifstream in(out);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, all};
}
}  // namespace

TEST(VclProgram, RunsFromAScriptThroughBoxesErrorsAndTheTimerAtMidnight) {
    Outcome r = RunDemo(
        "wait Demo\n"
        "expect-text DateET 2004-8-5\n"
        "expect-text TimeET 23:59:59\n"
        "type Diary\n"
        "key Tab\n"
        "click SpeedButton1\n"
        "expect-box 密码错误!\n"
        "answer OK\n"
        "type pw\n"
        "expect-text Edit2 pw\n"
        "click 确定\n"
        "wait 第二\n"
        "expect-text Edit1 Diary!\n"
        "click BitBtn1\n"
        "expect-box boom.\n"
        "answer OK\n"
        "timer 1000\n"
        "expect-text TimeET 0:00:00\n"
        "expect-text DateET 2004-8-6\n"
        "close Demo\n",
        "WIN_NOW='2004-08-05 23:59:59'");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out, "closed Diary!\n");
    // a step that fails ends the program with code 2
    r = RunDemo("wait Demo\nexpect-text Edit1 not there\n", "");
    EXPECT_EQ(r.code, 2) << r.out;
}

TEST(VclProgram, AnErrorWhileCreatingTheFormsShowsTheFatalBoxAndExitsWithOne) {
    Outcome r = RunDemo("expect-box data-access objects cannot be created.\nanswer OK\n", "DEMO_FAIL=1");
    EXPECT_EQ(r.code, 1) << r.out;
}
