/*
 * Shows modal message boxes. ShowMessage uses the application title as caption. MessageDlg picks
 * its caption, icon and buttons from its arguments and turns the box's result into a modal result
 * code. Both go through Application->MessageBox when an application exists and call MessageBoxExA
 * directly otherwise. The last argument of MessageDlg is not used.
 */
#include "Dialogs.h"

#include "Forms.h"
#include "winuser.h"

void ShowMessage(const AnsiString& msg) {
    TApplication* app = Application;
    AnsiString title = app ? app->Title : AnsiString("");
    if (app) app->MessageBox(msg, title, MB_OK);
    else MessageBoxExA(GetActiveWindow(), msg.c_str(), title.c_str(), MB_OK, 0x0409);
}

int MessageDlg(const AnsiString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int) {
    const char* caption = "";
    UINT flags = 0;
    switch (type) {
    case mtWarning: caption = "Warning"; flags = MB_ICONEXCLAMATION; break;
    case mtError: caption = "Error"; flags = MB_ICONHAND; break;
    case mtInformation: caption = "Information"; flags = MB_ICONASTERISK; break;
    case mtConfirmation: caption = "Confirm"; flags = MB_ICONQUESTION; break;
    case mtCustom: break;
    }
    AnsiString cap = type == mtCustom ? (Application ? Application->Title : AnsiString("")) : AnsiString(caption);
    // The checks run in this order and the first match wins: mbYes, mbNo and mbCancel together
    // give a yes/no/cancel box; mbOK alone, or a set that matches nothing here, gives a single OK
    // button.
    if (buttons.Contains(mbYes) && buttons.Contains(mbNo)) flags |= buttons.Contains(mbCancel) ? MB_YESNOCANCEL : MB_YESNO;
    else if (buttons.Contains(mbOK) && buttons.Contains(mbCancel)) flags |= MB_OKCANCEL;
    else if (buttons.Contains(mbRetry) && buttons.Contains(mbCancel)) flags |= MB_RETRYCANCEL;
    else if (buttons.Contains(mbAbort)) flags |= MB_ABORTRETRYIGNORE;
    else flags |= MB_OK;
    int r = Application ? Application->MessageBox(msg, cap, flags) : MessageBoxExA(GetActiveWindow(), msg.c_str(), cap.c_str(), flags, 0x0409);
    switch (r) {
    case IDOK: return mrOk;
    case IDCANCEL: return mrCancel;
    case IDYES: return mrYes;
    case IDNO: return mrNo;
    case IDABORT: return mrAbort;
    case IDRETRY: return mrRetry;
    case IDIGNORE: return mrIgnore;
    // Any other result, including 0 from a box that failed, maps to mrNone.
    default: return mrNone;
    }
}
