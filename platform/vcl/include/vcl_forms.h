// The visual part of the class library in one include: forms and the application, the controls,
// actions, boxes, pictures, the clock and the locale formats.
//
// STATUS (kept current for the people building on it):
//   implemented and tested (platform/vcl/tests): forms (border styles and icons, client size, Show /
//   Hide / Close with OnShow / OnClose, caFree / caHide / caNone, the main form ending the
//   application), Tab / Shift+Tab, Enter / Esc (Default / Cancel buttons), TEdit (password
//   characters), TMemo, TDBMemo, TComboBox, TLabel, TSpeedButton (flat over a shape), TBitBtn,
//   TButton, TPanel, TShape, TGroupBox, TImage (BMP and JPEG, centre, stretch, transparent,
//   auto-size), TPageControl / TTabSheet (tab click, Left / Right, Ctrl+Tab), TToolBar /
//   TToolButton with TImageList (greyed when disabled), TMainMenu (empty), TTimer, edit, rich-text
//   and data-set actions with shortcuts and idle updates, hints, ShowMessage / MessageDlg /
//   Application->MessageBox (English buttons), the error display, the fatal box (RunVclMain),
//   Now / Date / Time / FormatDateTime / TimeToStr on a settable clock (WIN_NOW, SetNow).
//   also: boxes disable every other shown form; forms show the program's MAINICON; OnCreate /
//   OnDestroy run by the application; edits and memos have no length limit unless MaxLength.
//   not done: multi-line hints, keyboard mnemonics ("&" in captions is drawn as it is), modal
//   forms, menus with items.
//
// Writing a form:
//   class TLoginF : public TForm {
//   public:
//       explicit TLoginF(TComponent* Owner);
//       TEdit* Edit1;
//       void FormShow(TObject* Sender);
//   };
//   TLoginF::TLoginF(TComponent* Owner) : TForm(Owner) {
//       Name = "LoginF"; Caption = "LoginF"; BorderStyle = bsNone;
//       SetBounds(505, 235, 241, 113); ClientWidth = 241; ClientHeight = 113;
//       Edit1 = new TEdit(this); Edit1->Name = "Edit1"; Edit1->Parent = this;
//       Edit1->SetBounds(104, 40, 73, 21); Edit1->TabOrder = 0;
//       OnShow = [this](TObject* s) { FormShow(s); };
//   }
// Components are owned by the form (new T(this)) and placed with Parent. Name them: the script
// runner and the tests' hooks find a control by its Name as well as by its text.
// The program's entry: define int VclMain() and link plat_vclmain (see vcl_main.h).
#pragma once
#include "ActnList.h"
#include "Buttons.h"
#include "ComCtrls.h"
#include "Controls.h"
#include "DBActns.h"
#include "DBCtrls.h"
#include "DateTimeFormat.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Graphics.h"
#include "ImgList.h"
#include "Menus.h"
#include "StdActns.h"
#include "StdCtrls.h"
#include "jpeg.h"
#include "vcl.h"
