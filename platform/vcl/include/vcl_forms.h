// The visual part of the class library in one include: forms and the application, the controls,
// actions, boxes, pictures, the clock and the locale formats.
//
// STATUS (kept current for the people building on it):
//   headers: complete for what the diary's six forms need (see platform/vcl/README.md).
//   implemented: nothing yet beyond the headers; bodies follow in this order: forms + application
//   + edits/memo/labels/buttons/shapes/panels, then combo boxes, images, page control, tool bar,
//   image list, actions, data-aware memo, timer, date/time, boxes and error display, hints.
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
