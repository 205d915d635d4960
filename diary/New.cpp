/*
 * Builds the new-entry window in code: save and close buttons, a toolbar whose action images are
 * cut from one strip bitmap, date and time edits, and a memo. A timer created with the form
 * rewrites the date and time every second. Showing the form refreshes those fields and empties the
 * memo. Saving inserts the memo text together with the shown date and time into Diary through
 * DM1->ADOQuery1.
 */
#include "New.h"

#include "DM.h"
#include "FormKit.h"

TNewF* NewF = nullptr;

namespace {

// Images of the action strip, in its order.
enum ActionImage {
    // The enumerators are the image indexes in strip order; kActionImages is the strip's total
    // count, 23, and all 23 are loaded, not just the named ones.
    imgCut, imgCopy, imgPaste, imgSelectAll, imgUndo, imgDelete, imgBold, imgItalic, imgUnderline, imgStrikeOut,
    imgBullets, imgAlignLeft, imgAlignRight, imgAlignCenter, kActionImages = 23
};

// Like Edit.cpp's helper, but it also sets the image index the action shows on its toolbar button.
template <class A>
A* MakeAction(TActionList* list, TComponent* owner, const char* name, int image) {
    auto* a = new A(owner);
    a->Name = name;
    a->ActionList = list;
    a->ImageIndex = image;
    return a;
}

}  // namespace

TNewF::TNewF(TComponent* Owner) : TForm(Owner) {
    Name = "NewF";
    Caption = Cn("新建日记");
    BorderStyle = bsSingle;
    Left = 433;
    Top = 134;
    ClientWidth = 378;
    ClientHeight = 315;
    Color = clDiaryGreen;
    Font->Name = "MS Sans Serif";
    Font->Height = -11;

    Shape2 = PlaceShape(this, this, "Shape2", 240, 286, 60, 25, stEllipse, clYellow);
    Shape3 = PlaceShape(this, this, "Shape3", 311, 286, 60, 25, stEllipse, clYellow);
    SpeedButton1 = PlaceFlatButton(this, this, "SpeedButton1", 239, 285, 60, 25, "保存");
    SpeedButton3 = PlaceFlatButton(this, this, "SpeedButton3", 311, 285, 60, 25, "关闭");
    SetSongFont(SpeedButton1->Font);
    SetSongFont(SpeedButton3->Font);
    LoadBitmapResource(SpeedButton1->Glyph, "GLYPH_SAVE");
    LoadBitmapResource(SpeedButton3->Glyph, "GLYPH_CLOSE");

    ImageList1 = new TImageList(this);
    ImageList1->Name = "ImageList1";
    {
        // The strip is local and dropped after the loop; each image is drawn from it at x offset
        // -16 * i, so image 3 copies strip columns 48 to 63.
        TBitmap strip;
        LoadBitmapResource(&strip, "EDIT_ACTIONS");
        for (int i = 0; i < kActionImages; ++i) {
            TBitmap one;
            one.SetSize(16, 16);
            one.Canvas()->Draw(-16 * i, 0, &strip);
            ImageList1->AddMasked(&one, clDefault);
        }
    }

    ActionList1 = new TActionList(this);
    ActionList1->Name = "ActionList1";
    // Actions and toolbar share ImageList1, so each button shows the image its action's index
    // selects.
    ActionList1->Images = ImageList1;
    EditCut1 = MakeAction<TEditCut>(ActionList1, this, "EditCut1", imgCut);
    EditCopy1 = MakeAction<TEditCopy>(ActionList1, this, "EditCopy1", imgCopy);
    EditPaste1 = MakeAction<TEditPaste>(ActionList1, this, "EditPaste1", imgPaste);
    EditSelectAll1 = MakeAction<TEditSelectAll>(ActionList1, this, "EditSelectAll1", imgSelectAll);
    EditUndo1 = MakeAction<TEditUndo>(ActionList1, this, "EditUndo1", imgUndo);
    EditDelete1 = MakeAction<TEditDelete>(ActionList1, this, "EditDelete1", imgDelete);
    RichEditBold1 = MakeAction<TRichEditBold>(ActionList1, this, "RichEditBold1", imgBold);
    RichEditItalic1 = MakeAction<TRichEditItalic>(ActionList1, this, "RichEditItalic1", imgItalic);
    RichEditUnderline1 = MakeAction<TRichEditUnderline>(ActionList1, this, "RichEditUnderline1", imgUnderline);
    RichEditStrikeOut1 = MakeAction<TRichEditStrikeOut>(ActionList1, this, "RichEditStrikeOut1", imgStrikeOut);
    RichEditBullets1 = MakeAction<TRichEditBullets>(ActionList1, this, "RichEditBullets1", imgBullets);
    RichEditAlignLeft1 = MakeAction<TRichEditAlignLeft>(ActionList1, this, "RichEditAlignLeft1", imgAlignLeft);
    RichEditAlignRight1 = MakeAction<TRichEditAlignRight>(ActionList1, this, "RichEditAlignRight1", imgAlignRight);
    RichEditAlignCenter1 = MakeAction<TRichEditAlignCenter>(ActionList1, this, "RichEditAlignCenter1", imgAlignCenter);

    ToolBar1 = Place<TToolBar>(this, this, "ToolBar1", 0, 0, 378, 29);
    ToolBar1->Images = ImageList1;
    int buttonNo = 0;
    // Both lambdas increment the same counter, so names follow creation order: separator
    // ToolButton1, cut 2, copy 3, paste 4, separator 5.
    auto separator = [&] {
        auto* s = new TToolButton(this);
        s->Name = AnsiString("ToolButton") + IntToStr(++buttonNo);
        s->Style = tbsSeparator;
        s->Width = 8;
        s->Parent = ToolBar1;
    };
    auto button = [&](TBasicAction* action) {
        auto* b = new TToolButton(this);
        b->Name = AnsiString("ToolButton") + IntToStr(++buttonNo);
        b->Parent = ToolBar1;
        b->Action = action;
    };
    // Toolbar order is separator, cut/copy/paste, separator, seven formatting actions, separator.
    separator();
    for (TBasicAction* a : {static_cast<TBasicAction*>(EditCut1), static_cast<TBasicAction*>(EditCopy1),
                            static_cast<TBasicAction*>(EditPaste1)})
        button(a);
    separator();
    for (TBasicAction* a : {static_cast<TBasicAction*>(RichEditBold1), static_cast<TBasicAction*>(RichEditItalic1),
                            static_cast<TBasicAction*>(RichEditUnderline1), static_cast<TBasicAction*>(RichEditStrikeOut1),
                            static_cast<TBasicAction*>(RichEditAlignLeft1), static_cast<TBasicAction*>(RichEditAlignRight1),
                            static_cast<TBasicAction*>(RichEditAlignCenter1)})
        button(a);
    separator();

    // The date and time edits sit at the right of the toolbar row, after the 29-pixel-high
    // toolbar's buttons.
    DateET = Place<TEdit>(this, this, "DateET", 250, 5, 63, 21);
    DateET->TabOrder = 1;
    TimeET = Place<TEdit>(this, this, "TimeET", 317, 5, 53, 21);
    TimeET->TabOrder = 2;
    Memo1 = Place<TMemo>(this, this, "Memo1", 8, 32, 361, 249);
    Memo1->BevelKind = bkFlat;
    Memo1->Color = clDiaryLightYellow;
    // TabOrder 3 puts the memo after the date and time edits.
    Memo1->TabOrder = 3;

    MainMenu1 = new TMainMenu(this);
    MainMenu1->Name = "MainMenu1";
    Menu = MainMenu1;

    SpeedButton1->OnClick = [this](TObject* s) { SpeedButton1Click(s); };
    SpeedButton3->OnClick = [this](TObject* s) { SpeedButton3Click(s); };
    OnShow = [this](TObject* s) { FormShow(s); };

    // Runs from creation to the end of the program, shown or hidden.
    Timer1 = new TTimer(this);
    Timer1->Name = "Timer1";
    // The interval is in milliseconds, so the fields update once a second.
    Timer1->Interval = 1000u;
    Timer1->OnTimer = TNotifyEvent([this](TObject* s) { Timer1Timer(s); });
}

// The date as year, month and day without leading zeros joined by "-", the time in the user
// locale's long time format; both from one reading of the clock.
void TNewF::SetDateTime() {
    TDateTime now = Now();
    unsigned short year = 0, month = 0, day = 0;
    DecodeDate(now, year, month, day);
    // %u with no width drops leading zeros: 7 March 2005 gives 2005-3-7.
    DateET->Text = AnsiString::Format("%u-%u-%u", unsigned(year), unsigned(month), unsigned(day));
    TimeET->Text = TimeToStr(now);
}

// Because the timer rewrites both edits every second, a save stores the date and time from the
// latest tick.
void TNewF::Timer1Timer(TObject*) { SetDateTime(); }

void TNewF::FormShow(TObject*) {
    // The fields are filled at once rather than waiting up to a second for the first tick.
    SetDateTime();
    Memo1->SetFocus();
    Memo1->Clear();
}

void TNewF::SpeedButton1Click(TObject*) {
    // An empty memo is refused before the query is touched.
    if (Memo1->Text().IsEmpty()) {
        ErrorBox(Cn("请输入日记内容!"));
        Memo1->SetFocus();
        return;
    }
    TADOQuery* q = DM1->ADOQuery1;
    // The insert returns no rows, so after the parameters are set it runs with ExecSQL rather than
    // Open.
    PrepareQuery(q, "Insert Into Diary(Content,Write_Date,Write_Time)Values(:Content,:Date,:Time)");
    q->Parameters->ParamByName("Content")->Value = Memo1->Text();
    // The date is parsed back from DateET's text, while the time goes in as the text TimeET shows.
    q->Parameters->ParamByName("Date")->Value = StrToDate(DateET->Text());
    q->Parameters->ParamByName("Time")->Value = TimeET->Text();
    q->ExecSQL();
    // If ExecSQL raises, this box and the clearing are skipped, so the memo keeps its text.
    PlainBox(Cn("保存成功!"));
    Memo1->Clear();
}

// Hides the window; the timer keeps running, and FormShow refreshes the window on its next
// showing.
void TNewF::SpeedButton3Click(TObject*) { Close(); }
