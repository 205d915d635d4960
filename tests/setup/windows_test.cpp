// The question box, the splash window with its preparing box, and the backdrop, driven through the
// window system as a person would.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AskDlg.h"
#include "BackdropDlg.h"
#include "SetupApp.h"
#include "SplashDlg.h"
#include "cp936.h"
#include "picture_files.h"
#include "scoped_root.h"
#include "window_fixture.h"
#include "user_testing.h"
#include "win_files.h"

namespace ut = user_testing;

namespace {

// Same path as the fixture's kOwnPath, which app.m_strOwnPath already holds.
constexpr const char* kSetup = "C:\\s\\setup.exe";

// An unopened stream yields an empty string, which WriteOwnFileWithIcon asserts against.
std::string IconFileBytes() {
    std::ifstream in(SETUP_ICON_FILE, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SetupWindows : public SetupWindowTest {
protected:
    void SetUp() override {
        SetupWindowTest::SetUp();
        // The title is given in code page 936 through A936, and every caption check below compares
        // against this same conversion.
        snprintf(app.m_szTitle, sizeof app.m_szTitle, "%s", A936("测试软件安装"));
        // The splash counter carries across splashes, so each test starts it at zero.
        g_nSplashCounter = 0;
    }
    // The own file: 100 filler bytes, then the program icon as the setup icon.
    void WriteOwnFileWithIcon() {
        const std::string ico = IconFileBytes();
        ASSERT_FALSE(ico.empty());
        ASSERT_TRUE(put_file(kSetup, std::string(100, 'P') + ico));
        // The icon occupies the whole own file after 100 filler bytes, so offset 100 and the
        // file's full length describe it.
        app.m_nIconSize = static_cast<int>(ico.size());
        app.m_nIconOffset = 100;
    }
    static HICON IconOf(HWND dialog, int id) {
        // Asks the static control for its icon with STM_GETICON; a null result means no icon is
        // shown.
        return reinterpret_cast<HICON>(SendMessageA(GetDlgItem(dialog, id), STM_GETICON, 0, 0));
    }
};

// ---- question box ----

struct Seen {
    std::string caption, message, first, second;
    HICON icon = nullptr;
    HWND focus = nullptr, button1 = nullptr;
};

// Asks in the box, records what it shows, then ends it with the given gesture.
int AskAndEnd(CSetupApp& app, CAskDlg& box, const char* gesture, Seen& seen, const std::string& message,
              const std::string& first, const std::string& second) {
    // WhenIdle is queued before the modal call because AskWithBox blocks. The callback runs once
    // the box's loop goes idle and reads the controls by id: 1000 holds the message, IDOK and
    // IDCANCEL are the two buttons, and 1027 holds the icon.
    ut::WhenIdle([&seen, gesture] {
        HWND dlg = ut::ActiveModal();
        ASSERT_NE(dlg, nullptr);
        seen.caption = ut::Text(dlg);
        seen.message = ut::Text(GetDlgItem(dlg, 1000));
        seen.first = ut::Text(GetDlgItem(dlg, IDOK));
        seen.second = ut::Text(GetDlgItem(dlg, IDCANCEL));
        seen.icon = reinterpret_cast<HICON>(SendMessageA(GetDlgItem(dlg, 1027), STM_GETICON, 0, 0));
        seen.focus = GetFocus();
        // Stored so the caller can check that focus starts on button 1.
        seen.button1 = GetDlgItem(dlg, IDOK);
        // "button1", "button2" and "close" are mouse gestures; any other gesture string is taken
        // as a key name.
        const std::string g = gesture;
        if (g == "button1") ut::Click(GetDlgItem(dlg, IDOK));
        else if (g == "button2") ut::Click(GetDlgItem(dlg, IDCANCEL));
        else if (g == "close") ut::ClickClose(dlg);
        else ut::PressKeyName(g);
    });
    return AskWithBox(app, box, message.c_str(), first.c_str(), second.c_str());
}

TEST_F(SetupWindows, QuestionBoxAnswersOnlyButtonOneWithFalse) {
    const struct {
        const char* gesture;
        int result;
    } cases[] = {{"Enter", 0}, {"button1", 0}, {"button2", 1}, {"Esc", 1}, {"close", 1}, {"Alt+F4", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gesture);
        // A new box for each gesture, so no state carries between cases.
        CAskDlg box;
        Seen seen;
        EXPECT_EQ(AskAndEnd(app, box, c.gesture, seen, A936("确实要退出安装吗?"), A936("继续"), A936("退出")),
                  c.result);
        EXPECT_EQ(seen.caption, A936("测试软件安装"));
        EXPECT_EQ(seen.message, A936("确实要退出安装吗?"));
        EXPECT_EQ(seen.first, A936("继续"));
        EXPECT_EQ(seen.second, A936("退出"));
        EXPECT_EQ(seen.focus, seen.button1);  // Enter presses button 1
    }
}

TEST_F(SetupWindows, QuestionBoxWithoutSetupIconShowsIconGroup128) {
    app.m_nIconSize = 0;
    CAskDlg box;
    Seen seen;
    AskAndEnd(app, box, "Enter", seen, "m", "a", "b");
    EXPECT_NE(seen.icon, nullptr);
    // Without a setup icon the box still shows an icon, the same handle the box holds in m_hIcon.
    EXPECT_EQ(seen.icon, box.m_hIcon);
}

TEST_F(SetupWindows, SecondQuestionKeepsCaptionAndIconAndShowsOnlyItsOwnTexts) {
    WriteOwnFileWithIcon();
    // One box is reused for both questions.
    CAskDlg box;
    Seen one, two;
    AskAndEnd(app, box, "Enter", one, A936("第一个问题"), A936("甲"), A936("乙"));
    ASSERT_NE(one.icon, nullptr);
    // A later change of the title does not reach the box: its caption was set once.
    snprintf(app.m_szTitle, sizeof app.m_szTitle, "other");
    AskAndEnd(app, box, "Esc", two, A936("文件已存在,要覆盖吗?"), A936("覆盖"), A936("跳过"));
    // Caption and icon handle carry over from the first question unchanged.
    EXPECT_EQ(two.caption, one.caption);
    EXPECT_EQ(two.icon, one.icon);
    EXPECT_EQ(two.message, A936("文件已存在,要覆盖吗?"));
    EXPECT_EQ(two.first, A936("覆盖"));
    EXPECT_EQ(two.second, A936("跳过"));
}

TEST_F(SetupWindows, UnreadableSetupIconShowsNoIconAndTheNextQuestionTriesAgain) {
    ASSERT_TRUE(put_file(kSetup, std::string(50, 'P')));
    // Offset 100 lies past the end of the 50-byte file, so the icon cannot be read.
    app.m_nIconSize = 766;
    app.m_nIconOffset = 100;  // past the file's end
    CAskDlg box;
    Seen one, two;
    AskAndEnd(app, box, "Enter", one, "m", "a", "b");
    EXPECT_EQ(one.icon, nullptr);
    EXPECT_EQ(one.caption, A936("测试软件安装"));
    WriteOwnFileWithIcon();
    AskAndEnd(app, box, "Enter", two, "m", "a", "b");
    // A failed load is not remembered: once the own file holds the icon, the next question shows
    // it.
    EXPECT_NE(two.icon, nullptr);
}

TEST_F(SetupWindows, LongMessageStaysOnOneLineUnlessItBreaksItself) {
    CAskDlg box;
    int lines = 0, broken = 0;
    ut::WhenIdle([&] {
        // EM_GETLINECOUNT reports 1 for 200 unbroken characters, so the message control does not
        // wrap. Each WhenIdle is queued just before its own AskWithBox call.
        lines = int(SendMessageA(GetDlgItem(ut::ActiveModal(), 1000), EM_GETLINECOUNT, 0, 0));
        ut::PressKeyName("Enter");
    });
    AskWithBox(app, box, std::string(200, 'x').c_str(), "a", "b");
    ut::WhenIdle([&] {
        broken = int(SendMessageA(GetDlgItem(ut::ActiveModal(), 1000), EM_GETLINECOUNT, 0, 0));
        ut::PressKeyName("Enter");
    });
    AskWithBox(app, box, "one\r\ntwo", "a", "b");
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(broken, 2);
}

TEST_F(SetupWindows, AppAsksThroughItsOneBox) {
    // ut::Answer picks the button by its text. The second button answers 1 and the first answers
    // 0.
    ut::WhenIdle([] { ut::Answer(A936("跳过")); });
    EXPECT_EQ(app.Ask("overwrite?", A936("覆盖"), A936("跳过")), 1);
    ut::WhenIdle([] { ut::Answer(A936("覆盖")); });
    EXPECT_EQ(app.Ask("overwrite?", A936("覆盖"), A936("跳过")), 0);
}

// ---- splash and preparing box ----

// A splash that notes, after each timer message, the box's visibility and bar position.
class CWatchedSplash : public CSplashDlg {
public:
    // One entry per timer message; -1 means the bar had no window.
    std::vector<int> positions;
    std::vector<bool> boxShown;

protected:
    // Handles are read before the base OnTimer, which may end the dialog; visibility and bar
    // position are read after it.
    afx_msg void OnTimer(UINT_PTR nIDEvent) {
        HWND bar = m_Prepare.m_Progress.m_hWnd;
        HWND boxWnd = m_Prepare.m_hWnd;
        CSplashDlg::OnTimer(nIDEvent);
        boxShown.push_back(boxWnd && ::IsWindowVisible(boxWnd));
        positions.push_back(bar ? int(::SendMessageA(bar, PBM_GETPOS, 0, 0)) : -1);
    }
    DECLARE_MESSAGE_MAP()
};
// Routes WM_TIMER to this override in place of the base handler.
BEGIN_MESSAGE_MAP(CWatchedSplash, CSplashDlg)
    ON_WM_TIMER()
END_MESSAGE_MAP()

TEST_F(SetupWindows, SplashStandsInTheUpperMiddleAndTakesEnterAndEscWithoutABox) {
    const struct {
        int sx, sy;
        const char* key;
        RECT expect;
        INT_PTR result;
    } cases[] = {{1024, 768, "Esc", {266, 128, 266 + 512, 128 + 364}, IDCANCEL},
                 {800, 600, "Enter", {210, 100, 210 + 400, 100 + 280}, IDOK}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        ut::SetScreenSize(c.sx, c.sy);
        // An empty preparing caption means no preparing box, and the long splash time means the
        // key ends the splash before the timer can.
        app.m_szPreparingCaption[0] = '\0';
        app.m_nSplashTime = 100000;
        CSplashDlg splash;
        RECT r{};
        ut::WhenIdle([&] {
            GetWindowRect(ut::ActiveModal(), &r);
            ut::PressKeyName(c.key);
        });
        EXPECT_EQ(splash.DoModal(), c.result);
        EXPECT_EQ(r.left, c.expect.left);
        EXPECT_EQ(r.top, c.expect.top);
        EXPECT_EQ(r.right, c.expect.right);
        EXPECT_EQ(r.bottom, c.expect.bottom);
        EXPECT_EQ(splash.m_Prepare.m_hWndSplash, nullptr);  // no box without a caption
    }
}

TEST_F(SetupWindows, SplashTimerRunsTheBarAndEndsAfterTheDuration) {
    snprintf(app.m_szPreparingCaption, sizeof app.m_szPreparingCaption, "%s", A936("准备中"));
    const struct {
        int duration;
        size_t messages;
        std::vector<int> first;  // bar positions after the first messages
        int last;
    } cases[] = {{3000, 300, {3, 6, 10, 13}, 999}, {25, 3, {400, 800, 999}, 999}, {0, 1, {0}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.duration);
        g_nSplashCounter = 0;
        app.m_nSplashTime = c.duration;
        const uint64_t start = ut::ClockNow();
        CWatchedSplash splash;
        EXPECT_EQ(splash.DoModal(), IDOK);
        ASSERT_EQ(splash.positions.size(), c.messages);
        for (size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(splash.positions[i], c.first[i]) << i;
        EXPECT_EQ(splash.positions.back(), c.last);
        // The box is already visible when the first timer message arrives.
        EXPECT_TRUE(splash.boxShown.front());
        EXPECT_EQ(g_nSplashCounter, int(c.messages) * 10);
        // The virtual clock moves 10 units per timer message.
        EXPECT_EQ(ut::ClockNow() - start, c.messages * 10);
    }
}

TEST_F(SetupWindows, SplashWithoutBoxRunsItsTimeAndTheCounterCarriesOn) {
    app.m_szPreparingCaption[0] = '\0';
    app.m_nSplashTime = 50;
    CWatchedSplash first;
    EXPECT_EQ(first.DoModal(), IDOK);
    // A duration of 50 takes 5 messages, and each records -1 because there is no bar.
    EXPECT_EQ(first.positions, std::vector<int>(5, -1));
    // The counter is never reset: a second splash of the same time ends at its first message.
    CWatchedSplash second;
    EXPECT_EQ(second.DoModal(), IDOK);
    EXPECT_EQ(second.positions.size(), 1u);
    // 50 from the first splash plus 10 from the second splash's single message.
    EXPECT_EQ(g_nSplashCounter, 60);
}

TEST_F(SetupWindows, SplashNearTheLargestDurationEndsWithAFullBar) {
    // A counter left high by earlier splashes: its product with 1000 is past 32 bits, and one more
    // step would pass the largest duration.
    snprintf(app.m_szPreparingCaption, sizeof app.m_szPreparingCaption, "box");
    app.m_nSplashTime = INT_MAX;
    g_nSplashCounter = INT_MAX - 15;
    CWatchedSplash splash;
    EXPECT_EQ(splash.DoModal(), IDOK);
    // The first message takes the counter to INT_MAX − 5. The test expects the second to stop at
    // INT_MAX and end the splash, with the bar full both times.
    EXPECT_EQ(splash.positions, (std::vector<int>{999, 999}));
    EXPECT_EQ(g_nSplashCounter, INT_MAX);
}

// A 2 x 2 BMP of one colour (0x00RRGGBB).
std::vector<uint8_t> OneColourBmp(uint32_t rgb) {
    // The callback returns the same colour for every pixel.
    return testpics::BmpFile(2, 2, 24, false, [rgb](int, int) { return rgb; });
}

TEST_F(SetupWindows, SplashPictureCoversTheWholeWindow) {
    const std::vector<uint8_t> bmp = OneColourBmp(0x0000FF00);
    ASSERT_TRUE(app.m_SplashPicture.LoadBytes(bmp.data(), LONG(bmp.size())));
    app.m_szPreparingCaption[0] = '\0';
    app.m_nSplashTime = 100000;
    CSplashDlg splash;
    gdi::Surface image;
    ut::WhenIdle([&] {
        image = ut::WindowImage(ut::ActiveModal());
        ut::PressKeyName("Enter");
    });
    EXPECT_EQ(splash.DoModal(), IDOK);
    ASSERT_EQ(image.width, 512);
    // 512 is the splash width on a 1024 screen; the test samples the centre (256, 182) and a point
    // near the corner.
    EXPECT_EQ(image.at(256, 182), 0x0000FF00u);
    EXPECT_EQ(image.at(3, 3), 0x0000FF00u);
}

TEST_F(SetupWindows, PreparingBoxShowsItsTextsAndIconNearTheLowerRight) {
    WriteOwnFileWithIcon();
    snprintf(app.m_szPreparingCaption, sizeof app.m_szPreparingCaption, "%s", A936("安装准备"));
    snprintf(app.m_szPreparingText, sizeof app.m_szPreparingText, "%s", A936("正在准备,请稍候..."));
    app.m_nSplashTime = 100000;
    CSplashDlg splash;
    RECT r{};
    std::string caption, text;
    HICON icon = nullptr;
    int low = -1, high = -1;
    // Advances the virtual clock one timer step before the next idle callback looks for the box.
    ut::WhenIdle([] { ut::AdvanceClock(10); });
    ut::WhenIdle([&] {
        // The box is found by its caption. Its children are the text (1030), the icon (1031) and
        // the progress bar (1002).
        HWND box = ut::FindTopLevel(A936("安装准备"));
        ASSERT_NE(box, nullptr);
        GetWindowRect(box, &r);
        caption = ut::Text(box);
        text = ut::Text(GetDlgItem(box, 1030));
        icon = IconOf(box, 1031);
        PBRANGE range{};
        SendMessageA(GetDlgItem(box, 1002), PBM_GETRANGE, 0, reinterpret_cast<LPARAM>(&range));
        low = range.iLow, high = range.iHigh;
        ut::Click(GetDlgItem(box, IDCANCEL));
    });
    EXPECT_EQ(splash.DoModal(), IDCANCEL);
    const int w = r.right - r.left, h = r.bottom - r.top;
    EXPECT_EQ(r.right, 1024 - 30);
    // The right edge sits 30 pixels from the screen edge, and top is 768 − 1.5·h − 10; for h = 100
    // that is 608.
    EXPECT_EQ(r.top, static_cast<int>(768 - 1.5 * h - 10));
    EXPECT_GT(w, 0);
    EXPECT_EQ(caption, A936("安装准备"));
    EXPECT_EQ(text, A936("正在准备,请稍候..."));
    EXPECT_NE(icon, nullptr);
    EXPECT_EQ(low, 0);
    // The bar's range 0..999 matches the 999 shown at the end of each splash.
    EXPECT_EQ(high, 999);
    EXPECT_FALSE(IsWindow(splash.m_Prepare.m_hWnd));  // the box went with the splash
}

TEST_F(SetupWindows, EnterOrEscInThePreparingBoxCancelsTheSplash) {
    snprintf(app.m_szPreparingCaption, sizeof app.m_szPreparingCaption, "box");
    app.m_nSplashTime = 100000;
    for (const char* key : {"Enter", "Esc"}) {
        SCOPED_TRACE(key);
        g_nSplashCounter = 0;
        CSplashDlg splash;
        ut::WhenIdle([] { ut::AdvanceClock(10); });
        ut::WhenIdle([key] {
            HWND box = ut::FindTopLevel("box");
            ASSERT_NE(box, nullptr);
            SetActiveWindow(box);
            // Focus goes to the box's IDCANCEL button before the key, and both Enter and Esc end
            // the splash with IDCANCEL.
            SetFocus(GetDlgItem(box, IDCANCEL));
            ut::PressKeyName(key);
        });
        EXPECT_EQ(splash.DoModal(), IDCANCEL);
    }
}

// ---- backdrop ----

TEST_F(SetupWindows, BackdropCoversTheScreenInItsColourWithOrWithoutCaption) {
    // Runs once with the caption flag set and once without.
    for (int withCaption : {1, 0}) {
        SCOPED_TRACE(withCaption);
        app.m_bBackdropCaption = withCaption;
        CBackdropDlg backdrop;
        // The default colour is RGB(0, 128, 128); the test then sets red and checks it is painted.
        EXPECT_EQ(backdrop.m_crColour, RGB(0, 128, 128));
        backdrop.m_crColour = RGB(255, 0, 0);
        backdrop.m_strCaption = A936("软件安装");
        ASSERT_TRUE(backdrop.Create(CBackdropDlg::IDD, nullptr));
        backdrop.ShowWindow(SW_SHOW);
        ut::PumpUntilIdle();
        RECT r{}, client{};
        GetWindowRect(backdrop.m_hWnd, &r);
        GetClientRect(backdrop.m_hWnd, &client);
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.top, 0);
        EXPECT_EQ(r.right, 1024);
        EXPECT_EQ(r.bottom, 768);
        // The caption style follows m_bBackdropCaption exactly.
        EXPECT_EQ((GetWindowLongA(backdrop.m_hWnd, GWL_STYLE) & WS_CAPTION) == WS_CAPTION, withCaption == 1);
        EXPECT_EQ(ut::Text(backdrop.m_hWnd), A936("软件安装"));
        if (withCaption) {
            // With a caption bar the client area is shorter than the screen; without one it fills
            // the screen.
            EXPECT_LT(client.bottom, 768);
        } else {
            EXPECT_EQ(client.right, 1024);
            EXPECT_EQ(client.bottom, 768);
        }
        const gdi::Surface image = ut::WindowImage(backdrop.m_hWnd);
        // 0x00FF0000 is red in the 0x00RRGGBB form used by the surface.
        EXPECT_EQ(image.at(image.width / 2, image.height / 2), 0x00FF0000u);
        backdrop.DestroyWindow();
    }
}

TEST_F(SetupWindows, BackdropPictureFillsTheScreenWithoutCaption) {
    // A 2 x 2 blue picture, stretched over the whole window.
    const std::vector<uint8_t> bmp = OneColourBmp(0x000000FF);
    ASSERT_TRUE(app.m_BackdropPicture.LoadBytes(bmp.data(), LONG(bmp.size())));
    app.m_bBackdropCaption = 0;
    CBackdropDlg backdrop;
    ASSERT_TRUE(backdrop.Create(CBackdropDlg::IDD, nullptr));
    backdrop.ShowWindow(SW_SHOW);
    ut::PumpUntilIdle();
    const gdi::Surface image = ut::WindowImage(backdrop.m_hWnd);
    // Opposite corners are both blue, so the stretched picture reaches every edge.
    EXPECT_EQ(image.at(0, 0), 0x000000FFu);
    EXPECT_EQ(image.at(image.width - 1, image.height - 1), 0x000000FFu);
    backdrop.DestroyWindow();
}

TEST_F(SetupWindows, BackdropTakesNoKeysOrClicksWhileAQuestionRuns) {
    app.m_bBackdropCaption = 1;
    CBackdropDlg backdrop;
    backdrop.m_strCaption = "SETUP BACK";
    ASSERT_TRUE(backdrop.Create(CBackdropDlg::IDD, nullptr));
    backdrop.ShowWindow(SW_SHOW);
    ut::PumpUntilIdle();
    bool visibleAfter = false;
    CAskDlg box;
    // The first idle callback aims Esc, Alt+F4 and a close click at the backdrop while the
    // question is running.
    ut::WhenIdle([&] {
        SetActiveWindow(backdrop.m_hWnd);
        SetFocus(backdrop.m_hWnd);
        ut::PressKeyName("Esc");
        ut::PressKeyName("Alt+F4");
        ut::ClickClose(backdrop.m_hWnd);
    });
    ut::WhenIdle([&] {
        // The backdrop is still visible after those gestures.
        visibleAfter = IsWindowVisible(backdrop.m_hWnd) != FALSE;
        HWND ask = ut::FindTopLevel(A936("测试软件安装"));
        ASSERT_NE(ask, nullptr);
        // The activated backdrop now covers the box: answer it by key.
        SetActiveWindow(ask);
        SetFocus(GetDlgItem(ask, IDOK));
        ut::PressKeyName("Enter");
    });
    // Enter on button 1 answers 0, and the backdrop survives as a window.
    EXPECT_EQ(AskWithBox(app, box, "m", "a", "b"), 0);
    EXPECT_TRUE(visibleAfter);
    EXPECT_TRUE(IsWindow(backdrop.m_hWnd));
    backdrop.DestroyWindow();
}

}  // namespace
