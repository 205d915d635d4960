/*
 * Builds the borderless about box in code: a cream rectangle over the client area, three labels, a
 * stretched picture loaded from a resource and a close button. Its window procedure sends only the
 * background-erase message through SkipBackgroundErase.
 */
#include "About.h"

#include "FormKit.h"

TAboutF* AboutF = nullptr;

TAboutF::TAboutF(TComponent* Owner) : TForm(Owner) {
    Name = "AboutF";
    Caption = Cn("关于...");
    BorderStyle = bsNone;
    Left = 494;
    Top = 251;
    ClientWidth = 263;
    ClientHeight = 89;
    Color = clWindow;
    Font->Name = "MS Sans Serif";
    Font->Height = -11;

    // At 0,0 and 263 by 89, it matches the client size set above exactly.
    Shape2 = PlaceShape(this, this, "Shape2", 0, 0, 263, 89, stRectangle, clCream);
    Label1 = PlaceLabel(this, this, "Label1", 90, 16, "软件名称:Velloran1.0", true);
    Label2 = PlaceLabel(this, this, "Label2", 90, 40, "写给自己的每一天", true);
    Label3 = PlaceLabel(this, this, "Label3", 226, 72, "2003-8", true);
    Image1 = Place<TImage>(this, this, "Image1", 10, 16, 73, 57);
    Image1->Stretch = true;
    LoadPictureResource(Image1->Picture, "ABOUT");
    // The yellow square has the same rectangle as SpeedButton1, 224,10 and 26 by 26.
    Shape3 = PlaceShape(this, this, "Shape3", 224, 10, 26, 26, stRectangle, clYellow);
    SpeedButton1 = PlaceFlatButton(this, this, "SpeedButton1", 224, 10, 26, 26, "X");
    Label4 = PlaceLabel(this, this, "Label4", 90, 62, "密码请妥善保管", false);
    Label4->Color = clWindow;
    SetSongFont(Label1->Font);
    SetSongFont(Label2->Font);
    SetSongFont(Label4->Font);

    SpeedButton1->OnClick = [this](TObject* s) { SpeedButton1Click(s); };
}

// The X button only closes the form.
void TAboutF::SpeedButton1Click(TObject*) { Close(); }

void TAboutF::SkipBackgroundErase(TMessage& Message) {
    Brush->Style = bsClear;
    TForm::WndProc(Message);
}

void TAboutF::WndProc(TMessage& Message) {
    if (Message.Msg == WM_ERASEBKGND)
        SkipBackgroundErase(Message);
    else
        TForm::WndProc(Message);
}
