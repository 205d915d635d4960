// Message boxes: ShowMessage (the plain box: no icon, captioned with the application title, one
// "OK") and MessageDlg (captioned "Error", "Warning", "Information" or "Confirm" with its icon).
#pragma once
#include "AnsiString.h"
#include "Graphics.h"

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };
using TMsgDlgButtons = Set<TMsgDlgBtn>;
constexpr int mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7;

void ShowMessage(const AnsiString& Msg);
// mtCustom is captioned with the application title. Returns mrOk, mrYes...
int MessageDlg(const AnsiString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx);
