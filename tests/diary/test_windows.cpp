// The diary's windows in-process, made in the program's order on a test database, for what a script
// cannot read: which record buttons are enabled, and where the focus is.
#include <algorithm>
#include <cmath>
#include <string>

#include "About.h"
#include "ChangePw.h"
#include "Edit.h"
#include "Login.h"
#include "Main.h"
#include "New.h"
#include "diary_fixture.h"
#include "user_testing.h"
#include "vcl_forms.h"

namespace ut = user_testing;

namespace {

class DiaryWindows : public DiaryDbTest {
protected:
    void SetUp() override {
        DiaryDbTest::SetUp();
        setenv("WIN_BACKEND", "headless", 1);
        ut::UseVirtualClock(true);
        ut::ClearMessageBoxes();
        app_ = new TApplication;
        app_->CreateForm(&LoginF);
        app_->CreateForm(&MainF);
        app_->CreateForm(&NewF);
        app_->CreateForm(&DM1);
        app_->CreateForm(&EditF);
        app_->CreateForm(&AboutF);
        app_->CreateForm(&ChangePwF);
        // The program's folder is the test's own here: point the queries at the test database.
        for (TADOQuery* q : {DM1->ADOQuery0, DM1->ADOQuery1, DM1->ADOQuery2, DM1->ADOQuery3, DM1->ADOQuery4, DM1->ADOQuery5})
            q->ConnectionString = conn;
    }
    void TearDown() override {
        delete app_;
        LoginF = nullptr, MainF = nullptr, NewF = nullptr, DM1 = nullptr, EditF = nullptr, AboutF = nullptr,
        ChangePwF = nullptr;
        ut::PumpUntilIdle();
    }
    void Pump() {
        for (int i = 0; i < 5; ++i) {
            app_->ProcessMessages();
            app_->UpdateActions();
        }
    }
    void Click(TControl* c) {
        ASSERT_TRUE(ut::Click(c->Handle())) << c->Name.str();
        Pump();
    }
    // The page's seven record buttons as a person sees them: "1" enabled, "0" greyed, in the order
    // first, prior, next, last, delete, post, cancel.
    static std::string Buttons(std::initializer_list<TControl*> buttons) {
        std::string s;
        for (TControl* b : buttons) s += IsWindowEnabled(b->Handle()) ? '1' : '0';
        return s;
    }
    std::string Page1() const {
        return Buttons({EditF->BitBtn6, EditF->BitBtn7, EditF->BitBtn8, EditF->BitBtn9, EditF->SpeedButton1,
                        EditF->SpeedButton2, EditF->SpeedButton3});
    }
    std::string Page2() const {
        return Buttons({EditF->BitBtn2, EditF->BitBtn3, EditF->BitBtn4, EditF->BitBtn10, EditF->SpeedButton4,
                        EditF->SpeedButton6, EditF->SpeedButton7});
    }
    TApplication* app_ = nullptr;
};

// The record buttons follow the page's result: greyed while it is closed, the moves that lead
// nowhere greyed at the first row (as found, or gone to) and at the last, post and cancel only while
// an edit is under way, delete only while there is a row; each page's buttons follow that page's
// result alone.
TEST_F(DiaryWindows, RecordButtonsFollowTheRowOfTheirPagesResult) {
    for (const char* text : {"第一篇", "第二篇", "第三篇"}) AddEntry(A936(text), "2004-8-6");
    EditF->Show();
    Pump();
    EXPECT_EQ(Page1(), "0000000") << "closed";
    EditF->SelectYear->Text = "2004";
    EditF->SelectMonth->Text = "8";
    EditF->SelectDay->Text = "6";
    Click(EditF->BitBtn5);

    struct Step {
        TControl* press;  // nullptr: type into the memo
        const char* memo;
        const char* buttons;
    };
    const Step steps[] = {
        {nullptr, nullptr, "0011100"},  // the first row, just found
        {EditF->BitBtn8, "第二篇", "1111100"},
        {EditF->BitBtn9, "第三篇", "1100100"},
        {nullptr, nullptr, "1100111"},  // typing starts an edit
        {EditF->SpeedButton3, "第三篇", "1100100"},
        {EditF->BitBtn6, "第一篇", "0011100"},
        // A deletion sets neither flag: after deleting the first row and the last, every move is offered.
        {EditF->SpeedButton1, "第二篇", "1111100"},
        {EditF->BitBtn9, "第三篇", "1100100"},
        {EditF->SpeedButton1, "第二篇", "1111100"},
        {EditF->SpeedButton1, "", "0000000"},  // the only row left: an empty result
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        const Step& s = steps[i];
        if (i == 3) {
            EditF->DBMemo1->SetFocus();
            Pump();
            ut::TypeText("x");
            Pump();
        } else if (s.press) {
            Click(s.press);
        }
        if (s.memo) {
            EXPECT_EQ(EditF->DBMemo1->Text().str(), std::string(A936(s.memo)));
        }
        EXPECT_EQ(Page1(), s.buttons);
    }
    EXPECT_EQ(EditF->Label8->Caption().str(), "3") << "the count is the search's";
    EXPECT_EQ(Count("select * from Diary"), 0);

    // Page 2 has searched nothing: its buttons stay greyed whatever page 1 holds.
    AddEntry(A936("第四篇"), "2004-8-6");
    Click(EditF->BitBtn5);
    ASSERT_EQ(Page1(), "0011100");
    ASSERT_TRUE(ut::Click(EditF->PageControl1->TabHandle(1)));
    Pump();
    EXPECT_EQ(EditF->PageControl1->ActivePage(), EditF->TabSheet2);
    EXPECT_EQ(Page2(), "0000000");

    // Hidden, the window keeps its result open; showing it again closes the results: every button
    // greyed, the counts kept.
    EditF->Close();
    Pump();
    EXPECT_FALSE(IsWindowVisible(EditF->Handle()));
    EXPECT_TRUE(DM1->ADOQuery2->Active());
    EditF->Show();
    Pump();
    EXPECT_EQ(Page1(), "0000000");
    for (TWinControl* c : {static_cast<TWinControl*>(EditF->SelectYear), static_cast<TWinControl*>(EditF->SelectMonth),
                           static_cast<TWinControl*>(EditF->SelectDay), static_cast<TWinControl*>(EditF->Edit1),
                           static_cast<TWinControl*>(EditF->DBMemo1)})
        EXPECT_EQ(c->Text().str(), "") << c->Name.str();
    EXPECT_EQ(EditF->Label8->Caption().str(), "1");
    EXPECT_EQ(EditF->PageControl1->ActivePage(), EditF->TabSheet2) << "the page chosen last stays";
}

// Where the focus lands: the password field at start, the field to correct after each failed
// check, the entry text when the new-entry window shows.
TEST_F(DiaryWindows, TheFocusGoesToTheFieldToCorrect) {
    app_->ProcessMessages();
    LoginF->Show();
    Pump();
    EXPECT_EQ(GetFocus(), LoginF->Edit2->Handle());
    ut::WhenIdle([] { ut::Answer("OK"); });
    Click(LoginF->SpeedButton1);  // the empty password is a wrong one
    EXPECT_EQ(GetFocus(), LoginF->Edit2->Handle());
    LoginF->Edit1->Text = "Nobody";
    ut::WhenIdle([] { ut::Answer("OK"); });
    Click(LoginF->SpeedButton1);
    EXPECT_EQ(GetFocus(), LoginF->Edit1->Handle());
    ASSERT_EQ(ut::MessageBoxes().size(), 2u);
    EXPECT_EQ(ut::MessageBoxes()[0].text, std::string(A936("密码错误!")));
    EXPECT_EQ(ut::MessageBoxes()[0].caption, "Error");
    EXPECT_EQ(ut::MessageBoxes()[1].text, std::string(A936("用户名不存在!")));

    LoginF->Edit1->Text = "Diary";
    LoginF->Edit2->Text = "secret";
    Click(LoginF->SpeedButton1);
    EXPECT_TRUE(IsWindowVisible(MainF->Handle()));
    EXPECT_FALSE(IsWindowVisible(LoginF->Handle()));
    Click(MainF->SpeedButton1);
    EXPECT_EQ(GetFocus(), NewF->Memo1->Handle());
    // Pressing "新建日记" again brings the window forward and keeps its text.
    NewF->Memo1->Text = A936("草稿");
    Click(MainF->SpeedButton1);
    EXPECT_EQ(NewF->Memo1->Text().str(), std::string(A936("草稿")));
    // Closed and shown again, it starts with an empty text, the focus in it.
    Click(NewF->SpeedButton3);
    EXPECT_FALSE(IsWindowVisible(NewF->Handle()));
    Click(MainF->SpeedButton1);
    EXPECT_EQ(NewF->Memo1->Text().str(), "");
    EXPECT_EQ(GetFocus(), NewF->Memo1->Handle());

    Click(MainF->SpeedButton2);
    ASSERT_TRUE(ut::Click(EditF->PageControl1->TabHandle(2)));
    Pump();
    ut::WhenIdle([] { ut::Answer("OK"); });
    Click(EditF->BitBtn11);  // no keyword
    EXPECT_EQ(GetFocus(), EditF->Edit4->Handle());
    EXPECT_EQ(ut::MessageBoxes().back().text, std::string(A936("请输入关键字")));
    EXPECT_EQ(ut::MessageBoxes().back().caption, "Error");
}

// Tab goes round each page of the browse window in its order, skipping greyed buttons; on the
// keyword page the keyword field comes first.
TEST_F(DiaryWindows, TabGoesRoundEachPageOfTheBrowseWindow) {
    for (const char* text : {"一", "二", "三"}) AddEntry(A936(text), "2004-8-6");
    EditF->Show();
    Pump();
    EditF->SelectYear->Text = "2004";
    EditF->SelectMonth->Text = "8";
    EditF->SelectDay->Text = "6";
    Click(EditF->BitBtn5);
    Click(EditF->BitBtn8);  // the middle row: all four moves offered
    ASSERT_TRUE(ut::Click(EditF->PageControl1->TabHandle(0)));
    Pump();
    auto roundFrom = [&](std::initializer_list<TWinControl*> order) {
        for (TWinControl* expected : order) {
            SCOPED_TRACE(expected->Name.str());
            // a drop-down's focus is in its own text field
            const HWND focus = GetFocus();
            EXPECT_TRUE(focus == expected->Handle() || IsChild(expected->Handle(), focus));
            ut::PressKey(VK_TAB);
            Pump();
        }
    };
    roundFrom({EditF->PageControl1, EditF->SelectYear, EditF->SelectMonth, EditF->SelectDay, EditF->BitBtn5, EditF->Edit1,
               EditF->DBMemo1, EditF->BitBtn6, EditF->BitBtn7, EditF->BitBtn8, EditF->BitBtn9, EditF->PageControl1});
    Click(EditF->BitBtn6);  // the first row: the first two moves greyed
    ASSERT_TRUE(ut::Click(EditF->PageControl1->TabHandle(0)));
    Pump();
    roundFrom({EditF->PageControl1, EditF->SelectYear, EditF->SelectMonth, EditF->SelectDay, EditF->BitBtn5, EditF->Edit1,
               EditF->DBMemo1, EditF->BitBtn8, EditF->BitBtn9, EditF->PageControl1});
    ASSERT_TRUE(ut::Click(EditF->PageControl1->TabHandle(2)));
    Pump();
    roundFrom({EditF->PageControl1, EditF->Edit4, EditF->BitBtn11, EditF->DBMemo3, EditF->PageControl1});
}

// The pictures the build draws come in the sizes the windows are laid out for, the log-in picture
// shows without its background, and the about box paints its face with its shape alone.
TEST_F(DiaryWindows, PicturesAndFacesAreAsLaidOut) {
    struct Size {
        const char* what;
        int width, height, expectedWidth, expectedHeight;
    };
    const Size sizes[] = {
        {"log-in picture", LoginF->Image1->Picture->Width(), LoginF->Image1->Picture->Height(), 48, 48},
        {"main picture", MainF->Image1->Picture->Width(), MainF->Image1->Picture->Height(), 516, 360},
        {"about picture", AboutF->Image1->Picture->Width(), AboutF->Image1->Picture->Height(), 273, 400},
        {"new-entry glyphs", MainF->SpeedButton1->Glyph->GetWidth(), MainF->SpeedButton1->Glyph->GetHeight(), 32, 16},
        {"browse glyph", MainF->SpeedButton2->Glyph->GetWidth(), MainF->SpeedButton2->Glyph->GetHeight(), 16, 16},
        {"password glyph", MainF->SpeedButton5->Glyph->GetWidth(), MainF->SpeedButton5->Glyph->GetHeight(), 16, 16},
        {"about glyph", MainF->SpeedButton7->Glyph->GetWidth(), MainF->SpeedButton7->Glyph->GetHeight(), 16, 16},
        {"exit glyph", MainF->SpeedButton8->Glyph->GetWidth(), MainF->SpeedButton8->Glyph->GetHeight(), 16, 16},
        {"save glyph", NewF->SpeedButton1->Glyph->GetWidth(), NewF->SpeedButton1->Glyph->GetHeight(), 16, 16},
        {"close glyph", NewF->SpeedButton3->Glyph->GetWidth(), NewF->SpeedButton3->Glyph->GetHeight(), 16, 16},
        {"search glyph", EditF->BitBtn11->Glyph->GetWidth(), EditF->BitBtn11->Glyph->GetHeight(), 16, 16},
    };
    for (const Size& s : sizes) {
        EXPECT_EQ(s.width, s.expectedWidth) << s.what;
        EXPECT_EQ(s.height, s.expectedHeight) << s.what;
    }
    EXPECT_EQ(MainF->SpeedButton1->NumGlyphs, 2);
    EXPECT_EQ(NewF->ImageList1->Count(), 23);
    // The about box never fills its background: its erase handler clears its brush, and its face is
    // the cream shape.
    AboutF->Show();
    Pump();
    EXPECT_EQ(AboutF->Brush->Style(), bsClear);
    EXPECT_EQ(ut::WindowImage(AboutF->Handle()).pixels[size_t(5) * 263 + 5] & 0xFFFFFFu, 0xFFFBF0u);
    // The log-in picture is transparent: its background colour never reaches the window.
    LoginF->Show();
    Pump();
    const gdi::Surface shot = ut::WindowImage(LoginF->Handle());
    for (uint32_t px : shot.pixels) ASSERT_NE(px & 0xFFFFFFu, 0xFF00FFu);
}

// Every window opens at its layout's screen position (not centred) with its client area, framed and
// captioned or bare as its border style says.
TEST_F(DiaryWindows, EveryWindowOpensWhereItsLayoutPutsIt) {
    struct Place {
        TForm* form;
        int left, top, clientWidth, clientHeight;
        bool frame;
    };
    const Place places[] = {
        {LoginF, 505, 235, 241, 113, false}, {MainF, 220, 140, 112, 303, true},  {NewF, 433, 134, 378, 315, true},
        {EditF, 342, 134, 554, 315, true},   {AboutF, 494, 251, 263, 89, false}, {ChangePwF, 522, 235, 209, 113, false},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.form->Name.str());
        p.form->Show();
        Pump();
        RECT window{}, client{};
        ASSERT_TRUE(GetWindowRect(p.form->Handle(), &window));
        ASSERT_TRUE(GetClientRect(p.form->Handle(), &client));
        EXPECT_EQ(window.left, p.left);
        EXPECT_EQ(window.top, p.top);
        EXPECT_EQ(client.right - client.left, p.clientWidth);
        EXPECT_EQ(client.bottom - client.top, p.clientHeight);
        const bool framed = window.bottom - window.top > p.clientHeight;
        EXPECT_EQ(framed, p.frame);
        EXPECT_EQ(framed, (GetWindowLongA(p.form->Handle(), GWL_STYLE) & WS_CAPTION) == WS_CAPTION);
    }
    const LONG mainStyle = GetWindowLongA(MainF->Handle(), GWL_STYLE);
    EXPECT_TRUE(mainStyle & WS_MINIMIZEBOX);
    EXPECT_FALSE(mainStyle & WS_MAXIMIZEBOX);
    EXPECT_FALSE(mainStyle & WS_THICKFRAME) << "fixed size";
}

// Only an empty entry is refused: blanks and line breaks alone are text and are saved as typed, and
// a text saved twice is two entries.
TEST_F(DiaryWindows, OnlyAnEmptyEntryIsRefused) {
    struct Case {
        const char* text;
        const char* box;
        const char* caption;
        int rows;  // entries in the table afterwards
    };
    const Case cases[] = {
        {"", "请输入日记内容!", "Error", 0},
        {" ", "保存成功!", "test_diary_windows", 1},
        {"\r\n\r\n", "保存成功!", "test_diary_windows", 2},
        {"\t", "保存成功!", "test_diary_windows", 3},
        {"同一篇", "保存成功!", "test_diary_windows", 4},
        {"同一篇", "保存成功!", "test_diary_windows", 5},  // the same text again is another entry
    };
    NewF->Show();
    Pump();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        ut::ClearMessageBoxes();
        NewF->Memo1->Text = c.text;
        ut::WhenIdle([] { ut::Answer("OK"); });
        Click(NewF->SpeedButton1);
        ASSERT_EQ(ut::MessageBoxes().size(), 1u);
        EXPECT_EQ(ut::MessageBoxes()[0].text, std::string(A936(c.box)));
        EXPECT_EQ(ut::MessageBoxes()[0].caption, c.caption);
        EXPECT_EQ(Count("select * from Diary"), c.rows);
        EXPECT_EQ(GetFocus(), NewF->Memo1->Handle());
    }
    EXPECT_EQ(Count("select * from Diary where Content=' '"), 1);
    EXPECT_EQ(Count("select * from Diary where Content='\r\n\r\n'"), 1);
}

// The main window's green captions can be read on its picture: where each caption's letters are
// drawn, the picture behind them stands out from the green by a contrast of at least 3 to 1.
TEST_F(DiaryWindows, TheMainWindowsCaptionsStandOutFromItsPicture) {
    TSpeedButton* const buttons[] = {MainF->SpeedButton1, MainF->SpeedButton2, MainF->SpeedButton5, MainF->SpeedButton7,
                                     MainF->SpeedButton8};
    auto luminance = [](uint32_t px) {
        auto lin = [](uint32_t c) {
            const double v = double(c & 0xFF) / 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * lin(px >> 16) + 0.7152 * lin(px >> 8) + 0.0722 * lin(px);
    };
    const double green = luminance(0x008000u);
    MainF->Show();
    Pump();
    const gdi::Surface shown = ut::WindowImage(MainF->Handle());
    for (TSpeedButton* b : buttons) b->Visible = false;
    Pump();
    const gdi::Surface picture = ut::WindowImage(MainF->Handle());
    for (TSpeedButton* b : buttons) b->Visible = true;
    ASSERT_EQ(shown.pixels.size(), picture.pixels.size());
    for (TSpeedButton* b : buttons) {
        SCOPED_TRACE(b->Name.str());
        // The caption's letters: the pixels that change when only this caption changes colour.
        b->Font->Color = clRed;
        Pump();
        const gdi::Surface red = ut::WindowImage(MainF->Handle());
        b->Font->Color = clGreen;
        Pump();
        double sum = 0;
        int letters = 0;
        for (size_t i = 0; i < shown.pixels.size(); ++i)
            if (red.pixels[i] != shown.pixels[i]) sum += luminance(picture.pixels[i]), ++letters;
        ASSERT_GT(letters, 50) << "the caption is drawn";
        const double behind = sum / letters;
        EXPECT_GE((std::max(behind, green) + 0.05) / (std::min(behind, green) + 0.05), 3.0);
    }
}

// The two fields of the password change compare exactly (letter case and blanks count); two empty
// fields agree and set the empty password. Either way both fields are emptied and the first has the
// focus.
TEST_F(DiaryWindows, ThePasswordChangeComparesItsTwoFieldsExactly) {
    struct Case {
        const char* first;
        const char* second;
        const char* box;
        const char* caption;
        const char* stored;  // the password the account has afterwards
    };
    const Case cases[] = {
        {"Abc", "abc", "两次输入密码不一样!", "Error", "secret"},
        {"abc ", "abc", "两次输入密码不一样!", "Error", "secret"},
        {"", "", "修改成功", "test_diary_windows", ""},
        {"新密码", "新密码", "修改成功", "test_diary_windows", "新密码"},
    };
    auto storedHash = [this] {
        auto q = Query("select * from Admin where UserName='Diary'");
        q->Open();
        return q->FieldByName("PassWord")->AsString();
    };
    ChangePwF->Show();
    Pump();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + "|" + c.second);
        ut::ClearMessageBoxes();
        ChangePwF->Edit1->Text = A936(c.first);
        ChangePwF->Edit2->Text = A936(c.second);
        ut::WhenIdle([] { ut::Answer("OK"); });
        Click(ChangePwF->SpeedButton1);
        ASSERT_EQ(ut::MessageBoxes().size(), 1u);
        EXPECT_EQ(ut::MessageBoxes()[0].text, std::string(A936(c.box)));
        EXPECT_EQ(ut::MessageBoxes()[0].caption, c.caption);
        EXPECT_EQ(ChangePwF->Edit1->Text().str(), "");
        EXPECT_EQ(ChangePwF->Edit2->Text().str(), "");
        EXPECT_EQ(GetFocus(), ChangePwF->Edit1->Handle());
        EXPECT_TRUE(LoginPasswordMatches(storedHash(), A936(c.stored)));
        EXPECT_TRUE(IsWindowVisible(ChangePwF->Handle())) << "the window stays open";
    }
}

// A password change for an account that is no longer in Admin writes nothing and says so in the
// error display, without "修改成功"; the fields keep their text.
TEST_F(DiaryWindows, APasswordChangeForAGoneAccountWritesNothing) {
    const std::string before = RawBytes(folder);
    LoginF->Edit1->Text = "Gone";  // the name accepted at the log-in, since removed
    ChangePwF->Show();
    Pump();
    ChangePwF->Edit1->Text = "n3w";
    ChangePwF->Edit2->Text = "n3w";
    ut::WhenIdle([] { ut::Answer("OK"); });
    Click(ChangePwF->SpeedButton1);
    ASSERT_EQ(ut::MessageBoxes().size(), 1u);
    EXPECT_EQ(ut::MessageBoxes()[0].caption, "test_diary_windows");
    EXPECT_EQ(ut::MessageBoxes()[0].text, "The account 'Gone' is no longer in the database; the password was not changed.");
    EXPECT_EQ(ChangePwF->Edit1->Text().str(), "n3w");
    EXPECT_EQ(Count("select * from Admin"), 1);
    EXPECT_EQ(RawBytes(folder), before);
}

}  // namespace
