// CPropertySheet and CPropertyPage over the window system's PropertySheetA.
#include <algorithm>

#include "afxdlgs.h"
#include "internal.h"

using namespace afxw;

namespace {
// Set only while PropertySheetA runs inside DoModal, and restored to the previous sheet
// afterwards, so a sheet opened from a page of another finds its own pages.
CPropertySheet* g_pSheetInit = nullptr;  // the sheet whose PropertySheetA is running
}

// ---------------------------------------------------------------- CPropertyPage

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption) : CDialog(nIDTemplate) {
    // MAKEINTRESOURCEA passes the numeric template id in the pointer.
    CommonConstruct(MAKEINTRESOURCEA(nIDTemplate), nIDCaption);
}

CPropertyPage::CPropertyPage(LPCSTR lpszTemplateName, UINT nIDCaption) : CDialog(lpszTemplateName) {
    CommonConstruct(lpszTemplateName, nIDCaption);
}

// The caption id is accepted and dropped.
void CPropertyPage::CommonConstruct(LPCSTR lpszTemplateName, UINT) {
    // (A caption id names a string resource, which this library does not keep: the sheet's
    // caption shows.)
    m_psp.dwSize = sizeof m_psp;
    m_psp.dwFlags = PSP_DEFAULT;
    m_psp.pszTemplate = lpszTemplateName;
    m_psp.pfnDlgProc = &CPropertyPage::AfxPageDlgProc;
    // lParam carries this object's address; BuildPropPageArray sets it again on the copy that the
    // sheet uses.
    m_psp.lParam = reinterpret_cast<LPARAM>(this);
}

// Only WM_INITDIALOG is handled here; every other message returns FALSE. After the page is
// subclassed, its messages reach the object through AfxWndProc.
INT_PTR CALLBACK CPropertyPage::AfxPageDlgProc(HWND hWnd, UINT nMsg, WPARAM, LPARAM lParam) {
    CWnd* pWnd = FromHandlePermanent(hWnd);
    if (nMsg != WM_INITDIALOG) return FALSE;
    // At WM_INITDIALOG, lParam points at the page's PROPSHEETPAGEA, whose lParam holds the page
    // object. The page is attached only if it belongs to the running sheet and has no window yet.
    if (!pWnd && lParam) {
        // the page's copy of its PROPSHEETPAGEA names the page object: one of the running sheet's
        auto* psp = reinterpret_cast<const PROPSHEETPAGEA*>(lParam);
        auto* page = reinterpret_cast<CPropertyPage*>(psp->lParam);
        CPropertySheet* sheet = g_pSheetInit;
        if (sheet && std::find(sheet->m_pages.begin(), sheet->m_pages.end(), page) != sheet->m_pages.end() &&
            !page->m_hWnd) {
            // The sheet is attached to the page's parent here if the sheet callback has not done
            // so already.
            if (!sheet->m_hWnd) sheet->AttachSheet(::GetParent(hWnd));
            if (AttachAndSubclass(page, hWnd)) pWnd = page;
        }
    }
    CDialog* pDlg = dynamic_cast<CDialog*>(pWnd);
    // Returns OnInitDialog's answer; with no dialog object, TRUE lets the dialog manager set the
    // focus.
    return pDlg ? pDlg->OnInitDialog() : TRUE;
}

void CPropertyPage::CancelToClose() {
    // Posted, not sent; before the sheet window exists this does nothing.
    if (m_pSheet && m_pSheet->m_hWnd) ::PostMessageA(m_pSheet->m_hWnd, PSM_CANCELTOCLOSE, 0, 0);
}

// PSM_CHANGED or PSM_UNCHANGED names this page's window, so the sheet tracks each page separately.
// Without a sheet window nothing is sent.
void CPropertyPage::SetModified(BOOL bChanged) {
    if (m_pSheet && m_pSheet->m_hWnd)
        ::SendMessageA(m_pSheet->m_hWnd, bChanged ? PSM_CHANGED : PSM_UNCHANGED, (WPARAM)m_hWnd, 0);
}

// The first activation after DoModal leaves the controls alone. Each later one writes the members
// back into the controls with UpdateData(FALSE).
BOOL CPropertyPage::OnSetActive() {
    if (m_bFirstSetActive)
        m_bFirstSetActive = FALSE;
    else
        UpdateData(FALSE);
    return TRUE;
}

// UpdateData(TRUE) reads and checks the controls; FALSE keeps the page from being left.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}
// Apply runs OnOK and never refuses.
BOOL CPropertyPage::OnApply() {
    OnOK();
    return TRUE;
}
void CPropertyPage::OnReset() { OnCancel(); }
BOOL CPropertyPage::OnQueryCancel() { return TRUE; }
LRESULT CPropertyPage::OnWizardBack() { return 0; }
LRESULT CPropertyPage::OnWizardNext() { return 0; }
BOOL CPropertyPage::OnWizardFinish() { return TRUE; }

// The sheet does the dialog keys of its pages.
BOOL CPropertyPage::PreTranslateMessage(MSG* pMsg) { return CWnd::PreTranslateMessage(pMsg); }

// The dialog's own handling gets the first chance, then the page notification codes are turned
// into the overridable calls. Codes not listed return FALSE.
BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (CDialog::OnNotify(wParam, lParam, pResult)) return TRUE;
    const NMHDR* nm = reinterpret_cast<const NMHDR*>(lParam);
    switch (nm->code) {
    case PSN_SETACTIVE: *pResult = OnSetActive() ? 0 : -1; break;
    // For PSN_KILLACTIVE a nonzero result keeps the page, so a FALSE from OnKillActive becomes 1.
    case PSN_KILLACTIVE: *pResult = !OnKillActive(); break;
    case PSN_APPLY: *pResult = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE; break;
    case PSN_RESET: OnReset(); break;
    // A nonzero result stops the cancel, so OnQueryCancel returning FALSE gives 1.
    case PSN_QUERYCANCEL: *pResult = !OnQueryCancel(); break;
    case PSN_WIZNEXT: *pResult = OnWizardNext(); break;
    case PSN_WIZBACK: *pResult = OnWizardBack(); break;
    // A nonzero result keeps the wizard open, so a FALSE from OnWizardFinish gives 1.
    case PSN_WIZFINISH: *pResult = !OnWizardFinish(); break;
    case PSN_HELP: SendMessage(WM_COMMAND, ID_HELP); break;
    default: return FALSE;
    }
    // the answer is the message's result and, for the dialog manager, the dialog's result too
    if (m_hWnd) ::SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, *pResult);
    // TRUE here for each handled code, including PSN_RESET and PSN_HELP, whose *pResult is
    // whatever the caller put there.
    return TRUE;
}

// ---------------------------------------------------------------- CPropertySheet

IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

CPropertySheet::CPropertySheet(UINT, CWnd* pParentWnd, UINT iSelectPage) { CommonConstruct(pParentWnd, iSelectPage); }

CPropertySheet::CPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage) : m_strCaption(pszCaption) {
    CommonConstruct(pParentWnd, iSelectPage);
}

CPropertySheet::~CPropertySheet() = default;

// PSH_PROPSHEETPAGE tells PropertySheetA that ppsp is an array of page structures rather than page
// handles.
void CPropertySheet::CommonConstruct(CWnd* pParentWnd, UINT iSelectPage) {
    m_psh.dwSize = sizeof m_psh;
    m_psh.dwFlags = PSH_PROPSHEETPAGE;
    m_psh.nStartPage = iSelectPage;
    m_pParentWnd = pParentWnd;
}

// A null page is ignored. The page learns its sheet so that SetModified and CancelToClose can
// reach the sheet window.
void CPropertySheet::AddPage(CPropertyPage* pPage) {
    if (!pPage) return;
    m_pages.push_back(pPage);
    pPage->m_pSheet = this;
}

void CPropertySheet::RemovePage(CPropertyPage* pPage) { RemovePage(GetPageIndex(pPage)); }

// An index of -1, such as GetPageIndex gives for an unknown page, or any index out of range, is
// ignored, and so is every call while the sheet window exists.
void CPropertySheet::RemovePage(int nPage) {
    if (nPage < 0 || nPage >= GetPageCount() || m_hWnd) return;  // pages leave a sheet before it runs
    m_pages[size_t(nPage)]->m_pSheet = nullptr;
    m_pages.erase(m_pages.begin() + nPage);
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const {
    return nPage >= 0 && nPage < GetPageCount() ? m_pages[size_t(nPage)] : nullptr;
}

int CPropertySheet::GetPageIndex(CPropertyPage* pPage) const {
    auto it = std::find(m_pages.begin(), m_pages.end(), pPage);
    return it == m_pages.end() ? -1 : int(it - m_pages.begin());
}

// Before the sheet runs this is the stored start page, which may still be out of range. While it
// runs, the current page's window is matched against the pages, and -1 means no match.
int CPropertySheet::GetActiveIndex() const {
    if (!m_hWnd) return int(m_psh.nStartPage);
    HWND h = reinterpret_cast<HWND>(::SendMessageA(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0));
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (h && m_pages[i]->m_hWnd == h) return int(i);
    return -1;
}

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(GetActiveIndex()); }

// Before running, only the start page is stored; DoModal clamps it. While running, the index goes
// to the sheet as a PSM_SETCURSEL message.
BOOL CPropertySheet::SetActivePage(int nPage) {
    if (nPage < 0 || nPage >= GetPageCount()) return FALSE;
    if (!m_hWnd) {
        m_psh.nStartPage = UINT(nPage);
        return TRUE;
    }
    return BOOL(::SendMessageA(m_hWnd, PSM_SETCURSEL, WPARAM(nPage), 0));
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* pPage) { return SetActivePage(GetPageIndex(pPage)); }

// The caption is stored too, so the next DoModal shows it.
void CPropertySheet::SetTitle(LPCSTR lpszText, UINT nStyle) {
    m_strCaption = lpszText;
    if (m_hWnd) ::SendMessageA(m_hWnd, PSM_SETTITLEA, nStyle, (LPARAM)lpszText);
}

void CPropertySheet::SetWizardButtons(DWORD dwFlags) {
    if (m_hWnd) ::PostMessageA(m_hWnd, PSM_SETWIZBUTTONS, 0, LPARAM(dwFlags));
}

void CPropertySheet::SetFinishText(LPCSTR lpszText) {
    if (m_hWnd) ::SendMessageA(m_hWnd, PSM_SETFINISHTEXTA, 0, (LPARAM)lpszText);
}

void CPropertySheet::PressButton(int nButton) {
    if (m_hWnd) ::PostMessageA(m_hWnd, PSM_PRESSBUTTON, WPARAM(nButton), 0);
}

// Sets m_bEnded so that DoModal returns nEndID in place of what PropertySheetA returns.
void CPropertySheet::EndDialog(int nEndID) {
    m_nModalResult = nEndID;
    m_bEnded = TRUE;
    if (m_hWnd) ::EndDialog(m_hWnd, nEndID);
}

// Rebuilt on each DoModal from each page's m_psp. The resource instance, procedure and back
// pointer are set on the copy, and m_psh.ppsp points into this vector while PropertySheetA runs.
void CPropertySheet::BuildPropPageArray() {
    m_ppsp.clear();
    for (CPropertyPage* p : m_pages) {
        PROPSHEETPAGEA psp = p->m_psp;
        psp.dwSize = sizeof psp;
        psp.hInstance = AfxGetResourceHandle();
        psp.pfnDlgProc = &CPropertyPage::AfxPageDlgProc;
        psp.lParam = reinterpret_cast<LPARAM>(p);
        m_ppsp.push_back(psp);
    }
}

// PSCB_INITIALIZED arrives after the sheet window is made and before it shows; the sheet is
// attached then.
int CALLBACK CPropertySheet::AfxPropSheetCallback(HWND hWnd, UINT message, LPARAM) {
    if (message == PSCB_INITIALIZED && hWnd && g_pSheetInit) g_pSheetInit->AttachSheet(hWnd);
    return 0;
}

// A second call, or a null handle, is ignored. The size flags are reset so WindowProc can tell
// whether WM_SIZE has reached this object.
void CPropertySheet::AttachSheet(HWND hWnd) {
    if (m_hWnd || !hWnd) return;
    m_bSized = FALSE;
    m_bShownOnce = FALSE;
    SubclassWindow(hWnd);
}

// A WM_SIZE sent while the sheet was being made went to the window before it was subclassed. If
// none has arrived by the first show, one is sent with the current client size.
LRESULT CPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SIZE) m_bSized = TRUE;
    if (message == WM_SHOWWINDOW && wParam && !m_bShownOnce) {
        m_bShownOnce = TRUE;
        // The sheet was sized while it was being made, before this object took its messages: it
        // hears that size once before it is first seen.
        if (!m_bSized) {
            RECT rc{};
            ::GetClientRect(m_hWnd, &rc);
            ::SendMessageA(m_hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.right - rc.left, rc.bottom - rc.top));
            // A handler of that WM_SIZE may have destroyed the sheet; with no handle left, the
            // show message is not passed on.
            if (!m_hWnd) return 0;
        }
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

INT_PTR CPropertySheet::DoModal() {
    // Returns -1 when the sheet is already shown or running, or has no pages.
    if (m_hWnd || m_bRunning || m_pages.empty()) return -1;
    InstallMessageFilter();
    BuildPropPageArray();
    for (CPropertyPage* p : m_pages) {
        p->m_pSheet = this;
        p->m_bFirstSetActive = TRUE;
    }
    m_psh.dwSize = sizeof m_psh;
    // PSH_USECALLBACK is what makes AfxPropSheetCallback run; PSH_MODELESS is cleared so
    // PropertySheetA does not return until the sheet closes.
    m_psh.dwFlags |= PSH_PROPSHEETPAGE | PSH_USECALLBACK;
    m_psh.dwFlags &= ~PSH_MODELESS;
    m_psh.pfnCallback = &CPropertySheet::AfxPropSheetCallback;
    m_psh.hInstance = AfxGetResourceHandle();
    m_psh.pszCaption = m_strCaption;
    m_psh.nPages = UINT(m_ppsp.size());
    m_psh.ppsp = m_ppsp.data();
    // An out-of-range start page falls back to 0: start 5 with 3 pages shows page 0.
    if (m_psh.nStartPage >= m_psh.nPages) m_psh.nStartPage = 0;
    HWND top = nullptr;
    HWND owner = GetSafeOwner_(m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr, &top);
    m_psh.hwndParent = owner;
    m_bEnded = FALSE;
    m_nModalResult = 0;

    // The previous running sheet is kept so that a sheet opened from inside another's pages
    // restores it on return.
    CPropertySheet* prev = g_pSheetInit;
    g_pSheetInit = this;
    m_bRunning = TRUE;
    INT_PTR r = ::PropertySheetA(&m_psh);
    m_bRunning = FALSE;
    g_pSheetInit = prev;
    if (top) ::EnableWindow(top, TRUE);
    // the windows are gone: nothing keeps their handles
    if (m_hWnd) Detach();
    for (CPropertyPage* p : m_pages)
        if (p->m_hWnd) p->Detach();
    // PropertySheetA's negative result is an error, and 0 means cancelled. Otherwise the result is
    // ID_WIZFINISH for a wizard and IDOK for anything else, unless EndDialog set one first.
    if (r < 0) return -1;
    if (m_bEnded) return m_nModalResult;
    if (r == 0) return IDCANCEL;
    return (m_psh.dwFlags & PSH_WIZARD) ? ID_WIZFINISH : IDOK;
}

BOOL CPropertySheet::PreTranslateMessage(MSG* pMsg) {
    // The window system's sheet loop does the sheet's keys; nothing more to do here.
    return CWnd::PreTranslateMessage(pMsg);
}
