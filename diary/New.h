// The new-entry window: today's date and the time of day, kept current by a one-second timer, the
// entry's text with a tool bar of editing commands, and "保存" / "关闭".
#pragma once
#include "vcl_forms.h"

class TNewF : public TForm {
public:
    explicit TNewF(TComponent* Owner);

    TShape* Shape2;
    TShape* Shape3;
    TSpeedButton* SpeedButton1;
    TSpeedButton* SpeedButton3;
    TToolBar* ToolBar1;
    TEdit* DateET;
    TEdit* TimeET;
    TMemo* Memo1;
    TActionList* ActionList1;
    TImageList* ImageList1;
    TMainMenu* MainMenu1;
    TTimer* Timer1;

    TEditCut* EditCut1;
    TEditCopy* EditCopy1;
    TEditPaste* EditPaste1;
    TEditSelectAll* EditSelectAll1;
    TEditUndo* EditUndo1;
    TEditDelete* EditDelete1;
    TRichEditBold* RichEditBold1;
    TRichEditItalic* RichEditItalic1;
    TRichEditUnderline* RichEditUnderline1;
    TRichEditStrikeOut* RichEditStrikeOut1;
    TRichEditBullets* RichEditBullets1;
    TRichEditAlignLeft* RichEditAlignLeft1;
    TRichEditAlignRight* RichEditAlignRight1;
    TRichEditAlignCenter* RichEditAlignCenter1;

    void SetDateTime();
    void Timer1Timer(TObject* Sender);
    void FormShow(TObject* Sender);
    void SpeedButton1Click(TObject* Sender);
    void SpeedButton3Click(TObject* Sender);
};

extern TNewF* NewF;
