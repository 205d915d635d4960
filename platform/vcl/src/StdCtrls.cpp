/*
 * Implements edit, memo, label, combo box, group box and button controls on top of the standard
 * window classes. The edit and the combo box keep their text in text_ until their window exists,
 * then write it in HandleCreated. After that, property changes are forwarded as messages.
 * Notifications come back to WndProc as CN_COMMAND or CN_DRAWITEM, where they fire OnChange or
 * Click, and an edit first passes every message that would change its text through CanChange. Memo
 * lines are parsed again from the window text on each call, while combo items live in their own
 * vector, which is mirrored into the window.
 */
#include "StdCtrls.h"

#include <algorithm>

#include "Forms.h"
#include "controls.h"
#include "user_testing.h"
#include "vcl_internal.h"
#include "wingdi.h"
#include "winuser.h"

// ---- TCustomEdit ----
TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
    color_ = clWindow;
    Brush->SetColor(clWindow);
    tabStop_ = true;
    width_ = 121;
    height_ = 21;
}

void TCustomEdit::CreateParams(TCreateParams& p) {
    p.ClassName = "EDIT";
    // ES_AUTOHSCROLL lets a single line scroll past the right edge.
    p.Style = WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | ES_AUTOHSCROLL;
    if (readOnly_) p.Style |= ES_READONLY;
    if (passwordChar_) p.Style |= ES_PASSWORD;
    // A single border becomes the sunken client edge; a bevel without a border uses a thin
    // WS_BORDER instead.
    if (borderStyle_ == bsSingle) p.ExStyle |= WS_EX_CLIENTEDGE;
    else if (bevelKind_ != bkNone) p.Style |= WS_BORDER;
}

void TCustomEdit::HandleCreated() {
    if (passwordChar_) SendMessageA(hwnd_, EM_SETPASSWORDCHAR, WPARAM(static_cast<unsigned char>(passwordChar_)), 0);
    // MaxLength 0: no limit of the control's own (an entry is as long as its writer made it)
    SendMessageA(hwnd_, EM_LIMITTEXT, WPARAM(maxLength_ > 0 ? maxLength_ : 0x7FFFFFFE), 0);
    if (!text_.IsEmpty()) {
        // The initial text is written with settingText_ set, and the undo buffer is emptied so the
        // starting text can't be undone.
        settingText_ = true;
        SetWindowTextA(hwnd_, text_.c_str());
        settingText_ = false;
        SendMessageA(hwnd_, EM_EMPTYUNDOBUFFER, 0, 0);
    }
}

AnsiString TCustomEdit::GetText() const {
    // Once the window exists, its text is what counts; text_ only holds the text from before
    // creation.
    if (hwnd_) return AnsiString(user_testing::Text(hwnd_));
    return text_;
}

void TCustomEdit::SetText(const AnsiString& v) {
    text_ = v;
    if (!hwnd_) return;
    settingText_ = true;
    SetWindowTextA(hwnd_, v.c_str());
    settingText_ = false;
    // Text set by the program moves the caret to the start, empties undo and clears Modified.
    SendMessageA(hwnd_, EM_SETSEL, 0, 0);
    SendMessageA(hwnd_, EM_EMPTYUNDOBUFFER, 0, 0);
    SendMessageA(hwnd_, EM_SETMODIFY, FALSE, 0);
    // For a memo, OnChange fires here because WndProc ignores the EN_CHANGE raised while
    // settingText_ was set.
    if (OnChange && MultiLine()) OnChange(this);
}

void TCustomEdit::SetPasswordChar(const char& c) {
    passwordChar_ = c;
    if (hwnd_) {
        SendMessageA(hwnd_, EM_SETPASSWORDCHAR, WPARAM(static_cast<unsigned char>(c)), 0);
        LONG st = GetWindowLongA(hwnd_, GWL_STYLE);
        // The ES_PASSWORD style is changed along with the mask character, and the repaint shows
        // the result.
        SetWindowLongA(hwnd_, GWL_STYLE, c ? (st | ES_PASSWORD) : (st & ~LONG(ES_PASSWORD)));
        InvalidateRect(hwnd_, nullptr, TRUE);
    }
}

void TCustomEdit::SetReadOnly(const bool& v) {
    readOnly_ = v;
    if (hwnd_) SendMessageA(hwnd_, EM_SETREADONLY, v, 0);
}

void TCustomEdit::SetMaxLength(const int& v) {
    maxLength_ = v;
    if (hwnd_) SendMessageA(hwnd_, EM_LIMITTEXT, WPARAM(v > 0 ? v : 0x7FFFFFFE), 0);
}

void TCustomEdit::SetBorderStyle(const TBorderStyle& v) {
    borderStyle_ = v;
    ApplyBorder();
}

void TCustomEdit::SetBevelKind(const TBevelKind& v) {
    bevelKind_ = v;
    ApplyBorder();
}

// The frame follows BorderStyle and BevelKind in place: the window keeps its text, focus and place.
void TCustomEdit::ApplyBorder() {
    if (!hwnd_) return;
    TCreateParams p;
    // Only WS_BORDER and WS_EX_CLIENTEDGE are taken from the recomputed parameters.
    // SWP_FRAMECHANGED then makes the window recompute its non-client area.
    CreateParams(p);
    LONG st = GetWindowLongA(hwnd_, GWL_STYLE);
    st = (st & ~LONG(WS_BORDER)) | LONG(p.Style & WS_BORDER);
    LONG ex = GetWindowLongA(hwnd_, GWL_EXSTYLE);
    ex = (ex & ~LONG(WS_EX_CLIENTEDGE)) | LONG(p.ExStyle & WS_EX_CLIENTEDGE);
    SetWindowLongA(hwnd_, GWL_STYLE, st);
    SetWindowLongA(hwnd_, GWL_EXSTYLE, ex);
    SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    InvalidateRect(hwnd_, nullptr, TRUE);
}

int TCustomEdit::GetSelStart() const {
    DWORD s = 0, e = 0;
    // EM_GETSEL writes the start and end into the two DWORDs; without a window the result is 0.
    if (hwnd_) SendMessageA(hwnd_, EM_GETSEL, (WPARAM)&s, (LPARAM)&e);
    return int(s);
}
void TCustomEdit::SetSelStart(const int& v) {
    if (hwnd_) SendMessageA(hwnd_, EM_SETSEL, WPARAM(v), LPARAM(v));
}
int TCustomEdit::GetSelLength() const {
    DWORD s = 0, e = 0;
    if (hwnd_) SendMessageA(hwnd_, EM_GETSEL, (WPARAM)&s, (LPARAM)&e);
    return int(e - s);
}
void TCustomEdit::SetSelLength(const int& v) {
    if (hwnd_) {
        // The selection extends from the current start. Example: start 3 and length 2 select
        // positions 3 to 5.
        int s = GetSelStart();
        SendMessageA(hwnd_, EM_SETSEL, WPARAM(s), LPARAM(s + v));
    }
}
AnsiString TCustomEdit::GetSelText() const {
    AnsiString t = GetText();
    // SubString counts from 1, hence the +1 on the 0-based start.
    return t.SubString(GetSelStart() + 1, GetSelLength());
}
void TCustomEdit::SetSelText(const AnsiString& v) {
    // EM_REPLACESEL, like the cut, paste, clear and undo messages below, is one of the messages
    // WndProc checks against CanChange.
    if (hwnd_) Perform(EM_REPLACESEL, TRUE, (LPARAM)v.c_str());
}
bool TCustomEdit::GetModified() const { return hwnd_ && SendMessageA(hwnd_, EM_GETMODIFY, 0, 0); }
void TCustomEdit::SetModified(const bool& v) {
    if (hwnd_) SendMessageA(hwnd_, EM_SETMODIFY, v, 0);
}
bool TCustomEdit::GetCanUndo() const { return hwnd_ && SendMessageA(hwnd_, EM_CANUNDO, 0, 0); }

void TCustomEdit::SelectAll() {
    if (hwnd_) SendMessageA(hwnd_, EM_SETSEL, 0, -1);
}
void TCustomEdit::ClearSelection() {
    if (hwnd_) Perform(WM_CLEAR, 0, 0);
}
void TCustomEdit::CopyToClipboard() {
    if (hwnd_) Perform(WM_COPY, 0, 0);
}
void TCustomEdit::CutToClipboard() {
    if (hwnd_) Perform(WM_CUT, 0, 0);
}
void TCustomEdit::PasteFromClipboard() {
    if (hwnd_) Perform(WM_PASTE, 0, 0);
}
void TCustomEdit::Undo() {
    if (hwnd_) Perform(EM_UNDO, 0, 0);
}
void TCustomEdit::ClearUndo() {
    if (hwnd_) SendMessageA(hwnd_, EM_EMPTYUNDOBUFFER, 0, 0);
}

void TCustomEdit::WndProc(TMessage& m) {
    switch (m.Msg) {
    case WM_CHAR: {
        unsigned char c = static_cast<unsigned char>(m.WParam);
        // Printable characters, backspace (8) and Ctrl+V, Ctrl+X, Ctrl+Z (0x16, 0x18, 0x1A) change
        // the text. Enter (13) changes it only in a memo.
        bool changes = c >= 0x20 || c == 8 || c == 0x16 || c == 0x18 || c == 0x1A || (c == 13 && MultiLine());
        // A read-only control skips CanChange, since ES_READONLY already makes the window refuse
        // the edit.
        if (changes && !readOnly_ && !CanChange()) return;
        break;
    }
    case WM_KEYDOWN: {
        bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
        // Delete, Ctrl+X, Ctrl+V, Ctrl+Z and Shift+Insert (paste) arrive as key-downs that change
        // the text.
        bool changes = m.WParam == VK_DELETE || (ctrl && (m.WParam == 'X' || m.WParam == 'V' || m.WParam == 'Z')) ||
                       (shift && m.WParam == VK_INSERT);
        if (changes && !readOnly_ && !CanChange()) return;
        break;
    }
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO:
    case EM_UNDO:
    case EM_REPLACESEL:
        if (!readOnly_ && !CanChange()) return;
        break;
    case vcl::CN_COMMAND:
        // a memo's text set by the program reports its change from SetText
        if (HIWORD(m.WParam) == EN_CHANGE && OnChange && !(settingText_ && MultiLine())) OnChange(this);
        return;
    }
    TWinControl::WndProc(m);
}

TEdit::TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}

// ---- memo ----
namespace {
// A TStrings view that stores no lines of its own. Every read splits the memo's current text, and
// every change joins the lines with CRLF and sets the text again.
class MemoLines : public TStrings {
public:
    explicit MemoLines(TCustomMemo* m) : m_(m) {}
    // CR, LF and CRLF each end a line, and a final terminator adds no empty line. Example:
    // "a\r\n\r\nb\n" gives a, an empty line, then b.
    std::vector<AnsiString> Split() const {
        std::vector<AnsiString> out;
        std::string t = m_->GetText().str();
        if (t.empty()) return out;
        size_t i = 0;
        std::string cur;
        while (i < t.size()) {
            char c = t[i];
            if (c == '\r' || c == '\n') {
                out.emplace_back(cur);
                cur.clear();
                if (c == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
                ++i;
                continue;
            }
            cur += c;
            ++i;
        }
        if (!cur.empty()) out.emplace_back(cur);
        return out;
    }
    void Join(const std::vector<AnsiString>& v) {
        std::string t;
        for (size_t i = 0; i < v.size(); ++i) {
            if (i) t += "\r\n";
            t += v[i].str();
        }
        // SetText updates the memo, and Changed then notifies listeners of the list.
        m_->SetText(AnsiString(t));
        Changed();
    }
    int Count() const override { return int(Split().size()); }
    AnsiString Get(int i) const override {
        auto v = Split();
        return i >= 0 && size_t(i) < v.size() ? v[size_t(i)] : AnsiString();
    }
    void Put(int i, const AnsiString& s) override {
        auto v = Split();
        // An out-of-range index changes no line, but the text is still rewritten with CRLF
        // separators.
        if (i >= 0 && size_t(i) < v.size()) v[size_t(i)] = s;
        Join(v);
    }
    void Insert(int i, const AnsiString& s) override {
        auto v = Split();
        // A negative or too-large index appends the line at the end.
        size_t at = i < 0 ? v.size() : std::min(size_t(i), v.size());
        v.insert(v.begin() + long(at), s);
        Join(v);
    }
    void Delete(int i) override {
        auto v = Split();
        if (i >= 0 && size_t(i) < v.size()) v.erase(v.begin() + i);
        Join(v);
    }
    void Clear() override {
        m_->SetText("");
        Changed();
    }

private:
    TCustomMemo* m_;
};
}  // namespace

TCustomMemo::TCustomMemo(TComponent* AOwner) : TCustomEdit(AOwner), Lines(new MemoLines(this)) {
    width_ = 185;
    height_ = 89;
}
TCustomMemo::~TCustomMemo() { delete Lines; }

void TCustomMemo::CreateParams(TCreateParams& p) {
    TCustomEdit::CreateParams(p);
    // The edit's ES_AUTOHSCROLL is removed and comes back only without WordWrap, so word-wrapped
    // memos break lines at the right edge.
    p.Style &= ~DWORD(ES_AUTOHSCROLL);
    p.Style |= ES_MULTILINE | ES_AUTOVSCROLL;
    if (wantReturns_) p.Style |= ES_WANTRETURN;
    if (!WordWrap) p.Style |= ES_AUTOHSCROLL;
    // Only a vertical scroll bar is added, for ssVertical or ssBoth.
    if (ScrollBars == ssVertical || ScrollBars == ssBoth) p.Style |= WS_VSCROLL;
}

void TCustomMemo::WndProc(TMessage& m) { TCustomEdit::WndProc(m); }

TMemo::TMemo(TComponent* AOwner) : TCustomMemo(AOwner) {}

// ---- TLabel ----
TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
    width_ = 32;
    height_ = 13;
}

void TLabel::SetText(const AnsiString& v) {
    TControl::SetText(v);
    // AdjustSize runs after every text change so an auto-sized label fits its text.
    AdjustSize();
    Invalidate();
}
void TLabel::SetTransparent(const bool& v) {
    transparent_ = v;
    Invalidate();
}
void TLabel::SetAutoSize(const bool& v) {
    autoSize_ = v;
    AdjustSize();
}
void TLabel::FontChanged() {
    TControl::FontChanged();
    AdjustSize();
}

void TLabel::AdjustSize() {
    if (!autoSize_) return;
    // Measures with the screen DC and the label's font, so no window is needed.
    HDC dc = GetDC(nullptr);
    HGDIOBJ of = SelectObject(dc, Font->Handle());
    // Single-line text is measured in a rectangle 10000 pixels wide. With word wrap the current
    // width stays fixed and only the height follows the text.
    RECT r{0, 0, WordWrap ? width_ : 10000, 0};
    // Empty text is measured as a space, which gives one line's height; the width is then set to
    // 0.
    AnsiString t = text_.IsEmpty() ? AnsiString(" ") : text_;
    DrawTextA(dc, t.c_str(), t.Length(), &r, DT_CALCRECT | DT_NOPREFIX | (WordWrap ? DT_WORDBREAK : DT_SINGLELINE));
    SelectObject(dc, of);
    ReleaseDC(nullptr, dc);
    int w = text_.IsEmpty() ? 0 : int(r.right);
    SetBounds(left_, top_, WordWrap ? width_ : w, int(r.bottom));
}

void TLabel::Paint(TCanvas& canvas) {
    HDC dc = canvas.GetHandle();
    RECT r{0, 0, width_, height_};
    if (!transparent_) {
        canvas.Brush->SetColor(color_);
        canvas.FillRect(Rect(0, 0, width_, height_));
    }
    HGDIOBJ of = SelectObject(dc, Font->Handle());
    SetBkMode(dc, TRANSPARENT);
    UINT fmt = DT_NOPREFIX | (WordWrap ? DT_WORDBREAK : DT_SINGLELINE);
    if (Alignment == taCenter) fmt |= DT_CENTER;
    if (Alignment == taRightJustify) fmt |= DT_RIGHT;
    // A disabled label is drawn in the highlight colour one pixel down and right, then in the
    // shadow colour at its normal place.
    if (!enabled_) {
        SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
        RECT r1 = r;
        OffsetRect(&r1, 1, 1);
        DrawTextA(dc, text_.c_str(), text_.Length(), &r1, fmt);
        SetTextColor(dc, GetSysColor(COLOR_BTNSHADOW));
    } else {
        SetTextColor(dc, ColorToRGB(Font->GetColor()));
    }
    DrawTextA(dc, text_.c_str(), text_.Length(), &r, fmt);
    SelectObject(dc, of);
}

// ---- TComboBox ----
int TComboBoxStrings::Count() const { return int(items_.size()); }
AnsiString TComboBoxStrings::Get(int i) const { return i >= 0 && size_t(i) < items_.size() ? items_[size_t(i)] : AnsiString(); }
void TComboBoxStrings::Put(int i, const AnsiString& s) {
    if (i < 0 || size_t(i) >= items_.size()) return;
    items_[size_t(i)] = s;
    // A replaced item is not changed in place in the window; SyncItems refills the whole window
    // list from items_.
    box_->SyncItems();
    Changed();
}
void TComboBoxStrings::Insert(int i, const AnsiString& s) {
    // A negative or too-large index appends, and the same position is sent to the window so both
    // lists stay in step.
    size_t at = i < 0 ? items_.size() : std::min(size_t(i), items_.size());
    items_.insert(items_.begin() + long(at), s);
    if (box_->hwnd_) SendMessageA(box_->hwnd_, CB_INSERTSTRING, WPARAM(at), (LPARAM)s.c_str());
    Changed();
}
void TComboBoxStrings::Delete(int i) {
    if (i < 0 || size_t(i) >= items_.size()) return;
    items_.erase(items_.begin() + i);
    if (box_->hwnd_) SendMessageA(box_->hwnd_, CB_DELETESTRING, WPARAM(i), 0);
    Changed();
}
void TComboBoxStrings::Clear() {
    items_.clear();
    if (box_->hwnd_) SendMessageA(box_->hwnd_, CB_RESETCONTENT, 0, 0);
    Changed();
}

TComboBox::TComboBox(TComponent* AOwner) : TWinControl(AOwner), Items(new TComboBoxStrings(this)) {
    color_ = clWindow;
    Brush->SetColor(clWindow);
    tabStop_ = true;
    width_ = 145;
    height_ = 21;
}
TComboBox::~TComboBox() {
    // The window is destroyed before the item list it mirrors is freed.
    DestroyHandle();
    delete Items;
}

void TComboBox::CreateParams(TCreateParams& p) {
    p.ClassName = "COMBOBOX";
    p.Style = WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | WS_VSCROLL | (Style == csDropDownList ? CBS_DROPDOWNLIST : CBS_DROPDOWN | CBS_AUTOHSCROLL);
}

void TComboBox::HandleCreated() {
    SyncItems();
    if (!text_.IsEmpty()) SetWindowTextA(hwnd_, text_.c_str());
}

// The combo box is one field high on the screen; the dropped list takes the room asked for at
// creation.
void TComboBox::SetBounds(int l, int t, int w, int h) { TControl::SetBounds(l, t, w, h); }

void TComboBox::SyncItems() {
    if (!hwnd_) return;
    auto* s = static_cast<TComboBoxStrings*>(Items);
    // The text is saved and written back after the refill, because CB_RESETCONTENT clears it.
    AnsiString keep = GetText();
    SendMessageA(hwnd_, CB_RESETCONTENT, 0, 0);
    for (const AnsiString& i : s->items_) SendMessageA(hwnd_, CB_ADDSTRING, 0, (LPARAM)i.c_str());
    SetWindowTextA(hwnd_, keep.c_str());
}

AnsiString TComboBox::GetText() const {
    if (hwnd_) return AnsiString(user_testing::Text(hwnd_));
    return text_;
}

void TComboBox::SetText(const AnsiString& v) {
    text_ = v;
    if (!hwnd_) return;
    // IndexOf gives -1 for text that is not in the list, and that clears the selection.
    int i = Items->IndexOf(v);
    SendMessageA(hwnd_, CB_SETCURSEL, WPARAM(i), 0);
    // A drop-down list has no edit field, so its text can only come from the selected item.
    if (Style != csDropDownList) SetWindowTextA(hwnd_, v.c_str());
}

// Returns -1 without a window, the same value as no selection.
int TComboBox::GetItemIndex() const { return hwnd_ ? int(SendMessageA(hwnd_, CB_GETCURSEL, 0, 0)) : -1; }
void TComboBox::SetItemIndex(const int& v) {
    if (hwnd_) SendMessageA(hwnd_, CB_SETCURSEL, WPARAM(v), 0);
}
void TComboBox::Clear() {
    Items->Clear();
    SetText("");
}

void TComboBox::WndProc(TMessage& m) {
    if (m.Msg == vcl::CN_COMMAND) {
        WORD code = HIWORD(m.WParam);
        // Both typing in the edit field and picking from the list raise OnChange; no other command
        // notification is handled here.
        if ((code == CBN_EDITCHANGE || code == CBN_SELCHANGE) && OnChange) OnChange(this);
        return;
    }
    if (m.Msg == WM_SETFOCUS) {
        // Gaining focus makes this box the form's ActiveControl before the default handling runs.
        if (TCustomForm* f = Form()) f->ActiveControl = this;
    }
    TWinControl::WndProc(m);
}

// ---- TGroupBox ----
TGroupBox::TGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
    width_ = 185;
    height_ = 105;
}

// Children are placed inside the frame: 2 pixels in at the sides and bottom, and 15 at the top to
// leave room for the caption.
TRect TGroupBox::AlignRect() const { return Rect(2, 15, width_ - 2, height_ - 2); }

void TGroupBox::Paint(TCanvas& canvas) {
    HDC dc = canvas.GetHandle();
    canvas.Brush->SetColor(color_);
    canvas.FillRect(Rect(0, 0, width_, height_));
    HGDIOBJ of = SelectObject(dc, Font->Handle());
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    // The etched frame starts half a text line down, so the caption sits across its top edge.
    RECT frame{0, int(tm.tmHeight / 2), width_, height_};
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    if (!text_.IsEmpty()) {
        SIZE sz{};
        GetTextExtentPoint32A(dc, text_.c_str(), text_.Length(), &sz);
        // Blanks the frame line behind the caption, starting 8 pixels in and 2 pixels wider than
        // the text, which is then drawn at x 9.
        RECT tr{8, 0, 8 + int(sz.cx) + 2, int(tm.tmHeight)};
        HBRUSH b = CreateSolidBrush(ColorToRGB(color_));
        FillRect(dc, &tr, b);
        DeleteObject(b);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ColorToRGB(Font->GetColor()));
        TextOutA(dc, 9, 0, text_.c_str(), text_.Length());
    }
    SelectObject(dc, of);
}

// ---- TButton ----
TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) {
    tabStop_ = true;
    width_ = 75;
    height_ = 25;
}

void TButton::CreateParams(TCreateParams& p) {
    p.ClassName = "BUTTON";
    // BS_OWNERDRAW means the button's painting comes back to WndProc as CN_DRAWITEM.
    p.Style = WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | BS_OWNERDRAW;
}

void TButton::DrawFrame(HDC dc, const RECT& r, bool down) {
    RECT rc = r;
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    FillRect(dc, &rc, face);
    DeleteObject(face);
    // A focused or default button gets a black outer frame, and the raised or sunken edge is drawn
    // one pixel inside it.
    if (Focused() || Default) {
        HBRUSH black = CreateSolidBrush(0);
        FrameRect(dc, &rc, black);
        DeleteObject(black);
        InflateRect(&rc, -1, -1);
    }
    DrawEdge(dc, &rc, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
}

void TButton::DrawFocus(HDC dc, const RECT& r) {
    if (!Focused()) return;
    RECT f = r;
    InflateRect(&f, -4, -4);
    DrawFocusRect(dc, &f);
}

void TButton::DrawButton(HDC dc, const RECT& r, UINT state) {
    const bool down = state & ODS_SELECTED;
    DrawFrame(dc, r, down);
    HGDIOBJ of = SelectObject(dc, Font->Handle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, enabled_ ? ColorToRGB(Font->GetColor()) : GetSysColor(COLOR_GRAYTEXT));
    RECT tr = r;
    // A pressed button (ODS_SELECTED) gets a sunken edge, and its text moves one pixel down and
    // right.
    if (down) OffsetRect(&tr, 1, 1);
    AnsiString t = GetText();
    DrawTextA(dc, t.c_str(), t.Length(), &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, of);
    DrawFocus(dc, r);
}

void TButton::WndProc(TMessage& m) {
    switch (m.Msg) {
    case vcl::CN_COMMAND:
        if (HIWORD(m.WParam) == BN_CLICKED) Click();
        return;
    case vcl::CN_DRAWITEM: {
        // LParam carries the DRAWITEMSTRUCT, and a Result of TRUE reports the item as drawn.
        auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(m.LParam);
        DrawButton(di->hDC, di->rcItem, di->itemState);
        m.Result = TRUE;
        return;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        TWinControl::WndProc(m);
        // The button is repainted after each focus change so the black frame and the focus
        // rectangle follow the focus.
        InvalidateRect(hwnd_, nullptr, FALSE);
        return;
    }
    TWinControl::WndProc(m);
}
