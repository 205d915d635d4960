// The controls driven as a person would: typing, clicks, keys; what they draw; data-aware memo and
// actions over a small data set.
#include "controls.h"
#include "fixture.h"
#include "gdi_surface.h"
#include "picture_files.h"

namespace {
// Reads one pixel of a window, given in client coordinates of that window. The captured image
// covers the whole window including its frame, so the offset of the client origin from the
// window's corner is added first. For example, with the client origin 3 px right and 26 px below
// the corner, client (10,10) reads image pixel (13,36). Pixels are stored row by row, and the
// tests compare them as 0xRRGGBB.
uint32_t PixelAt(HWND top, int x, int y) {
    gdi::Surface s = ut::WindowImage(top);
    RECT wr;
    GetWindowRect(top, &wr);
    POINT o{0, 0};
    ClientToScreen(top, &o);
    int sx = o.x - wr.left + x, sy = o.y - wr.top + y;
    return s.pixels[size_t(sy) * size_t(s.width) + size_t(sx)];
}

// A result held in memory: rows of (ID, Content); posts and deletes are recorded.
class MemoryDataSet : public TDataSet {
public:
    // Gives the data-aware tests a data set with no database behind it: rows come from the stored
    // strings, and the counters show how often a post or a delete reached it.
    explicit MemoryDataSet(TComponent* o) : TDataSet(o) {}
    // Closes while the object is still a MemoryDataSet and stored still exists; calls made later
    // from the base destructor would no longer reach this class's overrides.
    ~MemoryDataSet() override { Close(); }
    // Row contents; a row's ID is its index in this vector.
    std::vector<std::string> stored;
    int posts = 0, deletes = 0;

protected:
    // Each open rebuilds the rows from stored, numbering them by position: {"first","second"}
    // opens as (0,"first") and (1,"second").
    void InternalOpen(std::vector<FieldDef>& defs, std::vector<TRecordBuffer>& rows) override {
        defs = {FieldDef{"ID", ftInteger, true}, FieldDef{"Content", ftString, false}};
        for (size_t i = 0; i < stored.size(); ++i) rows.push_back(TRecordBuffer{Variant(int(i)), Variant(AnsiString(stored[i]))});
    }
    // A non-null original means an existing row was edited, so its text is written back at the
    // index held in its ID. Otherwise the row is new: it takes the next ID, stored.size(), which
    // is 2 when two rows exist, and is appended.
    void InternalPost(TRecordBuffer& row, const std::vector<bool>&, const TRecordBuffer* original) override {
        ++posts;
        if (original) stored[size_t(row[0].AsInteger())] = row[1].AsString().str();
        else {
            row[0] = Variant(int(stored.size()));
            stored.push_back(row[1].AsString().str());
        }
    }
    // Only counted: stored is left as it was, so the row returns on the next open.
    void InternalDelete(const TRecordBuffer&) override { ++deletes; }
};
}  // namespace

TEST_F(VclTest, EditsTakeTypingShowPasswordStarsAndControlsAreFoundByName) {
    TForm* f = MakeForm(app_, "Edits");
    auto* name = new TEdit(f);
    name->Name = "Edit1";
    name->Parent = f;
    name->Text = "Diary";
    auto* pw = new TEdit(f);
    pw->Name = "Edit2";
    pw->Parent = f;
    pw->Top = 30;
    pw->PasswordChar = '*';
    f->Show();
    Pump();
    EXPECT_EQ(ut::FindByName(f->Handle(), "Edit2"), pw->Handle());
    EXPECT_EQ(ut::FindByName(f->Handle(), "Edit1"), name->Handle());
    EXPECT_EQ(name->Text(), "Diary");
    pw->SetFocus();
    // Typing goes to the focused password edit; Backspace removes the last character, leaving
    // "secre".
    ut::TypeText("secret");
    ut::PressKeyName("Backspace");
    Pump();
    EXPECT_EQ(pw->Text(), "secre");
    pw->SelectAll();
    pw->CopyToClipboard();  // refused for a password
    std::string clip;
    // The clipboard is filled first so that a refused copy can be observed: it must still read
    // "before" afterwards.
    controls::SetClipboardText("before");
    pw->CopyToClipboard();
    ASSERT_TRUE(controls::GetClipboardText(clip));
    EXPECT_EQ(clip, "before");
    // setting the text from code clears the undo step
    name->SetFocus();
    ut::TypeText("X");
    Pump();
    EXPECT_TRUE(name->CanUndo());
    name->Text = "Other";
    EXPECT_FALSE(name->CanUndo());
    EXPECT_EQ(name->SelLength(), 0);
}

// The flat speed button has no caption and exactly covers the yellow shape, so the shape must show
// through it. Clicking it must leave the focus on the edit, and once it is disabled a click must
// not reach OnClick.
TEST_F(VclTest, FlatSpeedButtonShowsTheShapeBehindAsItsFaceAndNeverTakesTheFocus) {
    TForm* f = MakeForm(app_, "Faces");
    auto* edit = new TEdit(f);
    edit->Parent = f;
    edit->SetBounds(10, 100, 80, 21);
    auto* shape = new TShape(f);
    shape->Parent = f;
    shape->SetBounds(184, 40, 50, 20);
    shape->Brush->Color = clYellow;
    auto* btn = new TSpeedButton(f);
    btn->Parent = f;
    btn->Flat = true;
    btn->SetBounds(184, 40, 50, 20);
    btn->Caption = "";
    int clicks = 0;
    btn->OnClick = [&](TObject*) { ++clicks; };
    f->Show();
    Pump();
    edit->SetFocus();
    Pump();
    // Inside both the shape and the button: the shape's fill shows through the flat face.
    EXPECT_EQ(PixelAt(f->Handle(), 190, 45), 0xFFFF00u);  // yellow face
    EXPECT_EQ(PixelAt(f->Handle(), 184, 40), 0x000000u);  // the shape's black outline
    ASSERT_TRUE(ut::Click(btn->Handle()));
    Pump();
    EXPECT_EQ(clicks, 1);
    // The click went to the button, yet the edit keeps the focus.
    EXPECT_EQ(Focus(), edit->Handle());
    btn->Enabled = false;
    ut::Click(btn->Handle());
    Pump();
    EXPECT_EQ(clicks, 1);
}

// Checks colours read back from the form's image: the form's own colour, a panel that takes its
// parent's colour, its bevel, an opaque label, an ellipse and red label text.
TEST_F(VclTest, LabelsPanelsAndShapesDraw) {
    TForm* f = MakeForm(app_, "Draw");
    f->Color = TColor(51813);  // 101,202,0
    auto* panel = new TPanel(f);
    panel->Parent = f;
    panel->SetBounds(10, 10, 84, 60);
    panel->BevelInner = bvRaised;
    panel->BevelOuter = bvLowered;
    panel->ParentColor = true;
    auto* label = new TLabel(f);
    label->Parent = panel;
    label->Left = 16;
    label->Top = 3;
    label->Font->Color = clRed;
    label->Caption = "WWW";
    auto* opaque = new TLabel(f);
    opaque->Parent = f;
    opaque->SetBounds(120, 10, 10, 10);
    opaque->Transparent = false;
    opaque->Color = clWindow;
    opaque->Caption = " ";
    auto* ell = new TShape(f);
    ell->Parent = f;
    ell->Shape = stEllipse;
    ell->SetBounds(200, 10, 60, 25);
    ell->Brush->Color = clYellow;
    f->Show();
    Pump();
    EXPECT_GT(label->Width(), 10);  // sized to its text
    // A point outside every control shows the form's colour.
    EXPECT_EQ(PixelAt(f->Handle(), 5, 5), 0x65CA00u);
    EXPECT_EQ(PixelAt(f->Handle(), 10 + 40, 10 + 50), 0x65CA00u);  // inside the panel: its colour
    EXPECT_EQ(PixelAt(f->Handle(), 10, 10), 0x808080u);            // lowered outer bevel: shadow at top-left
    EXPECT_EQ(PixelAt(f->Handle(), 122, 12), 0xFFFFFFu);           // the opaque label's background
    EXPECT_EQ(PixelAt(f->Handle(), 230, 22), 0xFFFF00u);           // ellipse centre filled
    // This point lies inside the ellipse's bounding box but outside the ellipse, so the form's
    // colour shows there.
    EXPECT_EQ(PixelAt(f->Handle(), 201, 11), 0x65CA00u);           // corner outside the ellipse
    // The label lies at (16,3) inside a panel at (10,10), so its pixels are scanned at form
    // coordinates offset by the panel's position; any red pixel shows the text was drawn in its
    // font colour.
    bool red = false;
    for (int x = 16; x < 16 + label->Width(); ++x)
        for (int y = 3; y < 3 + label->Height(); ++y)
            if (PixelAt(f->Handle(), 10 + x, 10 + y) == 0xFF0000u) red = true;
    EXPECT_TRUE(red);
}

TEST_F(VclTest, ImagesDrawBmpAndJpegPicturesCentredStretchedAndTransparent) {
    TForm* f = MakeForm(app_, "Images", 300, 200);
    f->Color = clWhite;
    // a 4 x 4 bitmap: red with a green key colour in the bottom-left corner
    auto bmp = testpics::BmpFile(4, 4, 24, false, [](int x, int y) { return (x == 0 && y == 3) || (x == 3 && y == 0) ? 0x00FF00u : 0xFF0000u; });
    // The left half is blue and the right half yellow, so sampling either half shows whether
    // stretching kept the picture's proportions across the control.
    auto jpg = testpics::JpegFile(64, 32, [](int x, int) { return x < 32 ? 0x0000FFu : 0xFFFF00u; });
    auto* centred = new TImage(f);
    centred->Parent = f;
    centred->SetBounds(0, 0, 20, 20);
    centred->Center = true;
    centred->Transparent = true;
    // Centred in 20 x 20, the 4 x 4 bitmap starts at (20-4)/2 = 8 and covers pixels 8 to 11 on
    // each axis.
    centred->Picture->LoadFromBytes(bmp.data(), bmp.size());
    auto* stretched = new TImage(f);
    stretched->Parent = f;
    stretched->SetBounds(100, 0, 128, 64);
    stretched->Stretch = true;
    stretched->Picture->LoadFromBytes(jpg.data(), jpg.size());
    auto* sized = new TImage(f);
    sized->Parent = f;
    sized->SetBounds(0, 100, 5, 5);
    sized->AutoSize = true;
    sized->Picture->LoadFromBytes(jpg.data(), jpg.size());
    f->Show();
    Pump();
    EXPECT_EQ(centred->Picture->Width(), 4);
    // Form pixel (9,9) is picture pixel (1,1), which is red.
    EXPECT_EQ(PixelAt(f->Handle(), 9, 9), 0xFF0000u);
    // Form pixel (11,8) is picture pixel (3,0), which holds the green key colour, so the white
    // form shows through.
    EXPECT_EQ(PixelAt(f->Handle(), 11, 8), 0xFFFFFFu);  // the key colour leaves the background
    // The picture is stretched from 64 x 32 to 128 x 64 at x = 100: form x 110 is picture x 5
    // (blue) and form x 220 is picture x 60 (yellow).
    uint32_t left = PixelAt(f->Handle(), 110, 32), right = PixelAt(f->Handle(), 220, 32);
    // JPEG is lossy, so the colours are checked with margins rather than compared exactly.
    EXPECT_LT(left & 0xFF00u, 0x2000u);  // blue half
    EXPECT_GT(left & 0xFFu, 0xE0u);
    EXPECT_GT(right & 0xFF00u, 0xE000u);  // yellow half, stretched to the control's width
    // AutoSize makes the 5 x 5 control take the picture's own 64 x 32.
    EXPECT_EQ(sized->Width(), 64);
    EXPECT_EQ(sized->Height(), 32);
    TJPEGImage bad;
    // Bitmap bytes handed to the JPEG loader are rejected with EInvalidGraphic.
    EXPECT_THROW(bad.LoadFromBytes(bmp.data(), bmp.size()), EInvalidGraphic);
}

TEST_F(VclTest, ComboBoxTakesTypingAndChoicesAndLeavesTheControlsBelowItVisible) {
    TForm* f = MakeForm(app_, "Combos");
    auto* group = new TGroupBox(f);
    group->Parent = f;
    group->SetBounds(8, 10, 73, 207);
    group->Caption = "Tessivar";
    group->Color = TColor(51813);
    auto* year = new TComboBox(f);
    year->Parent = group;
    year->SetBounds(4, 48, 66, 20);
    year->Color = TColor(8454143);
    // Adds the years 2010 down to 2000, eleven items, so index 2 is "2008".
    for (int y = 2010; y >= 2000; --y) year->Items->Add(IntToStr(y));
    auto* below = new TLabel(f);
    below->Parent = group;
    below->Left = 8;
    below->Top = 72;
    below->Font->Color = clRed;
    below->Caption = "WWWW";
    f->Show();
    Pump();
    // A snapshot of the form is saved only when VCL_SNAPSHOTS names a directory.
    if (const char* dir = getenv("VCL_SNAPSHOTS")) ut::SaveWindowPng(f->Handle(), std::string(dir) + "/combos.png");
    RECT r;
    GetWindowRect(year->Handle(), &r);
    EXPECT_LE(r.bottom - r.top, 24);  // one field high; the list drops only when asked
    bool red = false;
    // The label sits at (8,72) inside a group box at (8,10), so it is scanned from form point
    // (16,82); finding red text shows the combo box's closed height does not cover it.
    for (int x = 0; x < below->Width(); ++x)
        for (int y = 0; y < below->Height(); ++y)
            if (PixelAt(f->Handle(), 8 + 8 + x, 10 + 72 + y) == 0xFF0000u) red = true;
    EXPECT_TRUE(red);
    year->SetFocus();
    ut::TypeText("2004");
    Pump();
    EXPECT_EQ(year->Text(), "2004");
    // An empty text is accepted even though no item is empty.
    year->Text = "";
    EXPECT_EQ(year->Text(), "");
    year->ItemIndex = 2;
    EXPECT_EQ(year->Text(), "2008");
    EXPECT_EQ(year->Items->Count(), 11);
    // the dropped list shows more than four of the items
    ut::PressKeyName("F4");
    Pump();
    HWND list = nullptr;
    for (HWND t : ut::TopLevelWindows())
        if (ut::ClassName(t) == "ComboLBox") list = t;
    ASSERT_NE(list, nullptr);
    RECT lr;
    GetWindowRect(list, &lr);
    EXPECT_GT(lr.bottom - lr.top, 5 * 13);
    // Esc closes the list so that it is not left open at teardown.
    ut::PressKeyName("Esc");
    Pump();
}

TEST_F(VclTest, PageControlSwitchesPagesByTabClickAndKeys) {
    TForm* f = MakeForm(app_, "Pages", 540, 290);
    auto* pc = new TPageControl(f);
    pc->Parent = f;
    pc->SetBounds(8, 0, 537, 289);
    const char* captions[] = {"One", "Two", "Three"};
    TTabSheet* sheets[3];
    TEdit* edits[3];
    for (int i = 0; i < 3; ++i) {
        sheets[i] = new TTabSheet(f);
        sheets[i]->PageControl = pc;
        sheets[i]->Caption = captions[i];
        edits[i] = new TEdit(f);
        edits[i]->Parent = sheets[i];
        edits[i]->SetBounds(10, 10, 80, 21);
    }
    int changes = 0;
    pc->OnChange = [&](TObject*) { ++changes; };
    f->Show();
    Pump();
    EXPECT_EQ(pc->ActivePage(), sheets[0]);
    EXPECT_TRUE(IsWindowVisible(edits[0]->Handle()));
    EXPECT_FALSE(IsWindowVisible(edits[1]->Handle()));
    // The tab is found by its caption, then clicked like any window.
    HWND tab = ut::FindByName(f->Handle(), "Three");
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(ut::Click(tab));
    Pump();
    EXPECT_EQ(pc->ActivePage(), sheets[2]);
    // A tab click moves the focus to the page control itself.
    EXPECT_EQ(Focus(), pc->Handle());
    EXPECT_FALSE(IsWindowVisible(edits[0]->Handle()));
    EXPECT_TRUE(IsWindowVisible(edits[2]->Handle()));
    // With the page control focused, Left moves from page index 2 to 1.
    ut::PressKeyName("Left");
    Pump();
    EXPECT_EQ(pc->ActivePageIndex(), 1);
    ut::PressKeyName("Tab");  // into the shown page only
    Pump();
    EXPECT_EQ(Focus(), edits[1]->Handle());
    // Ctrl+Tab moves to the next page even while the focus is in an edit on the page.
    ut::PressKeyName("Ctrl+Tab");
    Pump();
    EXPECT_EQ(pc->ActivePageIndex(), 2);
    // Three changes: the click, Left and Ctrl+Tab; the first page shown at start does not count.
    EXPECT_EQ(changes, 3);
    f->Hide();
    f->Show();
    Pump();
    EXPECT_EQ(pc->ActivePageIndex(), 2);  // the chosen page survives hide and show
}

// Standard edit actions must find their target in the focused edit control, be enabled only when
// that control allows the operation, and run through their shortcuts and a tool button. A shortcut
// whose action is disabled must reach the control as an ordinary key.
TEST_F(VclTest, EditActionsFollowTheFocusedEditAndTheirShortcuts) {
    TForm* f = MakeForm(app_, "EditActions");
    auto* list = new TActionList(f);
    auto* cut = new TEditCut(f);
    cut->ActionList = list;
    auto* copy = new TEditCopy(f);
    copy->ActionList = list;
    auto* paste = new TEditPaste(f);
    paste->ActionList = list;
    auto* all = new TEditSelectAll(f);
    all->ActionList = list;
    auto* undo = new TEditUndo(f);
    undo->ActionList = list;
    auto* del = new TEditDelete(f);
    del->ActionList = list;
    auto* bold = new TRichEditBold(f);
    bold->ActionList = list;
    auto* bar = new TToolBar(f);
    bar->Parent = f;
    auto* images = new TImageList(f);
    TBitmap glyph;
    glyph.SetSize(16, 16);
    glyph.Canvas()->Brush->Color = clBlack;
    glyph.Canvas()->FillRect(Rect(0, 0, 16, 16));
    // One black 16 x 16 image; the greyed check at the end relies on this being all black.
    images->AddMasked(&glyph, clFuchsia);
    bar->Images = images;
    auto* cutButton = new TToolButton(f);
    cutButton->Parent = bar;
    cutButton->Action = cut;
    cut->ImageIndex = 0;
    auto* memo = new TMemo(f);
    memo->Parent = f;
    memo->SetBounds(8, 40, 200, 100);
    auto* other = new TButton(f);
    other->Parent = f;
    other->SetBounds(220, 40, 60, 25);
    f->Show();
    other->SetFocus();
    Pump();
    // no edit focused: no target, all disabled
    for (TCustomAction* a : std::initializer_list<TCustomAction*>{cut, copy, all, undo, del, bold}) EXPECT_FALSE(a->Enabled()) << a->Name.c_str();
    EXPECT_FALSE(cutButton->Enabled());
    memo->SetFocus();
    ut::TypeText("hello world");
    Pump();
    // With text but no selection, select all and undo are possible, cut is not, and bold stays off
    // because the target is a plain memo.
    EXPECT_TRUE(all->Enabled());
    EXPECT_TRUE(undo->Enabled());
    EXPECT_FALSE(cut->Enabled());
    EXPECT_FALSE(bold->Enabled());
    ut::PressKeyName("Ctrl+A");
    Pump();
    EXPECT_TRUE(cut->Enabled());
    EXPECT_TRUE(cutButton->Enabled());
    ut::PressKeyName("Ctrl+C");
    Pump();
    std::string clip;
    ASSERT_TRUE(controls::GetClipboardText(clip));
    EXPECT_EQ(clip, "hello world");
    // The copy left text on the clipboard, so paste becomes possible.
    EXPECT_TRUE(paste->Enabled());
    ut::PressKeyName("Ctrl+X");
    Pump();
    EXPECT_EQ(memo->Text(), "");
    // Two pastes after the cut put the text back twice.
    ut::PressKeyName("Ctrl+V");
    ut::PressKeyName("Ctrl+V");
    Pump();
    EXPECT_EQ(memo->Text(), "hello worldhello world");
    ut::PressKeyName("Ctrl+B");  // disabled: the key goes through to the memo as an ordinary key
    Pump();
    EXPECT_EQ(memo->Text(), "hello worldhello world");
    ut::PressKeyName("Home");
    ut::PressKeyName("Delete");  // nothing selected: an ordinary Delete
    Pump();
    EXPECT_EQ(memo->Text(), "ello worldhello world");
    // a click on an enabled tool button runs its action on the focused memo
    ut::PressKeyName("Ctrl+A");
    Pump();
    // A click on the tool button cuts the whole selected text, and the memo keeps the focus.
    ASSERT_TRUE(ut::Click(cutButton->Handle()));
    Pump();
    EXPECT_EQ(memo->Text(), "");
    EXPECT_EQ(Focus(), memo->Handle());
    ut::PressKeyName("Ctrl+V");
    Pump();
    // the tool button draws the image greyed when its action is disabled
    memo->SelStart = 0;
    memo->SelLength = 0;
    Pump();
    EXPECT_FALSE(cutButton->Enabled());
    EXPECT_NE(PixelAt(f->Handle(), cutButton->Left() + 11, cutButton->Top() + 11), 0x000000u);
}

// A data-aware memo shows the current record's Content field, puts the data set into edit mode
// when typed into, and posts or cancels through buttons linked to data-set actions. The action
// states follow the data set's state and position.
TEST_F(VclTest, DataAwareMemoEditsPostsAndCancelsAndDataSetActionsFollow) {
    TForm* f = MakeForm(app_, "Browse", 400, 250);
    auto* data = new MemoryDataSet(f);
    data->stored = {"first", "second"};
    auto* src = new TDataSource(f);
    src->DataSet = data;
    auto* list = new TActionList(f);
    auto* first = new TDataSetFirst(f);
    first->ActionList = list;
    auto* next = new TDataSetNext(f);
    next->ActionList = list;
    auto* post = new TDataSetPost(f);
    post->ActionList = list;
    auto* cancel = new TDataSetCancel(f);
    cancel->ActionList = list;
    auto* del = new TDataSetDelete(f);
    del->ActionList = list;
    auto* memo = new TDBMemo(f);
    memo->Parent = f;
    memo->SetBounds(8, 8, 200, 100);
    memo->DataSource = src;
    memo->DataField = "Content";
    auto* nextBtn = new TBitBtn(f);
    nextBtn->Parent = f;
    nextBtn->Caption = A936("下一条");
    nextBtn->SetBounds(220, 8, 75, 25);
    nextBtn->Action = next;
    auto* postBtn = new TSpeedButton(f);
    postBtn->Parent = f;
    postBtn->SetBounds(220, 40, 60, 25);
    postBtn->Action = post;
    f->Show();
    Pump();
    // closed: no typing, every action disabled
    memo->SetFocus();
    ut::TypeText("x");
    Pump();
    EXPECT_EQ(memo->Text(), "");
    EXPECT_FALSE(next->Enabled());
    // Opening moves to the first record, whose text the memo shows; First is then disabled because
    // the data set is already at the first record.
    data->Open();
    Pump();
    EXPECT_EQ(memo->Text(), "first");
    EXPECT_FALSE(first->Enabled());
    EXPECT_TRUE(next->Enabled());
    EXPECT_FALSE(post->Enabled());
    EXPECT_EQ(nextBtn->Caption(), A936("下一条"));  // the button keeps its own caption
    // The button runs the Next action and the memo follows to the second record.
    ASSERT_TRUE(ut::Click(nextBtn->Handle()));
    Pump();
    EXPECT_EQ(memo->Text(), "second");
    EXPECT_TRUE(first->Enabled());
    memo->SetFocus();
    ut::PressKeyName("End");
    // Typing at the end of the text starts an edit of the current record.
    ut::TypeText("!");
    Pump();
    EXPECT_EQ(data->State(), dsEdit);
    EXPECT_TRUE(post->Enabled());
    EXPECT_TRUE(postBtn->Enabled());
    // The post goes through InternalPost with the original row, so it overwrites stored[1] rather
    // than appending.
    ASSERT_TRUE(ut::Click(postBtn->Handle()));
    Pump();
    EXPECT_EQ(data->stored[1], "second!");
    EXPECT_EQ(data->State(), dsBrowse);
    // an edit cancelled shows the stored text again
    memo->SetFocus();
    ut::TypeText("??");
    Pump();
    EXPECT_TRUE(cancel->Enabled());
    cancel->Execute();
    Pump();
    EXPECT_EQ(memo->Text(), "second!");
    EXPECT_TRUE(del->Enabled());
    // Once closed, the memo is empty and no record can be deleted.
    data->Close();
    Pump();
    EXPECT_EQ(memo->Text(), "");
    EXPECT_FALSE(del->Enabled());
}

TEST_F(VclTest, HoveringAButtonWithShowHintShowsItsHint) {
    TForm* f = MakeForm(app_, "Hints");
    auto* b = new TSpeedButton(f);
    b->Parent = f;
    b->SetBounds(3, 0, 108, 60);
    b->Hint = "New entry";
    b->ShowHint = true;
    auto* plain = new TSpeedButton(f);
    plain->Parent = f;
    plain->SetBounds(3, 100, 108, 60);
    plain->Hint = "never shown";
    f->Show();
    Pump();
    RECT r;
    GetWindowRect(b->Handle(), &r);
    ut::MoveMouse(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    Pump();
    // The hint is not shown on arrival; it needs the delay that is run on the virtual clock below.
    EXPECT_EQ(app_->HintWindow(), nullptr);
    ut::AdvanceClock(600);
    Pump();
    ASSERT_NE(app_->HintWindow(), nullptr);
    EXPECT_EQ(app_->HintText(), "New entry");
    // This button has a hint but ShowHint is not set, so the hint is taken down and none is shown
    // for it.
    GetWindowRect(plain->Handle(), &r);
    ut::MoveMouse(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    ut::AdvanceClock(600);
    Pump();
    EXPECT_EQ(app_->HintWindow(), nullptr);
}

TEST_F(VclTest, EnterInADroppedComboChoosesInsteadOfClickingTheDefaultButton) {
    TForm* f = MakeForm(app_, "Drop");
    auto* month = new TComboBox(f);
    month->Parent = f;
    month->SetBounds(4, 88, 66, 20);
    for (int m = 1; m <= 12; ++m) month->Items->Add(IntToStr(m));
    auto* ok = new TButton(f);
    ok->Parent = f;
    ok->SetBounds(100, 88, 75, 25);
    ok->Default = true;
    int clicks = 0;
    ok->OnClick = [&](TObject*) { ++clicks; };
    f->Show();
    Pump();
    month->SetFocus();
    // F4 drops the list; starting from no choice, two Downs reach the second item, "2", and Enter
    // closes the list with that choice.
    ut::PressKeyName("F4");
    ut::PressKeyName("Down");
    ut::PressKeyName("Down");
    ut::PressKeyName("Enter");
    Pump();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(month->Text(), "2");
    ut::PressKeyName("Enter");  // closed again: the default button
    Pump();
    EXPECT_EQ(clicks, 1);
}

// Each case below puts the data set into one state, and the row string lists which of the ten
// actions must then be enabled, in the order of the names array. With the focus on a button, the
// actions take the visible data-aware memo as their target.
TEST_F(VclTest, DataSetActionsAreEnabledByTheStateOfTheShownMemosDataSet) {
    TForm* f = MakeForm(app_, "States", 400, 250);
    auto* data = new MemoryDataSet(f);
    auto* src = new TDataSource(f);
    src->DataSet = data;
    auto* list = new TActionList(f);
    TDataSetAction* acts[] = {new TDataSetFirst(f), new TDataSetPrior(f), new TDataSetNext(f),   new TDataSetLast(f),
                              new TDataSetInsert(f), new TDataSetDelete(f), new TDataSetEdit(f), new TDataSetPost(f),
                              new TDataSetCancel(f), new TDataSetRefresh(f)};
    for (TDataSetAction* a : acts) a->ActionList = list;
    auto* memo = new TDBMemo(f);
    memo->Parent = f;
    memo->SetBounds(8, 8, 200, 100);
    memo->DataSource = src;
    memo->DataField = "Content";
    auto* elsewhere = new TButton(f);  // the focus is not on the memo: the shown memo is the target
    elsewhere->Parent = f;
    elsewhere->SetBounds(220, 8, 75, 25);
    f->Show();
    elsewhere->SetFocus();
    struct Case {
        const char* state;
        std::function<void()> make;
        const char* enabled;  // First Prior Next Last Insert Delete Edit Post Cancel Refresh
    } cases[] = {
        {"closed", [&] { data->Close(); }, "----------"},
        {"empty", [&] { data->Close(); data->stored.clear(); data->Open(); }, "----x-x--x"},
        {"first of three", [&] { data->Close(); data->stored = {"a", "b", "c"}; data->Open(); }, "--xxxxx--x"},
        {"middle", [&] { data->First(); data->Next(); }, "xxxxxxx--x"},
        {"last", [&] { data->Last(); }, "xx--xxx--x"},
        {"editing the last", [&] { data->Edit(); }, "xx--xx-xxx"},
    };
    const char* names[] = {"First", "Prior", "Next", "Last", "Insert", "Delete", "Edit", "Post", "Cancel", "Refresh"};
    for (const Case& c : cases) {
        c.make();
        Pump();
        for (int i = 0; i < 10; ++i) EXPECT_EQ(acts[i]->Enabled(), c.enabled[i] == 'x') << c.state << ": " << names[i];
    }
    // with the memo's page hidden there is no target: all disabled
    data->Cancel();
    memo->Visible = false;
    Pump();
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(acts[i]->Enabled()) << "hidden memo: " << names[i];
}

// Deleting a control while its hint is up must remove the hint at once, and moving the mouse
// afterwards must not bring one back.
TEST_F(VclTest, AControlThatGoesWhileHoveredTakesItsHintAlong) {
    TForm* f = MakeForm(app_, "Gone");
    auto* b = new TSpeedButton(f);
    b->Parent = f;
    b->SetBounds(3, 0, 108, 60);
    b->Hint = "tip";
    b->ShowHint = true;
    f->Show();
    Pump();
    RECT r;
    GetWindowRect(b->Handle(), &r);
    ut::MoveMouse(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    Pump();
    ut::AdvanceClock(600);
    Pump();
    ASSERT_NE(app_->HintWindow(), nullptr);
    delete b;
    EXPECT_EQ(app_->HintWindow(), nullptr);
    ut::MoveMouse(POINT{r.left + 150, r.top + 100});  // leaving what is no longer there
    ut::AdvanceClock(600);
    Pump();
    EXPECT_EQ(app_->HintWindow(), nullptr);
}

TEST_F(VclTest, AMemoTakesTextBeyondTheEditControlsDefaultLimit) {
    TForm* f = MakeForm(app_, "Long");
    auto* memo = new TMemo(f);
    memo->Parent = f;
    memo->SetBounds(8, 8, 200, 100);
    auto* edit = new TEdit(f);
    edit->Parent = f;
    edit->SetBounds(8, 120, 100, 21);
    edit->MaxLength = 5;
    f->Show();
    Pump();
    // 40000 characters pasted plus one typed must give 40001 in the memo.
    std::string big(40000, 'a');
    controls::SetClipboardText(big);
    memo->SetFocus();
    ut::PressKeyName("Ctrl+V");
    ut::TypeText("z");
    Pump();
    EXPECT_EQ(memo->Text().Length(), 40001);
    edit->SetFocus();
    // MaxLength 5 cuts seven typed characters to the first five.
    ut::TypeText("1234567");
    Pump();
    EXPECT_EQ(edit->Text(), "12345");
    EXPECT_EQ(app_->Title, "test_vcl");  // the program file's name
}

// Separators are 8 wide and buttons 23, all 22 high, placed left to right with no gap: lefts 0, 8,
// 8+23 = 31, 31+23 = 54 and 54+8 = 62.
TEST_F(VclTest, ToolBarLaysItsButtonsOutInOrderOfAdding) {
    TForm* f = MakeForm(app_, "Bar", 378, 100);
    auto* bar = new TToolBar(f);
    bar->Parent = f;
    auto add = [&](TToolButtonStyle style) {
        auto* b = new TToolButton(f);
        b->Parent = bar;
        b->Style = style;
        return b;
    };
    TToolButton* sep = add(tbsSeparator);
    TToolButton* cut = add(tbsButton);
    TToolButton* copy = add(tbsButton);
    TToolButton* sep2 = add(tbsSeparator);
    TToolButton* bold = add(tbsButton);
    EXPECT_EQ(bar->Width(), 378);  // aligned to the top of the form
    struct Want {
        TToolButton* b;
        int left, width;
    } wants[] = {{sep, 0, 8}, {cut, 8, 23}, {copy, 31, 23}, {sep2, 54, 8}, {bold, 62, 23}};
    for (const Want& w : wants) {
        EXPECT_EQ(w.b->Left(), w.left);
        EXPECT_EQ(w.b->Width(), w.width);
        EXPECT_EQ(w.b->Height(), 22);
    }
    // Deleting a button closes the gap, so sep2 moves to 31 and bold to 39; the new button goes at
    // the end, at 39+23 = 62, and the count stays five.
    delete copy;
    TToolButton* more = add(tbsButton);
    bar->Relayout();
    EXPECT_EQ(bar->ButtonCount(), 5);
    EXPECT_EQ(sep2->Left(), 31);
    EXPECT_EQ(more->Left(), 62);
}

// Each bevel other than bvNone takes one pixel on every side, so the client-aligned image is inset
// by 0, 1, 1 or 2 and is twice that much smaller: 113-2 = 111 wide for a single bevel, and 78
// after the panel is narrowed to 80.
TEST_F(VclTest, AClientAlignedChildFillsThePanelInsideItsBevels) {
    TForm* f = MakeForm(app_, "Align");
    struct Case {
        TBevelCut inner, outer;
        int inset;
    } cases[] = {{bvNone, bvNone, 0}, {bvLowered, bvNone, 1}, {bvNone, bvRaised, 1}, {bvRaised, bvLowered, 2}};
    for (const Case& c : cases) {
        auto* panel = new TPanel(f);
        panel->Parent = f;
        panel->SetBounds(0, 0, 113, 304);
        panel->BevelInner = c.inner;
        panel->BevelOuter = c.outer;
        auto* image = new TImage(f);
        image->Parent = panel;
        image->Align = alClient;
        EXPECT_EQ(image->Left(), c.inset);
        EXPECT_EQ(image->Top(), c.inset);
        EXPECT_EQ(image->Width(), 113 - 2 * c.inset);
        EXPECT_EQ(image->Height(), 304 - 2 * c.inset);
        panel->Width = 80;  // follows a resize
        EXPECT_EQ(image->Width(), 80 - 2 * c.inset);
        delete image;
        delete panel;
    }
}
