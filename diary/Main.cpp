/*
 * Builds the main window in code: a panel filled by the stretched MAIN picture and a column of
 * five flat picture buttons made from the kButtons table. Four buttons show other windows through
 * their global pointers, and the fifth closes this window and the log-in window.
 */
#include "Main.h"

#include <iterator>

#include "About.h"
#include "ChangePw.h"
#include "Edit.h"
#include "FormKit.h"
#include "Login.h"
#include "New.h"

TMainF* MainF = nullptr;

namespace {

// One table row per button: top and height place it in the column, and numGlyphs tells the button
// how many images its glyph bitmap holds.
struct ButtonRow {
    const char* name;
    int top, height;
    const char* caption;
    const char* hint;
    const char* glyph;
    int numGlyphs;
};

// Each top is the previous top plus its height plus one, so the buttons leave a one-pixel gap: 0 +
// 60 + 1 = 61, and 61 + 59 + 1 = 121.
constexpr ButtonRow kButtons[] = {
    {"SpeedButton1", 0, 60, "新建日记", "新建日记", "GLYPH_NEW", 2},
    {"SpeedButton2", 61, 59, "整理日记", "整理日记", "GLYPH_BROWSE", 1},
    {"SpeedButton5", 121, 60, "修改密码", "修改登录密码", "GLYPH_PASSWORD", 1},
    {"SpeedButton7", 182, 60, "关于", "关于......", "GLYPH_ABOUT", 1},
    {"SpeedButton8", 243, 59, "退出", "退出程序", "GLYPH_EXIT", 1},
};

}  // namespace

TMainF::TMainF(TComponent* Owner) : TForm(Owner) {
    Name = "MainF";
    Caption = Cn("      Tessivar本");
    BorderStyle = bsSingle;
    BorderIcons = TBorderIcons() << biSystemMenu << biMinimize;
    Left = 220;
    Top = 140;
    ClientWidth = 112;
    ClientHeight = 303;
    Color = clBtnFace;

    Panel1 = Place<TPanel>(this, this, "Panel1", 0, 0, 113, 304);
    Panel1->BevelInner = bvLowered;
    Panel1->BevelOuter = bvNone;
    Image1 = Place<TImage>(this, Panel1, "Image1", 0, 0, 113, 304);
    Image1->Align = alClient;
    Image1->Stretch = true;
    LoadPictureResource(Image1->Picture, "MAIN");

    // slots lists the fields in kButtons order; if the two got out of step, a field and the
    // handler wired to it below would refer to the wrong button.
    TSpeedButton** slots[] = {&SpeedButton1, &SpeedButton2, &SpeedButton5, &SpeedButton7, &SpeedButton8};
    for (size_t i = 0; i < std::size(kButtons); ++i) {
        const ButtonRow& row = kButtons[i];
        TSpeedButton* b = PlaceFlatButton(this, Panel1, row.name, 3, row.top, 108, row.height, row.caption);
        b->Layout = blGlyphTop;
        SetRoundFont(b->Font, 14, false);
        b->Font->Color = clGreen;
        b->Hint = Cn(row.hint);
        b->ShowHint = true;
        // LoadBitmapResource raises if the named glyph is missing, which stops construction of the
        // window.
        LoadBitmapResource(b->Glyph, row.glyph);
        b->NumGlyphs = row.numGlyphs;
        *slots[i] = b;
    }
    SpeedButton1->OnClick = [this](TObject* s) { SpeedButton1Click(s); };
    SpeedButton2->OnClick = [this](TObject* s) { SpeedButton2Click(s); };
    SpeedButton5->OnClick = [this](TObject* s) { SpeedButton5Click(s); };
    SpeedButton7->OnClick = [this](TObject* s) { SpeedButton7Click(s); };
    SpeedButton8->OnClick = [this](TObject* s) { SpeedButton8Click(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
}

void TMainF::SpeedButton1Click(TObject*) { NewF->Show(); }
void TMainF::SpeedButton2Click(TObject*) { EditF->Show(); }
void TMainF::SpeedButton5Click(TObject*) { ChangePwF->Show(); }
void TMainF::SpeedButton7Click(TObject*) { AboutF->Show(); }

void TMainF::SpeedButton8Click(TObject*) {
    Close();
    LoginF->Close();
}

// Closing the main window (its close box or "退出") closes the log-in window, which ends the program;
// the main window itself only hides.
void TMainF::FormClose(TObject*, TCloseAction&) { LoginF->Close(); }
