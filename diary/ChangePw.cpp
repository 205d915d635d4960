/*
 * Builds the borderless change-password window in code and handles its two buttons. The confirm
 * button checks that both edits hold the same text, then opens the Admin rows of the user name
 * still in the log-in window's edit and hands them to StoreLoginPassword, which writes the new
 * hash. The cancel button only closes the window.
 */
#include "ChangePw.h"

#include "DM.h"
#include "FormKit.h"
#include "Login.h"

TChangePwF* ChangePwF = nullptr;

TChangePwF::TChangePwF(TComponent* Owner) : TForm(Owner) {
    Name = "ChangePwF";
    Caption = Cn("更改密码");
    BorderStyle = bsNone;
    Left = 522;
    Top = 235;
    ClientWidth = 209;
    ClientHeight = 113;
    Color = clBtnFace;
    SetSongFont(Font);

    Shape1 = PlaceShape(this, this, "Shape1", 0, 0, 209, 113, stRectangle, clWhite);
    Label1 = PlaceLabel(this, this, "Label1", 8, 48, "请输入密码", true);
    Label2 = PlaceLabel(this, this, "Label2", 8, 72, "再输入一遍", true);
    // Each yellow shape takes the rectangle of one flat button placed below, 152,40 and 152,64,
    // each 50 by 20.
    Shape2 = PlaceShape(this, this, "Shape2", 152, 40, 50, 20, stRectangle, clYellow);
    Shape3 = PlaceShape(this, this, "Shape3", 152, 64, 50, 20, stRectangle, clYellow);
    SpeedButton1 = PlaceFlatButton(this, this, "SpeedButton1", 152, 40, 50, 20, "确定");
    SpeedButton2 = PlaceFlatButton(this, this, "SpeedButton2", 152, 64, 50, 20, "取消");
    Label3 = PlaceLabel(this, this, "Label3", 64, 8, "更改密码", true);
    SetRoundFont(Label3->Font, 19, true);
    Label3->Font->Color = clRed;
    Edit1 = PlaceFlatEdit(this, this, "Edit1", 72, 40, 73, 21);
    // Both edits mask their text, and tab order runs from Edit1 to Edit2.
    Edit1->PasswordChar = '*';
    Edit1->TabOrder = 0;
    Edit2 = PlaceFlatEdit(this, this, "Edit2", 72, 64, 73, 21);
    Edit2->PasswordChar = '*';
    Edit2->TabOrder = 1;

    SpeedButton1->OnClick = [this](TObject* s) { SpeedButton1Click(s); };
    SpeedButton2->OnClick = [this](TObject* s) { SpeedButton2Click(s); };
}

// Sets the new password of the account that logged in (the user name the log-in window accepted),
// stored as a salted hash. When that account is no longer there nothing is written and the change is
// reported as failed.
void TChangePwF::SpeedButton1Click(TObject*) {
    // A mismatch clears both edits and returns before any query, so the database is not touched.
    if (!(Edit1->Text() == Edit2->Text())) {
        ErrorBox(Cn("两次输入密码不一样!"));
        Edit1->Clear();
        Edit2->Clear();
        Edit1->SetFocus();
        return;
    }
    TADOQuery* q = DM1->ADOQuery3;
    PrepareQuery(q, "select * from Admin where UserName=:UserName");
    // The user name is read from LoginF's edit, so the log-in window must still exist when this
    // runs.
    q->Parameters->ParamByName("UserName")->Value = LoginF->Edit1->Text();
    q->Open();
    if (!StoreLoginPassword(q, Edit1->Text()))
        throw Exception(AnsiString("The account '") + LoginF->Edit1->Text() +
                        "' is no longer in the database; the password was not changed");
    // Both edits are cleared after a successful change as well.
    PlainBox(Cn("修改成功"));
    Edit1->Clear();
    Edit2->Clear();
    Edit1->SetFocus();
}

void TChangePwF::SpeedButton2Click(TObject*) { Close(); }
