// The change-password window: the new log-in password of the account that logged in, typed twice.
#pragma once
#include "vcl_forms.h"

class TChangePwF : public TForm {
public:
    explicit TChangePwF(TComponent* Owner);

    TShape* Shape1;
    TLabel* Label1;
    TLabel* Label2;
    TShape* Shape2;
    TShape* Shape3;
    TSpeedButton* SpeedButton1;
    TSpeedButton* SpeedButton2;
    TLabel* Label3;
    TEdit* Edit1;
    TEdit* Edit2;

    void SpeedButton1Click(TObject* Sender);
    void SpeedButton2Click(TObject* Sender);
};

extern TChangePwF* ChangePwF;
