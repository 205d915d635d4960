#include "Login.h"

#include "DM.h"
#include "FormKit.h"
#include "Main.h"

TLoginF* LoginF = nullptr;

TLoginF::TLoginF(TComponent* Owner) : TForm(Owner) {
    Name = "LoginF";
    Caption = "LoginF";
    BorderStyle = bsNone;
    Left = 505;
    Top = 235;
    ClientWidth = 241;
    ClientHeight = 113;
    Color = clBtnFace;  // the window font stays "MS Sans Serif" of 11 pixels: the two edits use it

    Shape2 = PlaceShape(this, this, "Shape2", 0, 0, 241, 113, stRectangle, clWhite);
    Image1 = Place<TImage>(this, this, "Image1", 8, 36, 48, 48);
    Image1->Center = true;
    Image1->Transparent = true;
    Image1->AutoSize = true;
    LoadPictureResource(Image1->Picture, "LOGIN");
    Label1 = PlaceLabel(this, this, "Label1", 64, 48, "用户名", true);
    Label2 = PlaceLabel(this, this, "Label2", 72, 72, "密码", true);
    Shape3 = PlaceShape(this, this, "Shape3", 184, 40, 50, 20, stRectangle, clYellow);
    SpeedButton1 = PlaceFlatButton(this, this, "SpeedButton1", 184, 40, 50, 20, "确定");
    Shape4 = PlaceShape(this, this, "Shape4", 184, 64, 50, 20, stRectangle, clYellow);
    SpeedButton2 = PlaceFlatButton(this, this, "SpeedButton2", 184, 64, 50, 20, "取消");
    Label3 = PlaceLabel(this, this, "Label3", 80, 8, "用户登录", true);
    for (TControl* c : {static_cast<TControl*>(Label1), static_cast<TControl*>(Label2), static_cast<TControl*>(SpeedButton1),
                        static_cast<TControl*>(SpeedButton2)})
        SetSongFont(c->Font);
    SetRoundFont(Label3->Font, 19, true);
    Label3->Font->Color = clRed;

    Edit1 = PlaceFlatEdit(this, this, "Edit1", 104, 40, 73, 21);
    Edit1->TabOrder = 0;
    Edit1->Text = "Diary";
    Edit2 = PlaceFlatEdit(this, this, "Edit2", 104, 64, 73, 21);
    Edit2->TabOrder = 1;
    Edit2->PasswordChar = '*';

    SpeedButton1->OnClick = [this](TObject* s) { SpeedButton1Click(s); };
    SpeedButton2->OnClick = [this](TObject* s) { SpeedButton2Click(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
}

void TLoginF::FormShow(TObject*) { Edit2->SetFocus(); }

// The log-in check: first that the user name exists, then that the password is the one stored for it.
// Passwords are kept as salted hashes, so the second step compares the typed text with the stored
// hash in the program instead of inside the SQL.
void TLoginF::SpeedButton1Click(TObject*) {
    TADOQuery* q = DM1->ADOQuery0;
    PrepareQuery(q, "select * from Admin where UserName=:UserName");
    q->Parameters->ParamByName("UserName")->Value = Edit1->Text();
    q->Open();
    if (q->RecordCount == 0) {
        ErrorBox(Cn("用户名不存在!"));
        Edit1->SetFocus();
        return;
    }
    if (!LoginPasswordMatches(q, Edit2->Text())) {
        ErrorBox(Cn("密码错误!"));
        Edit2->SetFocus();
        return;
    }
    MainF->Show();
    Hide();
}

void TLoginF::SpeedButton2Click(TObject*) { Close(); }
