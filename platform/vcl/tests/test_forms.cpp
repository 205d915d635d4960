// Forms, the application, keys, boxes and the error display, driven as a person would.
#include <stdexcept>

#include "fixture.h"
#include "gdi_surface.h"

// The requested client size must hold both without a frame and with one, so the outer window grows
// when the frame is added.
TEST_F(VclTest, FormIsMadeHiddenAtItsPlaceWithTheClientAreaAsGiven) {
    TForm* f = MakeForm(app_, "Layout", 241, 113);
    f->BorderStyle = bsNone;
    f->Left = 505;
    f->Top = 235;
    EXPECT_FALSE(IsWindowVisible(f->Handle()));
    RECT wr, cr;
    GetWindowRect(f->Handle(), &wr);
    GetClientRect(f->Handle(), &cr);
    EXPECT_EQ(wr.left, 505);
    EXPECT_EQ(wr.top, 235);
    EXPECT_EQ(cr.right, 241);
    EXPECT_EQ(cr.bottom, 113);
    // a framed window keeps the same client area
    f->BorderStyle = bsSingle;
    GetClientRect(f->Handle(), &cr);
    EXPECT_EQ(cr.right, 241);
    EXPECT_EQ(cr.bottom, 113);
    EXPECT_TRUE(GetWindowLongA(f->Handle(), GWL_STYLE) & WS_CAPTION);
    // Without biMaximize in the set the maximize box goes; with biMinimize the minimize box stays.
    f->BorderIcons = TBorderIcons() << biSystemMenu << biMinimize;
    LONG st = GetWindowLongA(f->Handle(), GWL_STYLE);
    EXPECT_TRUE(st & WS_MINIMIZEBOX);
    EXPECT_FALSE(st & WS_MAXIMIZEBOX);
}

// OnShow runs each time a hidden form becomes visible, not on every Show call, and focus moved
// inside it is what the user gets.
TEST_F(VclTest, ShowRunsOnShowOnceAndFocusSetThereTakesEffect) {
    TForm* f = MakeForm(app_, "Shown");
    auto* e1 = new TEdit(f);
    e1->Parent = f;
    e1->SetBounds(10, 10, 80, 21);
    auto* e2 = new TEdit(f);
    e2->Parent = f;
    e2->SetBounds(10, 40, 80, 21);
    int shows = 0;
    f->OnShow = [&](TObject*) {
        ++shows;
        e2->SetFocus();
    };
    f->Show();
    Pump();
    EXPECT_EQ(shows, 1);
    EXPECT_TRUE(IsWindowVisible(f->Handle()));
    EXPECT_EQ(Focus(), e2->Handle());
    f->Show();  // already shown: only brought forward
    Pump();
    EXPECT_EQ(shows, 1);
    f->Hide();
    f->Show();
    Pump();
    EXPECT_EQ(shows, 2);
}

TEST_F(VclTest, ClosingHidesAFormAndEndsTheApplicationOnTheMainForm) {
    TForm* main = nullptr;
    app_->CreateForm(&main);
    main->Caption = "Main";
    TForm* other = nullptr;
    app_->CreateForm(&other);
    other->Caption = "Other";
    EXPECT_EQ(app_->MainForm(), main);
    std::vector<TCloseAction> seen;
    // The action passed to OnClose is recorded; for a form that is not the main form it arrives as
    // caHide.
    other->OnClose = [&](TObject*, TCloseAction& a) { seen.push_back(a); };
    other->Show();
    Pump();
    ASSERT_TRUE(ut::ClickClose(other->Handle()));
    Pump();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], caHide);
    EXPECT_FALSE(IsWindowVisible(other->Handle()));
    EXPECT_FALSE(app_->Terminated());
    // caNone keeps it open
    other->OnClose = [](TObject*, TCloseAction& a) { a = caNone; };
    other->Show();
    other->Close();
    EXPECT_TRUE(IsWindowVisible(other->Handle()));
    main->Show();
    main->Close();
    main->Close();  // a second close while ending is harmless
    EXPECT_TRUE(app_->Terminated());
    // Removes any WM_QUIT left queued by the ending application, so that later message pumping in
    // the fixture is not cut short.
    MSG m;
    while (PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

// Tab and Shift+Tab follow the tab order, wrapping at both ends and skipping the label; Enter
// clicks the focused button or, from an edit, the default button, and Esc clicks the cancel
// button.
TEST_F(VclTest, TabMovesInTabOrderAndEnterEscClickTheFormsButtons) {
    TForm* f = MakeForm(app_, "Keys");
    auto* a = new TEdit(f);
    a->Parent = f;
    a->SetBounds(10, 10, 80, 21);
    auto* b = new TEdit(f);
    b->Parent = f;
    b->SetBounds(10, 40, 80, 21);
    auto* label = new TLabel(f);  // never focused
    label->Parent = f;
    label->Caption = "x";
    auto* ok = new TBitBtn(f);
    ok->Parent = f;
    ok->Caption = "OK";
    ok->SetBounds(10, 70, 75, 25);
    ok->Default = true;
    auto* cancel = new TBitBtn(f);
    cancel->Parent = f;
    cancel->Caption = "Cancel";
    cancel->SetBounds(100, 70, 75, 25);
    cancel->Cancel = true;
    b->TabOrder = 0;  // b first, then a
    auto* early = new TEdit(f);  // a tab order given before the parent is kept
    early->TabOrder = 1;
    early->Parent = f;
    early->SetBounds(100, 10, 80, 21);
    EXPECT_EQ(early->TabOrder(), 1);
    early->TabOrder = 99;  // past the end: last
    // The tab order holds five controls, b, a, ok, cancel and early, so the last index is 4.
    EXPECT_EQ(early->TabOrder(), 4);
    std::string clicks;
    ok->OnClick = [&](TObject*) { clicks += "ok "; };
    cancel->OnClick = [&](TObject*) { clicks += "cancel "; };
    f->Show();
    Pump();
    EXPECT_EQ(Focus(), b->Handle());
    struct Step {
        const char* key;
        HWND want;
    } steps[] = {{"Tab", a->Handle()},      {"Tab", ok->Handle()}, {"Tab", cancel->Handle()}, {"Tab", early->Handle()},
                 {"Tab", b->Handle()},      {"Shift+Tab", early->Handle()}, {"Shift+Tab", cancel->Handle()}};
    for (const Step& s : steps) {
        ut::PressKeyName(s.key);
        Pump();
        EXPECT_EQ(Focus(), s.want) << s.key;
    }
    // The focus is on Cancel, so Enter clicks it; Tab then reaches the edit early, where Enter
    // clicks the default OK, and Esc clicks Cancel: "cancel ok cancel ".
    ut::PressKeyName("Enter");  // on a focused button: that button
    Pump();
    ut::PressKeyName("Tab");
    Pump();
    ut::PressKeyName("Enter");  // in an edit: the default button
    Pump();
    ut::PressKeyName("Esc");
    Pump();
    EXPECT_EQ(clicks, "cancel ok cancel ");
    // a memo keeps Enter as a line break
    auto* memo = new TMemo(f);
    memo->Parent = f;
    memo->SetBounds(200, 10, 90, 60);
    memo->SetFocus();
    ut::TypeText("a");
    ut::PressKeyName("Enter");
    ut::TypeText("b");
    Pump();
    // Enter in a memo inserts a CR LF pair and clicks no button, so the click record is unchanged.
    EXPECT_EQ(memo->Text(), "a\r\nb");
    EXPECT_EQ(clicks, "cancel ok cancel ");
}

// Each case throws from a click handler; the box caption is the application's title, and the text
// gets a final stop only in the first case, while text ending in '.' or '-' and empty text are
// shown unchanged. The form must stay open afterwards.
TEST_F(VclTest, AnErrorEscapingAHandlerShowsTheErrorBoxAndTheProgramGoesOn) {
    TForm* f = MakeForm(app_, "Errors");
    auto* btn = new TSpeedButton(f);
    btn->Parent = f;
    btn->Name = "Fails";
    btn->Caption = "go";
    btn->SetBounds(10, 10, 60, 25);
    app_->Title = "diary";
    app_->HandleException(btn);  // no error under way: no box
    EXPECT_TRUE(ut::MessageBoxes().empty());
    struct Case {
        const char* thrown;
        const char* shown;
    } cases[] = {{"'2004-2-30' is not a valid date", "'2004-2-30' is not a valid date."},
                 {"Ends with a stop.", "Ends with a stop."},
                 {"Ends with a dash -", "Ends with a dash -"},
                 {"", ""}};
    for (const Case& c : cases) {
        ut::ClearMessageBoxes();
        int after = 0;
        btn->OnClick = [&](TObject*) {
            throw Exception(c.thrown);
            ++after;  // never reached: the handler stops at the failing step
        };
        f->Show();
        Pump();
        // The answer is given when the loop is idle, that is while the box is waiting for a reply.
        ut::WhenIdle([] { ut::Answer("OK"); });
        ASSERT_TRUE(ut::Click(btn->Handle()));
        Pump();
        ASSERT_EQ(ut::MessageBoxes().size(), 1u) << c.thrown;
        EXPECT_EQ(ut::MessageBoxes()[0].caption, "diary");
        EXPECT_EQ(ut::MessageBoxes()[0].text, c.shown);
        EXPECT_EQ(after, 0);
    }
    EXPECT_TRUE(IsWindowVisible(f->Handle()));
}

// A plain message box has the title as caption and no icon; an error dialog is captioned "Error"
// with the hand icon, and a confirmation "Confirm"; answering "&No" returns mrNo.
TEST_F(VclTest, BoxesHaveTheirCaptionsAndEnglishButtons) {
    app_->Title = "diary";
    ut::WhenIdle([] { ut::Answer("OK"); });
    ShowMessage(A936("保存成功!"));
    ut::WhenIdle([] { ut::Answer("OK"); });
    EXPECT_EQ(MessageDlg(A936("密码错误!"), mtError, TMsgDlgButtons() << mbOK, 0), mrOk);
    ut::WhenIdle([] { ut::Answer("&No"); });
    EXPECT_EQ(MessageDlg("Sure?", mtConfirmation, TMsgDlgButtons() << mbYes << mbNo, 0), mrNo);
    const auto& boxes = ut::MessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].caption, "diary");
    EXPECT_EQ(boxes[0].text, A936("保存成功!"));
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, 0u);
    EXPECT_EQ(boxes[1].caption, "Error");
    EXPECT_EQ(boxes[1].type & MB_ICONMASK, UINT(MB_ICONHAND));
    EXPECT_EQ(boxes[2].caption, "Confirm");
}

TEST_F(VclTest, FatalErrorWhileCreatingFormsShowsTheBoxAndExitsWithOne) {
    // The fixture's application is deleted before RunVclMain runs and replaced at the end, because
    // TearDown deletes app_.
    delete app_;
    app_ = nullptr;
    struct Failing : TForm {
        explicit Failing(TComponent* o) : TForm(o) { throw EDatabaseError("data-access objects cannot be created"); }
    };
    ut::ClearMessageBoxes();
    ut::WhenIdle([] { ut::Answer("OK"); });
    // The form's constructor throws while being created; the error is shown in an "Application
    // Error" box with a stop added, and the program exits with 1.
    int code = RunVclMain([]() -> int {
        Application->Initialize();
        Failing* f = nullptr;
        Application->CreateForm(&f);
        return Application->Run();
    });
    EXPECT_EQ(code, 1);
    ASSERT_EQ(ut::MessageBoxes().size(), 1u);
    EXPECT_EQ(ut::MessageBoxes()[0].caption, "Application Error");
    EXPECT_EQ(ut::MessageBoxes()[0].text, "data-access objects cannot be created.");
    app_ = new TApplication;
}

TEST_F(VclTest, TimerFiresOnTheVirtualClockAlsoWhileItsFormIsHidden) {
    TForm* f = MakeForm(app_, "Timer");
    // The timer's form is never shown, yet it must still tick.
    auto* t = new TTimer(f);
    int ticks = 0;
    t->Interval = 1000;
    t->OnTimer = [&](TObject*) { ++ticks; };
    Pump();
    EXPECT_EQ(ticks, 0);
    // One interval of 1000 ms on the virtual clock gives one tick.
    ut::AdvanceClock(1000);
    Pump();
    EXPECT_EQ(ticks, 1);
    ut::AdvanceClock(5000);  // missed ticks are not queued up
    Pump();
    EXPECT_EQ(ticks, 2);
    t->Enabled = false;
    ut::AdvanceClock(3000);
    Pump();
    EXPECT_EQ(ticks, 2);
}

// Time and date functions read the test clock; starting one second before midnight, one second
// later both the time and the date roll over. The locale cases then change the time format,
// separator and morning and afternoon markers and read midnight and 13:00.
TEST_F(VclTest, ClockAndFormatsFollowTheTestClockThroughMidnight) {
    vcl_testing::SetNow(EncodeDate(2004, 8, 5).Val() + EncodeTime(23, 59, 59, 0).Val());
    EXPECT_EQ(TimeToStr(Time()), "23:59:59");
    EXPECT_EQ(DateToStr(Date()), "2004-8-5");
    ut::AdvanceClock(1000);
    EXPECT_EQ(TimeToStr(Now()), "0:00:00");
    EXPECT_EQ(DateToStr(Date()), "2004-8-6");
    struct Case {
        const char* format;
        const char* want;
    } cases[] = {{"yyyy-mm-dd hh:nn:ss", "2004-08-06 00:00:00"}, {"h:mm:ss AM/PM", "12:00:00 AM"}, {"d/m/yy", "6-8-04"},
                 {"'at' H:mm", "at 0:00"}, {"tt", "0:00:00"}};
    for (const Case& c : cases) EXPECT_EQ(FormatDateTime(c.format, Now()), c.want) << c.format;
    // the locale record: 12-hour clocks with their markers, another time separator
    TFormatSettings keep = FormatSettings();
    struct Locale {
        const char* longTime;
        char sep;
        const char* am;
        const char* pm;
        const char* at0;
        const char* at13;
    } locales[] = {{"hh:mm:ss AM/PM", ':', "AM", "PM", "12:00:00 AM", "01:00:00 PM"},
                   {"ampm h:mm:ss", ':', A936("上午"), A936("下午"), A936("上午 12:00:00"), A936("下午 1:00:00")},
                   {"H:mm:ss", '.', "AM", "PM", "0.00.00", "13.00.00"}};
    for (const Locale& l : locales) {
        FormatSettings().LongTimeFormat = l.longTime;
        FormatSettings().TimeSeparator = l.sep;
        FormatSettings().TimeAMString = l.am;
        FormatSettings().TimePMString = l.pm;
        vcl_testing::SetNow(EncodeDate(2004, 8, 6).Val());
        EXPECT_EQ(TimeToStr(Now()), l.at0) << l.longTime;
        ut::AdvanceClock(13 * 3600 * 1000);
        EXPECT_EQ(TimeToStr(Now()), l.at13) << l.longTime;
    }
    // The settings are restored so later tests see the original formats.
    FormatSettings() = keep;
}

TEST_F(VclTest, ABoxDisablesEveryOtherFormWhileTimersKeepFiring) {
    TForm* a = MakeForm(app_, "FormA");
    TForm* b = MakeForm(app_, "FormB");
    b->Left = 500;
    auto* t = new TTimer(b);
    int ticks = 0;
    t->OnTimer = [&](TObject*) { ++ticks; };
    b->Show();
    a->Show();
    Pump();
    bool aDisabled = false, bDisabled = false;
    int ticksInBox = 0;
    // The two idle callbacks run in turn while the box waits: the first records whether both forms
    // are disabled and advances the clock, the second reads the tick count and then answers the
    // box.
    ut::WhenIdle([&] {
        aDisabled = !IsWindowEnabled(a->Handle());
        bDisabled = !IsWindowEnabled(b->Handle());
        ut::AdvanceClock(1000);
    });
    ut::WhenIdle([&] {
        ticksInBox = ticks;
        ut::Answer("OK");
    });
    ShowMessage("wait");
    EXPECT_TRUE(aDisabled);
    EXPECT_TRUE(bDisabled);
    EXPECT_EQ(ticksInBox, 1);
    // Once the box is answered, both forms are enabled again.
    EXPECT_TRUE(IsWindowEnabled(a->Handle()));
    EXPECT_TRUE(IsWindowEnabled(b->Handle()));
}

// OnCreate is assigned in the constructor and still runs, so it fires after the derived
// constructor has finished; OnDestroy runs while the edit still exists, so it can read "kept".
TEST_F(VclTest, OnCreateAndOnDestroyRunWhileTheWholeFormExists) {
    struct Made : TForm {
        explicit Made(TComponent* o) : TForm(o) {
            Edit = new TEdit(this);
            Edit->Parent = this;
            Edit->Text = "kept";
            OnCreate = [this](TObject*) { log += "create "; };
            OnDestroy = [this](TObject*) { log += "destroy:" + Edit->Text().str(); };
        }
        TEdit* Edit;
        // The log is a function-local static, so it outlives the form and can be read after the
        // form is destroyed.
        std::string& log = Made::Log();
        static std::string& Log() {
            static std::string s;
            return s;
        }
    };
    Made::Log().clear();
    Made* f = nullptr;
    app_->CreateForm(&f);
    EXPECT_EQ(Made::Log(), "create ");
    // The form is owned by the application, so deleting the application destroys it and runs
    // OnDestroy.
    delete app_;
    app_ = new TApplication;
    EXPECT_EQ(Made::Log(), "create destroy:kept");
}

// Switching the brush to bsClear while the background is being erased leaves the red form colour
// unpainted.
TEST_F(VclTest, AClearBrushLetsTheBackgroundErasePaintNothing) {
    struct Skips : TForm {
        explicit Skips(TComponent* o) : TForm(o) {}
        void WndProc(TMessage& m) override {
            if (m.Msg == WM_ERASEBKGND) {
                Brush->Style = bsClear;  // then the default handling, which paints nothing
            }
            TForm::WndProc(m);
        }
    };
    auto* plain = MakeForm(app_, "Plain", 50, 50);
    auto* skips = new Skips(app_);
    skips->Caption = "Skips";
    skips->SetBounds(300, 100, 60, 60);
    for (TForm* f : {plain, static_cast<TForm*>(skips)}) {
        f->Color = clRed;
        f->Show();
    }
    Pump();
    gdi::Surface p = ut::WindowImage(plain->Handle()), s = ut::WindowImage(skips->Handle());
    // The centre of the whole window image falls in the client area.
    EXPECT_EQ(p.pixels[size_t(p.height / 2) * size_t(p.width) + size_t(p.width / 2)], 0xFF0000u);
    EXPECT_NE(s.pixels[size_t(s.height / 2) * size_t(s.width) + size_t(s.width / 2)], 0xFF0000u);
}

// An exception from the main form's OnShow while Run starts is shown in a box with a stop added,
// and the loop keeps running until the second idle callback closes the form; Run then returns 0.
TEST_F(VclTest, AnErrorInTheMainFormsOnShowIsShownAndTheLoopGoesOn) {
    TForm* main = nullptr;
    app_->CreateForm(&main);
    main->Caption = "Main";
    app_->Title = "diary";
    main->OnShow = [](TObject*) { throw EDatabaseError("Cannot open the database file"); };
    ut::WhenIdle([] { ut::Answer("OK"); });
    ut::WhenIdle([main] { main->Close(); });
    EXPECT_EQ(app_->Run(), 0);
    ASSERT_EQ(ut::MessageBoxes().size(), 1u);
    EXPECT_EQ(ut::MessageBoxes()[0].caption, "diary");
    EXPECT_EQ(ut::MessageBoxes()[0].text, "Cannot open the database file.");
    EXPECT_TRUE(IsWindowVisible(main->Handle()));  // the window opened all the same
}

TEST_F(VclTest, FormsShowTheProgramsIcon) {
    TForm* f = MakeForm(app_, "Icon");
    HICON big = app_->Icon(false), small = app_->Icon(true);
    ASSERT_NE(big, nullptr);  // the test program carries a MAINICON
    ASSERT_NE(small, nullptr);
    // The form carries the application's large and small icons.
    EXPECT_EQ((HICON)SendMessageA(f->Handle(), WM_GETICON, ICON_BIG, 0), big);
    EXPECT_EQ((HICON)SendMessageA(f->Handle(), WM_GETICON, ICON_SMALL, 0), small);
    ICONINFO ii{};
    ASSERT_TRUE(GetIconInfo(small, &ii));
    BITMAP bm{};
    GetObjectA(ii.hbmColor, sizeof bm, &bm);
    // The small icon's colour bitmap is 16 pixels wide.
    EXPECT_EQ(bm.bmWidth, 16);
}
