// CDialog (modal and modeless), its dialog procedure, and data exchange (DDX/DDV).
#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "cp936.h"
#include "internal.h"

using namespace afxw;

namespace {
// Thrown by CDataExchange::Fail and caught by UpdateData: it unwinds the rest of DoDataExchange.
struct DataExchangeFailed {};
}  // namespace

namespace afxw {
// UpdateData points this at the exchanging window for the duration of the exchange.
extern HWND g_hLockout;
}

// ---------------------------------------------------------------- CWnd::UpdateData

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    // The old value is saved and put back after both success and failure, so nested exchanges each
    // restore the value they found.
    HWND oldLockout = g_hLockout;
    g_hLockout = m_hWnd;
    BOOL ok = FALSE;
    try {
        DoDataExchange(&dx);
        ok = TRUE;
    } catch (const DataExchangeFailed&) {
        // the user has been told; the exchange stops here
    }
    g_hLockout = oldLockout;
    return ok;
}

// ---------------------------------------------------------------- CDataExchange

HWND CDataExchange::PrepareCtrl(int nIDC) {
    // Gives null when there is no dialog window or no such control. Recording the control lets
    // Fail return focus to the field that failed.
    HWND h = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC) : nullptr;
    m_hWndLastControl = h;
    m_bEditLastControl = FALSE;
    return h;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
    HWND h = PrepareCtrl(nIDC);
    // Set after PrepareCtrl, because PrepareCtrl clears it.
    m_bEditLastControl = TRUE;
    return h;
}

// Only while saving does a failure move focus to the last control and, for an edit, select all of
// its text. The throw skips the rest of DoDataExchange, and UpdateData returns FALSE.
void CDataExchange::Fail() {
    if (m_bSaveAndValidate && m_hWndLastControl) {
        ::SetFocus(m_hWndLastControl);
        if (m_bEditLastControl) ::SendMessageA(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    throw DataExchangeFailed{};
}

// ---------------------------------------------------------------- DDX / DDV

void AFXAPI AfxSetWindowText(HWND hWndCtrl, LPCSTR lpszNew) {
    if (!lpszNew) lpszNew = "";
    // Text is written only when it differs, so an unchanged control is left alone.
    if (WindowText(hWndCtrl) != lpszNew) ::SetWindowTextA(hWndCtrl, lpszNew);
}

CString AFXAPI AfxTooLongText(int nChars) {
    CString s;
    s.Format(A936("输入的内容不能超过 %d 个字符。"), nChars);
    return s;
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (!h) return;  // no such control: nothing to exchange
    if (pDX->m_bSaveAndValidate)
        value = WindowText(h);
    else
        AfxSetWindowText(h, value);
}

namespace {
// Reads a whole number the way the class library's exchange does: blanks around it allowed,
// nothing else; a failure shows the message and fails the exchange.
long long ReadNumber(CDataExchange* pDX, HWND h, bool is_unsigned, long long lo, long long hi) {
    // Example: "  42 " is read as 42, while "4x", an empty text and "-3" for an unsigned value all
    // fail. A value beyond long long comes back from strtoll as its limit, and the range check
    // rejects it.
    CString text = WindowText(h);
    const char* s = text;
    while (*s == ' ' || *s == '\t') ++s;
    char* end = nullptr;
    long long v = 0;
    bool ok = *s != 0 && !(is_unsigned && *s == '-');
    if (ok) {
        v = strtoll(s, &end, 10);
        while (end && (*end == ' ' || *end == '\t')) ++end;
        ok = end && *end == 0 && v >= lo && v <= hi;
    }
    if (!ok) {
        AfxMessageBox(A936("请输入一个整数。"), MB_ICONEXCLAMATION);
        // Fail throws, so the return below is reached only when the number was valid.
        pDX->Fail();
    }
    return v;
}
}  // namespace

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (!h) return;
    if (pDX->m_bSaveAndValidate) {
        // The range check ensures the cast to int loses nothing.
        value = int(ReadNumber(pDX, h, false, INT32_MIN, INT32_MAX));
    } else {
        char buf[32];
        snprintf(buf, sizeof buf, "%d", value);
        AfxSetWindowText(h, buf);
    }
}

// Goes through the int version, so on saving the accepted range is that of int.
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, long& value) {
    int v = int(value);
    DDX_Text(pDX, nIDC, v);
    value = v;
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) {
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (!h) return;
    if (pDX->m_bSaveAndValidate) {
        // The range starts at 0 and a leading minus is refused before parsing.
        value = UINT(ReadNumber(pDX, h, true, 0, UINT32_MAX));
    } else {
        char buf[32];
        snprintf(buf, sizeof buf, "%u", value);
        AfxSetWindowText(h, buf);
    }
}

void AFXAPI DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h) return;
    if (pDX->m_bSaveAndValidate) {
        value = int(::SendMessageA(h, BM_GETCHECK, 0, 0));
    } else {
        // Values outside 0..2 (unchecked, checked, indeterminate) are first reset to 0 in the
        // variable itself.
        if (value < 0 || value > 2) value = 0;
        ::SendMessageA(h, BM_SETCHECK, WPARAM(value), 0);
    }
}

// Counts only radio buttons, from nIDC up to the next control with WS_GROUP. Example: in a group
// of three with the second checked, saving gives 1. If none is checked, saving gives -1. Loading
// -1 unchecks every button.
void AFXAPI DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h) return;
    if (pDX->m_bSaveAndValidate) value = -1;
    int index = 0;
    // the radio buttons of the group that starts at nIDC, in order, up to the next group mark
    for (HWND c = h; c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        if (c != h && (::GetWindowLongA(c, GWL_STYLE) & WS_GROUP)) break;
        if (!(::SendMessageA(c, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)) continue;
        if (pDX->m_bSaveAndValidate) {
            if (::SendMessageA(c, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
        } else {
            ::SendMessageA(c, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
    }
}

void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    // Binds the wrapper once. A missing control leaves it unbound.
    if (rControl.m_hWnd) return;  // bound already
    HWND h = pDX->PrepareCtrl(nIDC);
    if (h) rControl.SubclassWindow(h);
}

// Saving text that is too long fails. Otherwise, if the last prepared control is an edit, its
// typing limit is set. This needs the DDX_Text for the same control to come just before.
void AFXAPI DDV_MaxChars(CDataExchange* pDX, CString const& value, int nChars) {
    if (pDX->m_bSaveAndValidate && value.GetLength() > nChars) {
        AfxMessageBox(AfxTooLongText(nChars), MB_ICONEXCLAMATION);
        pDX->Fail();
    } else if (pDX->m_hWndLastControl && pDX->m_bEditLastControl) {
        // the maximum also limits what can be typed
        ::SendMessageA(pDX->m_hWndLastControl, EM_LIMITTEXT, WPARAM(nChars), 0);
    }
}

void AFXAPI DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
    // Checks only when saving; loading does nothing.
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
    CString s;
    s.Format(A936("请输入一个介于 %d 和 %d 之间的整数。"), minVal, maxVal);
    AfxMessageBox(s, MB_ICONEXCLAMATION);
    pDX->Fail();
}

// ---------------------------------------------------------------- CDialog

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCEA(nIDTemplate)), m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd) {
    // A help ID is taken only from an integer template name.
    if (IS_INTRESOURCE(lpszTemplateName)) m_nIDHelp = UINT(UINT_PTR(lpszTemplateName));
}

// A new dialog's first message arrives before CreateDialog returns. g_pWndInit hands the creating
// object over and is cleared, so no other window takes it. Only WM_INITDIALOG is handled here,
// returning OnInitDialog's result, or TRUE for a window that is not a CDialog.
INT_PTR CALLBACK CDialog::AfxDlgProc(HWND hWnd, UINT nMsg, WPARAM, LPARAM) {
    CWnd* pWnd = FromHandlePermanent(hWnd);
    if (!pWnd && g_pWndInit) {
        // the first word of a window being created by CDialog: it belongs to that object
        pWnd = g_pWndInit;
        g_pWndInit = nullptr;
        if (!AttachAndSubclass(pWnd, hWnd)) return FALSE;
    }
    if (nMsg != WM_INITDIALOG) return FALSE;
    CDialog* pDlg = dynamic_cast<CDialog*>(pWnd);
    return pDlg ? pDlg->OnInitDialog() : TRUE;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) { return Create(MAKEINTRESOURCEA(nIDTemplate), pParentWnd); }

BOOL CDialog::Create(LPCSTR lpszTemplateName, CWnd* pParentWnd) {
    if (m_hWnd) return FALSE;
    m_lpszTemplateName = lpszTemplateName;
    if (IS_INTRESOURCE(lpszTemplateName) && m_nIDHelp == 0) m_nIDHelp = UINT(UINT_PTR(lpszTemplateName));
    // A dialog with no parent gets the main window as its parent, unless it is the main window
    // itself.
    if (!pParentWnd) {
        CWnd* main = AfxGetMainWnd();
        if (main != this) pParentWnd = main;
    }
    // The previous value is put back only if no message took this one, so a creation nested inside
    // another keeps the outer pointer.
    CWnd* prev = g_pWndInit;
    g_pWndInit = this;
    HWND h = ::CreateDialogParamA(AfxGetResourceHandle(), lpszTemplateName, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                                  &CDialog::AfxDlgProc, 0);
    if (g_pWndInit == this) g_pWndInit = prev;
    if (!h) {
        // When creation fails after the procedure attached the window, the object is detached so
        // it ends up empty.
        if (m_hWnd) Detach();
        return FALSE;
    }
    if (!m_hWnd) AttachAndSubclass(this, h);  // the dialog procedure never heard of it
    return TRUE;
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd) {
    // Works like Create but takes a template in memory, and refuses a null template.
    if (m_hWnd || !lpDialogTemplate) return FALSE;
    if (!pParentWnd) {
        CWnd* main = AfxGetMainWnd();
        if (main != this) pParentWnd = main;
    }
    CWnd* prev = g_pWndInit;
    g_pWndInit = this;
    HWND h = ::CreateDialogIndirectParamA(AfxGetResourceHandle(), lpDialogTemplate,
                                          pParentWnd ? pParentWnd->m_hWnd : nullptr, &CDialog::AfxDlgProc, 0);
    if (g_pWndInit == this) g_pWndInit = prev;
    if (!h) {
        if (m_hWnd) Detach();
        return FALSE;
    }
    if (!m_hWnd) AttachAndSubclass(this, h);
    return TRUE;
}

HWND CDialog::PreModal() {
    HWND parent = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    // GetSafeOwner_ picks the owner from the parent and records in m_hWndTop a window that
    // PostModal enables again. The dialog can never own itself.
    HWND owner = GetSafeOwner_(parent, &m_hWndTop);
    if (owner == m_hWnd) owner = nullptr;
    return owner;
}

void CDialog::PostModal() {
    if (m_hWndTop) ::EnableWindow(m_hWndTop, TRUE);
    m_hWndTop = nullptr;
}

// Makes a modeless dialog and runs RunModalLoop on it. The owner is disabled only if it was
// enabled, and is remembered in m_hWndOwnerOff so that only a window disabled here is enabled
// again.
INT_PTR CDialog::DoModal() {
    if (m_hWnd) return -1;
    HWND owner = PreModal();
    m_hWndOwnerOff = nullptr;
    if (owner && ::IsWindowEnabled(owner)) {
        ::EnableWindow(owner, FALSE);
        m_hWndOwnerOff = owner;
    }
    m_nModalResult = -1;
    m_nFlags |= WF_CONTINUEMODAL;
    CWnd* prev = g_pWndInit;
    g_pWndInit = this;
    HWND h = m_lpDialogTemplate
                 ? ::CreateDialogIndirectParamA(AfxGetResourceHandle(), m_lpDialogTemplate, owner, &CDialog::AfxDlgProc, 0)
                 : ::CreateDialogParamA(AfxGetResourceHandle(), m_lpszTemplateName, owner, &CDialog::AfxDlgProc, 0);
    if (g_pWndInit == this) g_pWndInit = prev;
    if (h) {
        if (!m_hWnd && ::IsWindow(h)) AttachAndSubclass(this, h);
        // If OnInitDialog already called EndDialog, WF_CONTINUEMODAL is cleared and the loop is
        // skipped. MLF_SHOWONIDLE shows the dialog once the queue is idle.
        if (m_nFlags & WF_CONTINUEMODAL) RunModalLoop(MLF_SHOWONIDLE | ((GetStyle() & DS_NOIDLEMSG) ? MLF_NOIDLEMSG : 0));
        // The dialog is hidden before the owner is enabled and activated.
        if (m_hWnd)
            ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                           SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    }
    m_nFlags &= ~(WF_CONTINUEMODAL | WF_MODALLOOP);
    if (m_hWndOwnerOff) ::EnableWindow(m_hWndOwnerOff, TRUE);
    m_hWndOwnerOff = nullptr;
    // If the dialog is still active, activation moves to the owner before the dialog is destroyed.
    if (owner && m_hWnd && ::GetActiveWindow() == m_hWnd) ::SetActiveWindow(owner);
    if (m_hWnd) DestroyWindow();
    PostModal();
    // Returns the result given to EndDialog, or the -1 set above if no result replaced it.
    return m_nModalResult;
}

void CDialog::EndDialog(int nResult) {
    // For a modal dialog, this ends the loop with nResult.
    if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL)) {
        EndModalLoop(nResult);
        // the owner comes back before the dialog hides, so that it gets the activation back
        if (m_hWndOwnerOff) ::EnableWindow(m_hWndOwnerOff, TRUE);
        m_hWndOwnerOff = nullptr;
    }
    if (m_hWnd) ::EndDialog(m_hWnd, nResult);
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
    // An lParam of 1 makes wParam the handle of the control to focus.
    if (pWndCtrl) ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, (WPARAM)pWndCtrl->m_hWnd, 1);
}

BOOL CDialog::OnInitDialog() {
    // Loads the variables into the controls. If that fails, the dialog ends with -1, and FALSE
    // means the system sets no focus.
    if (!UpdateData(FALSE)) {
        EndDialog(-1);
        return FALSE;
    }
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) return;  // the exchange told the user what is wrong; the dialog stays
    EndDialog(IDOK);
}

// No exchange runs on cancel, so the variables keep their values.
void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
    if (CWnd::PreTranslateMessage(pMsg)) return TRUE;
    // Esc in a multi-line edit would stay in the edit: it cancels the dialog as it does elsewhere,
    // unless the dialog's Cancel button is disabled.
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_ESCAPE || pMsg->wParam == VK_CANCEL) &&
        (::GetWindowLongA(pMsg->hwnd, GWL_STYLE) & ES_MULTILINE)) {
        // A 16-byte buffer is enough to compare against "Edit"; longer class names are cut short
        // and do not match.
        char cls[16] = {};
        ::GetClassNameA(pMsg->hwnd, cls, int(sizeof cls));
        // Only edits that belong to this dialog count.
        if (strcasecmp(cls, "Edit") == 0 && (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd))) {
            HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL);
            if (!cancel || ::IsWindowEnabled(cancel)) {
                ::SendMessageA(m_hWnd, WM_COMMAND, IDCANCEL, 0);
                return TRUE;
            }
        }
    }
    // keyboard and mouse input of the dialog and its controls: the dialog keys
    bool input = (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) ||
                 (pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST);
    if (!input) return FALSE;
    // IsDialogMessageA handles Tab, the arrow keys, Enter and Esc for the dialog's controls.
    return ::IsDialogMessageA(m_hWnd, pMsg);
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    // commands (not control notifications) go on to the owner and then the application
    if (nCode != CN_COMMAND || !IS_COMMAND_ID(nID) || nID >= 0xf000) return FALSE;
    // The owner is asked only when its wrapper is the permanent one for its handle.
    if (CWnd* owner = GetParent())
        if (FromHandlePermanent(owner->m_hWnd) == owner && owner->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    if (CWinThread* t = AfxGetThread())
        if (t->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return FALSE;
}
