// The main window: a column of five picture buttons that open the other windows or end the program.
#pragma once
#include "vcl_forms.h"

class TMainF : public TForm {
public:
    explicit TMainF(TComponent* Owner);

    TPanel* Panel1;
    TImage* Image1;
    TSpeedButton* SpeedButton1;
    TSpeedButton* SpeedButton2;
    TSpeedButton* SpeedButton5;
    TSpeedButton* SpeedButton7;
    TSpeedButton* SpeedButton8;

    void SpeedButton1Click(TObject* Sender);
    void SpeedButton2Click(TObject* Sender);
    void SpeedButton5Click(TObject* Sender);
    void SpeedButton7Click(TObject* Sender);
    void SpeedButton8Click(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
};

extern TMainF* MainF;
