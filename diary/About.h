// The about box: the product's name, a date and a picture, on a cream face with a close button.
#pragma once
#include "vcl_forms.h"

class TAboutF : public TForm {
public:
    explicit TAboutF(TComponent* Owner);

    TShape* Shape2;
    TLabel* Label1;
    TLabel* Label2;
    TLabel* Label3;
    TImage* Image1;
    TShape* Shape3;
    TSpeedButton* SpeedButton1;
    TLabel* Label4;

    void SpeedButton1Click(TObject* Sender);
    // The window's background is never filled: Shape2 covers the whole client area and paints the face.
    void SkipBackgroundErase(TMessage& Message);

    void WndProc(TMessage& Message) override;
};

extern TAboutF* AboutF;
