// The log-in window: the application's main window, the only one shown at start.
#pragma once
#include "vcl_forms.h"

class TLoginF : public TForm {
public:
    explicit TLoginF(TComponent* Owner);

    TShape* Shape2;
    TImage* Image1;
    TLabel* Label1;
    TLabel* Label2;
    TShape* Shape3;
    TSpeedButton* SpeedButton1;
    TShape* Shape4;
    TSpeedButton* SpeedButton2;
    TLabel* Label3;
    TEdit* Edit1;
    TEdit* Edit2;

    void FormShow(TObject* Sender);
    void SpeedButton1Click(TObject* Sender);
    void SpeedButton2Click(TObject* Sender);
};

extern TLoginF* LoginF;
