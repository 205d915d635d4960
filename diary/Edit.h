// The browse-and-edit window: three search pages (one day, a date range, a keyword), each with its
// own result shown in a data-aware memo, a count of the entries found and the record buttons.
#pragma once
#include "vcl_forms.h"

class TEditF : public TForm {
public:
    explicit TEditF(TComponent* Owner);

    TShape* Shape5;
    TSpeedButton* SpeedButton5;
    TPageControl* PageControl1;
    TTabSheet* TabSheet1;
    TTabSheet* TabSheet2;
    TTabSheet* TabSheet3;
    TActionList* ActionList1;
    TDataSetFirst* DataSetFirst1;
    TDataSetPrior* DataSetPrior1;
    TDataSetNext* DataSetNext1;
    TDataSetLast* DataSetLast1;
    TDataSetDelete* DataSetDelete1;
    TDataSetPost* DataSetPost1;
    TDataSetCancel* DataSetCancel1;

    // Page 1: one day.
    TGroupBox* GroupBox1;
    TLabel* Label1;
    TComboBox* SelectYear;
    TLabel* Label2;
    TComboBox* SelectMonth;
    TLabel* Label3;
    TComboBox* SelectDay;
    TBitBtn* BitBtn5;
    TLabel* Label5;
    TEdit* Edit1;
    TLabel* Label6;
    TLabel* Label7;
    TDBMemo* DBMemo1;
    TPanel* Panel1;
    TLabel* Label4;
    TLabel* Label8;
    TLabel* Label9;
    TBitBtn* BitBtn6;
    TBitBtn* BitBtn7;
    TBitBtn* BitBtn8;
    TBitBtn* BitBtn9;
    TShape* Shape2;
    TSpeedButton* SpeedButton1;
    TShape* Shape3;
    TSpeedButton* SpeedButton2;
    TShape* Shape1;
    TSpeedButton* SpeedButton3;

    // Page 2: a date range.
    TGroupBox* StartGroup;
    TLabel* Label10;
    TComboBox* ComboBox1;
    TLabel* Label11;
    TComboBox* ComboBox2;
    TLabel* Label12;
    TComboBox* ComboBox3;
    TGroupBox* GroupBox3;
    TLabel* Label13;
    TComboBox* ComboBox4;
    TLabel* Label14;
    TComboBox* ComboBox5;
    TLabel* Label15;
    TComboBox* ComboBox6;
    TBitBtn* BitBtn1;
    TLabel* Label19;
    TEdit* Edit2;
    TLabel* Label22;
    TEdit* Edit3;
    TLabel* Label20;
    TLabel* Label21;
    TDBMemo* DBMemo2;
    TPanel* Panel2;
    TLabel* Label16;
    TLabel* Label17;
    TLabel* Label18;
    TBitBtn* BitBtn2;
    TBitBtn* BitBtn3;
    TBitBtn* BitBtn4;
    TBitBtn* BitBtn10;
    TShape* Shape4;
    TSpeedButton* SpeedButton4;
    TShape* Shape6;
    TSpeedButton* SpeedButton6;
    TShape* Shape7;
    TSpeedButton* SpeedButton7;

    // Page 3: a keyword.
    TGroupBox* GroupBox2;
    TLabel* Label23;
    TBitBtn* BitBtn11;
    TEdit* Edit4;
    TDBMemo* DBMemo3;
    TPanel* Panel3;
    TLabel* Label24;
    TLabel* Label25;
    TLabel* Label26;
    TBitBtn* BitBtn12;
    TBitBtn* BitBtn13;
    TBitBtn* BitBtn14;
    TBitBtn* BitBtn15;
    TShape* Shape8;
    TSpeedButton* SpeedButton8;
    TShape* Shape9;
    TSpeedButton* SpeedButton9;
    TShape* Shape10;
    TSpeedButton* SpeedButton10;

    void FormShow(TObject* Sender);
    void BitBtn5Click(TObject* Sender);
    void BitBtn1Click(TObject* Sender);
    void BitBtn11Click(TObject* Sender);
    void SpeedButton5Click(TObject* Sender);

private:
    // A required selector: when empty, shows its box, focuses it and gives false.
    bool Filled(TComboBox* selector, const char* boxText);
};

extern TEditF* EditF;
