// The installation wizard run as a person would: the sheet with the welcome and agreement pages and
// plain pages on the templates of the later three.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SetupApp.h"
#include "WizardSheet.h"
#include "cp936.h"
#include "picture_files.h"
#include "scoped_root.h"
#include "window_fixture.h"
#include "user_testing.h"
#include "win_files.h"

namespace ut = user_testing;

namespace {

constexpr const char* kSetup = "C:\\s\\setup.exe";
const char* const kCancelQuestion = "安装程序尚未进行,您真得要取消安装吗?";

// An agreement of exactly n bytes (n even): lines of Chinese and ASCII text.
std::string Agreement(size_t n) {
    // Each line is the four characters in CP936 (two bytes each, 8 bytes) plus the 8 ASCII bytes.
    // Whole lines are added while they fit, and the rest is padded with 'z'. For example, n = 4096
    // gives 256 lines and no padding, n = 1024 gives 64 lines, and n = 8 gives no line and eight
    // 'z'.
    const std::string line = std::string(A936("协议条款")) + "abc 12\r\n";  // 16 bytes
    std::string text;
    while (text.size() + line.size() <= n) text += line;
    // Never negative, because the loop stops before the text would pass n.
    text += std::string(n - text.size(), 'z');
    return text;
}

// An icon file of one 32 x 32 image, 32 bits a pixel, all in one opaque colour (0x00RRGGBB).
std::string SolidIconFile(uint32_t rgb) {
    std::string f;
    auto put16 = [&f](unsigned v) { f += char(v & 0xFF), f += char(v >> 8 & 0xFF); };
    auto put32 = [&](unsigned v) { put16(v & 0xFFFF), put16(v >> 16); };
    // The image is a 40-byte header, 32 * 32 * 4 = 4096 colour bytes and 32 rows of 4 mask bytes,
    // so 4264 bytes.
    const unsigned image = 40 + 32 * 32 * 4 + 32 * 4;
    // The fields are reserved 0, type 1 and one image. Together with the 16-byte entry below they
    // take 22 bytes, which is the image offset written on the next line.
    put16(0), put16(1), put16(1);                                          // icon directory
    f += char(32), f += char(32), f += char(0), f += char(0);              // 32 x 32, no palette
    put16(1), put16(32), put32(image), put32(22);                          // planes, bits, size, offset
    // The height is 64 because an icon image counts the colour rows and the mask rows together.
    put32(40), put32(32), put32(64), put16(1), put16(32), put32(0), put32(0);  // the image header
    put32(0), put32(0), put32(0), put32(0);
    // Alpha 0xFF makes every pixel fully opaque.
    for (int i = 0; i < 32 * 32; ++i) put32(0xFF000000u | rgb);
    f += std::string(32 * 4, '\0');  // AND mask: all opaque
    return f;
}

// The colour of the middle pixel of an icon's colour image.
uint32_t IconMiddle(HICON icon) {
    // If GetIconInfo fails, 0xFFFFFFFF comes back, and that value matches no colour a test
    // expects. On success the two bitmaps GetIconInfo made are the caller's, so both are deleted
    // below.
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return 0xFFFFFFFFu;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, info.hbmColor);
    const COLORREF c = GetPixel(dc, 16, 16);
    // The old bitmap is selected back before the DC is deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    // The result is in the form the tests compare with 0x00RRGGBB values, as in 0xC02040.
    return gdi::ColorToPixel(c);
}

// A null handle gives false without calling the API.
bool Visible(HWND h) { return h && IsWindowVisible(h); }
bool Enabled(HWND h) { return h && IsWindowEnabled(h); }

class Wizard : public SetupWindowTest {
protected:
    // Every test starts from the same state: a 64-byte setup file, no setup icon, no backdrop,
    // eight numbered welcome texts, two agreement-page texts, a short agreement and no recorded
    // message boxes.
    void SetUp() override {
        SetupWindowTest::SetUp();
        ASSERT_TRUE(put_file(kSetup, std::string(64, 'P')));
        app.m_nIconSize = 0;
        app.m_bBackdrop = 0;
        SetTitle("测试软件安装");
        for (int i = 0; i < 8; ++i) {
            SetPageTextBytes(0, i, utf8_to_cp936("欢迎文字" + std::to_string(i + 1)));
            // Page 1's fields are emptied first, so only the two fields set below hold text.
            SetPageText(1, i, "");
        }
        SetPageText(1, 0, "请阅读下面的许可协议");
        SetPageText(1, 1, "您接受协议的全部条款吗?");
        app.m_strAgreement = A936("许可协议\r\n第一条");
        ut::ClearMessageBoxes();
    }
    // snprintf cuts the text to the buffer and always ends it with a NUL.
    void SetTitle(const char* utf8) { snprintf(app.m_szTitle, sizeof app.m_szTitle, "%s", A936(utf8)); }
    void SetPageText(int page, int field, const char* utf8) {
        snprintf(app.m_szPageText[page][field], sizeof app.m_szPageText[page][field], "%s", A936(utf8));
    }
    void SetPageTextBytes(int page, int field, const std::string& cp936) {
        snprintf(app.m_szPageText[page][field], sizeof app.m_szPageText[page][field], "%s", cp936.c_str());
    }

    // Makes the sheet as the start-up does, queues the steps (one per idle moment) and runs it.
    INT_PTR Run(const std::vector<std::function<void()>>& steps) {
        // These flags are reset so each sheet starts like the first one after start-up, even when
        // a test runs several sheets in a row.
        g_bFirstSize = TRUE;
        g_bFirstActivation = TRUE;
        g_bFirstInstallPaint = FALSE;  // the copying page's run is tested on its own
        // Each sheet is kept until the fixture ends. A test can therefore still read S() after
        // DoModal has returned, as the icon and button tests do.
        sheet_.emplace_back(new Sheet());
        Sheet& s = *sheet_.back();
        s.wizard.m_psh.dwFlags |= PSH_WIZARD;
        // The sheet is the main window, so ending it posts WM_QUIT, which Drain removes
        // afterwards.
        app.m_pMainWnd = &s.wizard;
        // The steps are queued before DoModal because DoModal does not return until the sheet
        // ends. Each step then runs in the modal loop at its own idle moment.
        for (const auto& step : steps) ut::WhenIdle(step);
        const INT_PTR result = s.wizard.DoModal();
        // Steps still left over mean the sheet closed before the test finished its script.
        EXPECT_EQ(ut::PendingActions(), 0u) << "the sheet ended before all steps ran";
        Drain();  // the WM_QUIT of the ended main window
        return result;
    }
    CWizardSheet& S() { return sheet_.back()->wizard; }
    HWND SheetWnd() { return S().m_hWnd; }
    HWND Button(int id) { return GetDlgItem(SheetWnd(), id); }
    HWND Page() {
        CPropertyPage* p = S().GetActivePage();
        return p ? p->m_hWnd : nullptr;
    }
    HWND Item(int id) { return GetDlgItem(Page(), id); }
    int Active() { return S().GetActiveIndex(); }
    // The cancel question, answered with the given button ("" closes the box).
    std::vector<std::function<void()>> CancelAnswered(const char* answer) {
        // The question box only appears after the Cancel click. Reading it and answering it
        // therefore needs a second idle step.
        return {[this] { ut::Click(Button(IDCANCEL)); },
                [this, answer] {
                    HWND box = ut::ActiveModal();
                    // Control 1000 holds the question text. Each question seen is recorded, so
                    // tests can count how often they were asked.
                    asked_.push_back(ut::Text(GetDlgItem(box, 1000)));
                    // The answer is given by a button's text, which must be converted to CP936 to
                    // match it.
                    if (*answer) ut::Answer(A936(answer));
                    else ut::ClickClose(box);
                }};
    }
    // `a` is taken by value, so the caller's list stays unchanged.
    static std::vector<std::function<void()>> Then(std::vector<std::function<void()>> a,
                                                   const std::vector<std::function<void()>>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    // The wrapper lives behind a unique_ptr, so the wizard keeps its address when sheet_ grows.
    // That matters because m_pMainWnd points at it.
    struct Sheet {
        CWizardSheet wizard{"setup", nullptr, 0};
    };
    std::vector<std::unique_ptr<Sheet>> sheet_;
    std::vector<std::string> asked_;
};

// ---- the sheet ----

TEST_F(Wizard, CaptionIsTheSetupTitleFromTheFirstVisibleMoment) {
    // The empty title checks that the caption is then empty too and not some default text.
    for (const char* title : {"测试软件安装", ""}) {
        SCOPED_TRACE(title);
        SetTitle(title);
        std::string caption;
        bool visible = false;
        // Every Run ends through the cancel question answered with the IDCANCEL button's text, so
        // DoModal returns.
        Run(Then({[&] {
                      visible = Visible(SheetWnd());
                      caption = ut::Text(SheetWnd());
                  }},
                 CancelAnswered("退出安装")));
        EXPECT_TRUE(visible);
        EXPECT_EQ(caption, A936(title));
    }
}

TEST_F(Wizard, IconComesFromTheSetupDataOrIconGroup128) {
    const std::string second = SolidIconFile(0xC02040);
    const struct {
        const char* name;
        // The icon file goes after 100 filler bytes, which is why the offset is 100.
        int size;  // 0: no setup icon; -1: bytes that are no icon
        bool expectIcon;
    } cases[] = {{"icon group 128", 0, true}, {"setup icon", int(second.size()), true}, {"not an icon", -1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.size == -1) {
            // 40 bytes of 'x' are not an icon, so the sheet must end up with no icon at all.
            ASSERT_TRUE(put_file(kSetup, std::string(100, 'P') + std::string(40, 'x')));
            app.m_nIconSize = 40;
        } else {
            ASSERT_TRUE(put_file(kSetup, std::string(100, 'P') + second));
            app.m_nIconSize = c.size;
        }
        app.m_nIconOffset = 100;
        HICON big = nullptr, small = nullptr;
        Run(Then({[&] {
                      big = reinterpret_cast<HICON>(SendMessageA(SheetWnd(), WM_GETICON, ICON_BIG, 0));
                      small = reinterpret_cast<HICON>(SendMessageA(SheetWnd(), WM_GETICON, ICON_SMALL, 0));
                  }},
                 CancelAnswered("退出安装")));
        EXPECT_EQ(big, S().m_hIcon);
        EXPECT_EQ(small, S().m_hIcon);
        // With no setup icon, the icon comes from group 128. Its middle pixel must then not be the
        // setup icon's colour, because c.size > 0 is false.
        EXPECT_EQ(big != nullptr, c.expectIcon);
        if (c.expectIcon) {
            EXPECT_EQ(IconMiddle(big) == 0xC02040u, c.size > 0);
        }
    }
}

TEST_F(Wizard, MinimizeBoxAlwaysAndTopmostOnlyOverTheBackdrop) {
    for (int backdrop : {0, 1}) {
        SCOPED_TRACE(backdrop);
        app.m_bBackdrop = backdrop;
        LONG style = 0, exStyle = 0;
        Run(Then({[&] {
                      style = GetWindowLongA(SheetWnd(), GWL_STYLE);
                      exStyle = GetWindowLongA(SheetWnd(), GWL_EXSTYLE);
                  }},
                 CancelAnswered("退出安装")));
        EXPECT_TRUE(style & WS_MINIMIZEBOX);
        EXPECT_TRUE(style & WS_CAPTION);
        EXPECT_EQ((exStyle & WS_EX_TOPMOST) != 0, backdrop != 0);
    }
}

// ---- the pages ----

TEST_F(Wizard, PagesShowTheirTextsAndEmptyTextsLeaveTheStaticsEmpty) {
    for (bool empty : {false, true}) {
        SCOPED_TRACE(empty);
        // Emptying the texts leaves the agreement itself in place, so control 1006 still shows it.
        if (empty)
            for (int p = 0; p < 2; ++p)
                for (int i = 0; i < 8; ++i) SetPageText(p, i, "");
        std::vector<std::string> welcome, agreement;
        Run(Then({[&] {
                      // Controls 1007 to 1014 hold the eight welcome texts in order.
                      for (int id = 1007; id <= 1014; ++id) welcome.push_back(ut::Text(Item(id)));
                      ut::Click(Button(ID_WIZNEXT));
                  },
                  [&] {
                      for (int id : {1015, 1016}) agreement.push_back(ut::Text(Item(id)));
                      agreement.push_back(ut::Text(Item(1006)));
                  }},
                 CancelAnswered("退出安装")));
        ASSERT_EQ(welcome.size(), 8u);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(welcome[i], empty ? "" : utf8_to_cp936("欢迎文字" + std::to_string(i + 1))) << i;
        ASSERT_EQ(agreement.size(), 3u);
        EXPECT_EQ(agreement[0], empty ? "" : A936("请阅读下面的许可协议"));
        EXPECT_EQ(agreement[1], empty ? "" : A936("您接受协议的全部条款吗?"));
        EXPECT_EQ(agreement[2], A936("许可协议\r\n第一条"));
    }
}

TEST_F(Wizard, ButtonsOfEachPageAndTheMovesBetweenThem) {
    struct Seen {
        int page;
        bool back, next, help;
        std::string nextText;
    };
    std::vector<Seen> seen;
    // Back and Next count only when both visible and enabled. Help counts when merely visible.
    auto look = [&] {
        seen.push_back({Active(), Visible(Button(ID_WIZBACK)) && Enabled(Button(ID_WIZBACK)),
                        Visible(Button(ID_WIZNEXT)) && Enabled(Button(ID_WIZNEXT)), Visible(Button(IDHELP)), ut::Text(Button(ID_WIZNEXT))});
    };
    // Sheet button ids such as ID_WIZNEXT lie above 2000 and the page's control ids below, so one
    // lambda serves both kinds.
    auto click = [this](int id) { return [this, id] { ut::Click(id > 2000 ? Button(id) : Item(id)); }; };
    const INT_PTR result = Run(Then(
        {look, click(ID_WIZNEXT),                    // 0: welcome
         look, click(ID_WIZNEXT),                    // 1: first visit, Next disabled: stays
         look, click(1001),                          // 2
         look, click(1002),                          // 3
         look, click(1001), click(ID_WIZBACK),       // 4: back to the welcome page
         look, click(ID_WIZNEXT),                    // 5
         look, click(ID_WIZNEXT),                    // 6: agreement with the choice kept
         [this] { SetWindowTextA(Button(ID_WIZNEXT), A936("安装")); },  // as the destination page does
         look, click(ID_WIZBACK),                    // 7: destination
         look},                                      // 8: agreement again
        CancelAnswered("退出安装")));
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(seen.size(), 9u);
    // The welcome page's expected Next text is empty, so its text is not compared (see the check
    // below).
    const std::string next = A936("下一步");
    // Reading the trace: on the first visit Next is disabled and clicking it stays on page 1. 1001
    // enables Next and 1002 disables it again. The choice survives a trip back to the welcome
    // page. Going back from the destination page restores the Next text.
    const Seen expect[] = {
        {0, false, true, false, ""},   {1, true, false, false, next}, {1, true, false, false, next},
        {1, true, true, false, next},  {1, true, false, false, next}, {0, false, true, false, ""},
        {1, true, true, false, next},  {2, true, true, false, A936("安装")}, {1, true, true, false, next}};
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].page, expect[i].page);
        EXPECT_EQ(seen[i].back, expect[i].back);
        EXPECT_EQ(seen[i].next, expect[i].next);
        EXPECT_FALSE(seen[i].help);
        if (!expect[i].nextText.empty()) {
            EXPECT_EQ(seen[i].nextText, expect[i].nextText);
        }
    }
    // The last radio clicked was 1001, so the page records acceptance as 1.
    EXPECT_EQ(S().m_Step2.m_bAccepted, 1);
}

TEST_F(Wizard, RadioButtonsMarkTheChoiceOnEveryVisit) {
    std::vector<std::pair<LRESULT, LRESULT>> marks;
    auto look = [&] {
        marks.emplace_back(SendMessageA(Item(1001), BM_GETCHECK, 0, 0), SendMessageA(Item(1002), BM_GETCHECK, 0, 0));
    };
    Run(Then({[this] { ut::Click(Button(ID_WIZNEXT)); }, look, [this] { ut::Click(Item(1001)); }, look,
              [this] { ut::Click(Button(ID_WIZBACK)); }, [this] { ut::Click(Button(ID_WIZNEXT)); }, look},
             CancelAnswered("退出安装")));
    ASSERT_EQ(marks.size(), 3u);
    // On the first visit 1002 is checked. After clicking 1001 and then leaving the page and coming
    // back, 1001 stays checked.
    EXPECT_EQ(marks[0], std::make_pair(LRESULT(BST_UNCHECKED), LRESULT(BST_CHECKED)));
    EXPECT_EQ(marks[1], std::make_pair(LRESULT(BST_CHECKED), LRESULT(BST_UNCHECKED)));
    EXPECT_EQ(marks[2], std::make_pair(LRESULT(BST_CHECKED), LRESULT(BST_UNCHECKED)));
}

TEST_F(Wizard, CancelAsksAndEitherStaysOrEnds) {
    const struct {
        int page;
        const char* answer;
        // For -1, the IDOK answer keeps the sheet on the same page. A second cancel with the
        // IDCANCEL answer then ends it, so Run still returns.
        INT_PTR result;  // -1: still running
    } cases[] = {{0, "继续安装", -1}, {0, "退出安装", IDCANCEL}, {0, "", IDCANCEL},
                 {1, "继续安装", -1}, {1, "退出安装", IDCANCEL}, {1, "", IDCANCEL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.page) + " " + c.answer);
        asked_.clear();
        std::vector<std::function<void()>> steps;
        // Page 1 is reached with one Next. Nothing there has to be accepted, because only Cancel
        // follows.
        if (c.page == 1) steps.push_back([this] { ut::Click(Button(ID_WIZNEXT)); });
        steps = Then(steps, CancelAnswered(c.answer));
        int pageAfter = -1;
        bool open = false;
        if (c.result == -1) {
            steps.push_back([&] {
                // IsWindow is checked first, because the handle would be stale if the sheet had
                // ended.
                open = IsWindow(SheetWnd()) && Visible(SheetWnd());
                pageAfter = Active();
            });
            steps = Then(steps, CancelAnswered("退出安装"));
        }
        EXPECT_EQ(Run(steps), IDCANCEL);
        ASSERT_FALSE(asked_.empty());
        EXPECT_EQ(asked_[0], A936(kCancelQuestion));
        if (c.result == -1) {
            EXPECT_TRUE(open);
            EXPECT_EQ(pageAfter, c.page);
            EXPECT_EQ(asked_.size(), 2u);
        } else {
            // Closing the box without a button (the "" answer) ends the sheet like the IDCANCEL
            // answer and asks only once.
            EXPECT_EQ(asked_.size(), 1u);
        }
    }
}

TEST_F(Wizard, EscapeAndTheCloseBoxAskTooAndTheQuestionShowsTheButtonTexts) {
    for (const char* how : {"Esc", "close"}) {
        SCOPED_TRACE(how);
        std::string first, second, message;
        // A single Answer step suffices here because the question box is already modal when the
        // second step runs.
        Run({[this, how] {
                 if (std::string(how) == "Esc") ut::PressKeyName("Esc");
                 else ut::ClickClose(SheetWnd());
             },
             [&] {
                 HWND box = ut::ActiveModal();
                 message = ut::Text(GetDlgItem(box, 1000));
                 first = ut::Text(GetDlgItem(box, IDOK));
                 second = ut::Text(GetDlgItem(box, IDCANCEL));
                 ut::Answer(A936("退出安装"));
             }});
        EXPECT_EQ(message, A936(kCancelQuestion));
        EXPECT_EQ(first, A936("继续安装"));
        EXPECT_EQ(second, A936("退出安装"));
    }
}

// Each paint of the agreement page shows the agreement from its beginning, the caret at 0.
TEST_F(Wizard, AgreementBoxIsTallerAndShowsItsBeginningOnEveryPaint) {
    // 4096 bytes make 256 lines, enough to need scrolling.
    app.m_strAgreement = Agreement(4096).c_str();
    int height = 0, expected = 0;
    LRESULT scrolled = 0, firstLine = -1, sel = -1;
    Run(Then({[this] { ut::Click(Button(ID_WIZNEXT)); },
              [&] {
                  RECT r;
                  GetWindowRect(Item(1006), &r);
                  height = r.bottom - r.top;
                  // The box's layout in dialog units, converted to pixels for this page's font.
                  // The expected height is that height plus 25.
                  RECT d{91, 32, 91 + 191, 32 + 99};
                  MapDialogRect(Page(), &d);
                  expected = d.bottom - d.top + 25;
                  const LRESULT end = SendMessageA(Item(1006), WM_GETTEXTLENGTH, 0, 0);
                  SendMessageA(Item(1006), EM_SETSEL, end, end);
                  SendMessageA(Item(1006), EM_SCROLLCARET, 0, 0);
                  scrolled = SendMessageA(Item(1006), EM_GETFIRSTVISIBLELINE, 0, 0);
                  InvalidateRect(Page(), nullptr, TRUE);
                  ut::PumpUntilIdle();
                  firstLine = SendMessageA(Item(1006), EM_GETFIRSTVISIBLELINE, 0, 0);
                  // EM_GETSEL packs the start and end into one value, so 0 means both are at 0.
                  sel = SendMessageA(Item(1006), EM_GETSEL, 0, 0);
              }},
             CancelAnswered("退出安装")));
    EXPECT_EQ(height, expected);
    EXPECT_GT(scrolled, 0);
    EXPECT_EQ(firstLine, 0);
    EXPECT_EQ(sel, 0);
}

// Leaving a page reads its controls back; a text over the limit keeps the page with a message.
TEST_F(Wizard, TextsOverTheirLimitsKeepThePage) {
    const struct {
        const char* name;
        int page;          // the page left by Next
        size_t agreement;  // agreement bytes
        std::string text;  // welcome text 3
        bool leaves;
    } cases[] = {{"agreement 4096", 1, 4096, "", true},
                 {"agreement 4097", 1, 4097, "", false},
                 {"page text 47", 0, 8, std::string(47, 'w'), true},
                 {"page text 48", 0, 8, std::string(48, 'w'), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An odd size is built from the even size below it plus one 'y' byte. For example, 4097 =
        // 4096 + "y".
        const std::string agreement = c.agreement % 2 ? Agreement(c.agreement - 1) + "y" : Agreement(c.agreement);
        app.m_strAgreement = agreement.c_str();
        // For the agreement cases this empties welcome text 3, so only the agreement can exceed
        // its limit.
        SetPageTextBytes(0, 2, c.text);
        ut::ClearMessageBoxes();
        std::string shown;
        int after = -1;
        std::vector<std::function<void()>> steps;
        // Radio 1001 is clicked to accept, because Next stays disabled on the agreement page until
        // then.
        if (c.page == 1) steps = {[this] { ut::Click(Button(ID_WIZNEXT)); }, [this] { ut::Click(Item(1001)); }};
        steps.push_back([&] {
            // Control 1009 is the third welcome text (1007 + 2).
            shown = ut::Text(Item(c.page == 1 ? 1006 : 1009));
            ut::Click(Button(ID_WIZNEXT));
        });
        // Enter dismisses the message about the limit. After that the active page is read.
        if (!c.leaves) steps.push_back([] { ut::PressKeyName("Enter"); });  // the too-long message
        steps.push_back([&] { after = Active(); });
        steps = Then(steps, CancelAnswered("退出安装"));
        Run(steps);
        EXPECT_EQ(shown, c.page == 1 ? agreement : c.text);  // shown in full
        EXPECT_EQ(after, c.leaves ? c.page + 1 : c.page);
        if (c.leaves) {
            EXPECT_TRUE(ut::MessageBoxes().empty());
            if (c.page == 1) {
                EXPECT_EQ(std::string(S().m_Step2.m_strAgreement), agreement);  // byte for byte
            } else {
                EXPECT_EQ(std::string(S().m_Step1.m_strText[2]), c.text);
            }
        } else {
            ASSERT_EQ(ut::MessageBoxes().size(), 1u);
            // The message must name the limit that was passed: 4096 bytes for the agreement, 47
            // for a page text.
            EXPECT_NE(ut::MessageBoxes()[0].text.find(c.page == 1 ? "4096" : "47"), std::string::npos);
        }
    }
}

// The side picture fills the top left 115 x 250 pixels of each page, stretched; nothing without it.
TEST_F(Wizard, SidePictureIsDrawnAtTheTopLeftOfThePages) {
    // The top five rows are red and the rest green, so after stretching to 250 pixels the
    // picture's row at y = 10 is red and the one at y = 240 is green.
    const auto bmp = testpics::BmpFile(10, 10, 24, false, [](int, int y) { return y < 5 ? 0xFF0000u : 0x00FF00u; });
    for (bool loaded : {true, false}) {
        SCOPED_TRACE(loaded);
        if (loaded) ASSERT_TRUE(app.m_SidePicture.LoadBytes(bmp.data(), LONG(bmp.size())));
        else app.m_SidePicture.m_bLoaded = FALSE;
        // (57,252) lies below the picture and (117,10) to the right of it. Both show the page
        // background, and (117,10) serves as the reference for that background.
        std::vector<std::vector<uint32_t>> pixels;  // per page: (57,10) (57,240) (57,252) (117,10) (10,10)
        auto look = [&] {
            ut::PumpUntilIdle();
            const gdi::Surface image = ut::WindowImage(SheetWnd());
            POINT o{0, 0};
            ClientToScreen(Page(), &o);
            RECT w;
            GetWindowRect(SheetWnd(), &w);
            // The page's client origin, taken relative to the sheet window's corner, gives the
            // offset into the window image.
            const int x0 = o.x - w.left, y0 = o.y - w.top;
            std::vector<uint32_t> px;
            for (POINT p : {POINT{57, 10}, POINT{57, 240}, POINT{57, 252}, POINT{117, 10}, POINT{10, 10}})
                px.push_back(image.at(x0 + p.x, y0 + p.y));
            pixels.push_back(px);
        };
        Run(Then({look, [this] { ut::Click(Button(ID_WIZNEXT)); }, look}, CancelAnswered("退出安装")));
        ASSERT_EQ(pixels.size(), 2u);
        for (const auto& px : pixels) {
            const uint32_t background = px[3];
            EXPECT_EQ(px[2], background);
            if (loaded) {
                EXPECT_EQ(px[0], 0xFF0000u);
                EXPECT_EQ(px[1], 0x00FF00u);
            } else {
                EXPECT_EQ(px[0], background);
                EXPECT_EQ(px[1], background);
                // (10,10) is compared only without a picture, where nothing at all may be drawn
                // there.
                EXPECT_EQ(px[4], background);
            }
        }
    }
}

// Walks through all five pages with a side picture and saves a picture of each (into the test's own
// root, which goes with the test).
TEST_F(Wizard, WalkThroughAllPagesAndSavePictures) {
    // The picture is exactly 115 x 250, so it is drawn without stretching. Its colour changes
    // along both x and y.
    const auto bmp = testpics::BmpFile(115, 250, 24, false, [](int x, int y) {
        return uint32_t(((x * 2) & 0xFF) << 16 | ((y) & 0xFF) << 8 | 0x80);
    });
    ASSERT_TRUE(app.m_SidePicture.LoadBytes(bmp.data(), LONG(bmp.size())));
    app.m_strAgreement = Agreement(1024).c_str();
    std::vector<int> pages;
    std::vector<bool> saved;
    auto save = [&] {
        ut::PumpUntilIdle();
        pages.push_back(Active());
        // Files are numbered by page index plus 1, and the test root is removed together with the
        // test.
        const std::string file = root.path() + "/wizard_page" + std::to_string(Active() + 1) + ".png";
        saved.push_back(ut::SaveWindowPng(SheetWnd(), file));
    };
    auto next = [this] { ut::Click(Button(ID_WIZNEXT)); };
    // The copying page moves on by itself when its run ends (the run is not started here).
    Run({save, next, [this] { ut::Click(Item(1001)); }, save, next, save, next, save,
         [this] { S().SetActivePage(4); }, save, [this] { ut::ClickClose(SheetWnd()); },
         [] { ut::Answer(A936("退出安装")); }});
    // The five saves must have seen the pages 0 to 4 in order, one save each.
    EXPECT_EQ(pages, (std::vector<int>{0, 1, 2, 3, 4}));
    for (bool ok : saved) EXPECT_TRUE(ok);
}

}  // namespace
