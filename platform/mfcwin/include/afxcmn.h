// Wrappers of the common controls: the progress bar and the animation control.
#pragma once
#include "afxwin.h"
#include "commctrl.h"

class CProgressCtrl : public CWnd {
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    CProgressCtrl() = default;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    void SetRange(short nLower, short nUpper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(nLower, nUpper)); }
    void SetRange32(int nLower, int nUpper) { SendMessage(PBM_SETRANGE32, WPARAM(nLower), LPARAM(nUpper)); }
    void GetRange(int& nLower, int& nUpper) const;
    // The previous position.
    int SetPos(int nPos) { return int(short(LOWORD(SendMessage(PBM_SETPOS, WPARAM(nPos), 0)))); }
    int GetPos() const { return int(::SendMessageA(m_hWnd, PBM_GETPOS, 0, 0)); }
    int OffsetPos(int nPos) { return int(short(LOWORD(SendMessage(PBM_DELTAPOS, WPARAM(nPos), 0)))); }
    int SetStep(int nStep) { return int(short(LOWORD(SendMessage(PBM_SETSTEP, WPARAM(nStep), 0)))); }
    int StepIt() { return int(short(LOWORD(SendMessage(PBM_STEPIT, 0, 0)))); }
};

class CAnimateCtrl : public CWnd {
    DECLARE_DYNAMIC(CAnimateCtrl)
public:
    CAnimateCtrl() = default;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // An "AVI" resource of the program (or NULL: close the clip and leave the control empty).
    BOOL Open(LPCSTR lpszFileName) { return BOOL(SendMessage(ACM_OPENA, 0, (LPARAM)lpszFileName)); }
    BOOL Open(UINT nID) { return Open(MAKEINTRESOURCEA(nID)); }
    // Frames nFrom to nTo (0xFFFF: the last), nRep times (-1: without end).
    BOOL Play(UINT nFrom, UINT nTo, UINT nRep) {
        return BOOL(SendMessage(ACM_PLAY, WPARAM(INT_PTR(int(nRep))), MAKELPARAM(nFrom, nTo)));
    }
    BOOL Stop() { return BOOL(SendMessage(ACM_STOP, 0, 0)); }
    BOOL Close() { return Open(static_cast<LPCSTR>(nullptr)); }
    BOOL Seek(UINT nTo) { return Play(nTo, nTo, 1); }
    BOOL IsPlaying() const { return BOOL(::SendMessageA(m_hWnd, ACM_ISPLAYING, 0, 0)); }
};
