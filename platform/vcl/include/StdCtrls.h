// The standard controls: edits, memos, labels, combo boxes, group boxes and push buttons.
#pragma once
#include "Controls.h"
#include "TStrings.h"

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TComboBoxStyle { csDropDown, csSimple, csDropDownList };
enum TTextLayout { tlTop, tlCenter, tlBottom };

// Single-line and multi-line edits over the platform's "EDIT" class. Text is code page 936.
class TCustomEdit : public TWinControl {
public:
    explicit TCustomEdit(TComponent* AOwner);

    AnsiString GetText() const override;
    // Setting the text from code clears the selection and the undo step.
    void SetText(const AnsiString& v) override;
    char GetPasswordChar() const { return passwordChar_; }
    void SetPasswordChar(const char& c);
    bool GetReadOnly() const { return readOnly_; }
    void SetReadOnly(const bool& v);
    int GetMaxLength() const { return maxLength_; }
    void SetMaxLength(const int& v);
    TBorderStyle GetBorderStyle() const { return borderStyle_; }
    void SetBorderStyle(const TBorderStyle& v);
    TBevelKind GetBevelKind() const { return bevelKind_; }
    void SetBevelKind(const TBevelKind& v);
    int GetSelStart() const;
    void SetSelStart(const int& v);
    int GetSelLength() const;
    void SetSelLength(const int& v);
    AnsiString GetSelText() const;
    void SetSelText(const AnsiString& v);
    bool GetModified() const;
    void SetModified(const bool& v);
    bool GetCanUndo() const;

    // "*" shows one star per character; an edit with a password character refuses copy and cut.
    Property<TCustomEdit, char, &TCustomEdit::GetPasswordChar, &TCustomEdit::SetPasswordChar> PasswordChar{this};
    Property<TCustomEdit, bool, &TCustomEdit::GetReadOnly, &TCustomEdit::SetReadOnly> ReadOnly{this};
    // In bytes; 0 = no limit of its own.
    Property<TCustomEdit, int, &TCustomEdit::GetMaxLength, &TCustomEdit::SetMaxLength> MaxLength{this};
    Property<TCustomEdit, TBorderStyle, &TCustomEdit::GetBorderStyle, &TCustomEdit::SetBorderStyle> BorderStyle{this};
    Property<TCustomEdit, TBevelKind, &TCustomEdit::GetBevelKind, &TCustomEdit::SetBevelKind> BevelKind{this};
    // Byte positions (0-based), as the edit control counts them.
    Property<TCustomEdit, int, &TCustomEdit::GetSelStart, &TCustomEdit::SetSelStart> SelStart{this};
    Property<TCustomEdit, int, &TCustomEdit::GetSelLength, &TCustomEdit::SetSelLength> SelLength{this};
    Property<TCustomEdit, AnsiString, &TCustomEdit::GetSelText, &TCustomEdit::SetSelText> SelText{this};
    Property<TCustomEdit, bool, &TCustomEdit::GetModified, &TCustomEdit::SetModified> Modified{this};
    ReadProperty<TCustomEdit, bool, &TCustomEdit::GetCanUndo> CanUndo{this};

    void Clear() { SetText(""); }
    void SelectAll();
    void ClearSelection();
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    void Undo();
    void ClearUndo();

    TNotifyEvent OnChange;

    void WndProc(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& p) override;
    void HandleCreated() override;
    bool Focusable() const override { return true; }
    bool WantsFocusOnClick() const override { return true; }
    // Multi-line edits (memos) say so.
    virtual bool MultiLine() const { return false; }
    // A data-aware edit may refuse a change before it reaches the control; true lets it through.
    virtual bool CanChange() { return true; }
    void ApplyBorder();
    char passwordChar_ = 0;
    bool readOnly_ = false;
    int maxLength_ = 0;
    TBorderStyle borderStyle_ = bsSingle;
    TBevelKind bevelKind_ = bkNone;
    bool settingText_ = false;
};

class TEdit : public TCustomEdit {
public:
    explicit TEdit(TComponent* AOwner);
};

class TCustomMemo : public TCustomEdit {
public:
    explicit TCustomMemo(TComponent* AOwner);
    ~TCustomMemo() override;
    // The text as lines (joined with CR LF).
    TStrings* const Lines;
    bool GetWantReturns() const { return wantReturns_; }
    void SetWantReturns(const bool& v) { wantReturns_ = v; }
    Property<TCustomMemo, bool, &TCustomMemo::GetWantReturns, &TCustomMemo::SetWantReturns> WantReturns{this};
    bool WordWrap = true;
    TScrollStyle ScrollBars = ssNone;
    void WndProc(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& p) override;
    bool MultiLine() const override { return true; }
    bool wantReturns_ = true;
};

class TMemo : public TCustomMemo {
public:
    explicit TMemo(TComponent* AOwner);
};

// A text drawn by its parent's side: sizes itself to its text (AutoSize); transparent or opaque.
class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* AOwner);
    void SetText(const AnsiString& v) override;
    bool GetTransparent() const { return transparent_; }
    void SetTransparent(const bool& v);
    bool GetAutoSize() const { return autoSize_; }
    void SetAutoSize(const bool& v);
    Property<TLabel, bool, &TLabel::GetTransparent, &TLabel::SetTransparent> Transparent{this};
    Property<TLabel, bool, &TLabel::GetAutoSize, &TLabel::SetAutoSize> AutoSize{this};
    TAlignment Alignment = taLeftJustify;
    TTextLayout Layout = tlTop;
    bool WordWrap = false;

protected:
    void Paint(TCanvas& canvas) override;
    bool IsTransparent() const override { return transparent_; }
    void FontChanged() override;
    void AdjustSize();
    bool transparent_ = false;
    bool autoSize_ = true;
};

// The list items of a combo box (kept in the control).
class TComboBox;
class TComboBoxStrings : public TStrings {
public:
    explicit TComboBoxStrings(TComboBox* box) : box_(box) {}
    int Count() const override;
    AnsiString Get(int index) const override;
    void Put(int index, const AnsiString& s) override;
    void Insert(int index, const AnsiString& s) override;
    void Delete(int index) override;
    void Clear() override;

private:
    friend class TComboBox;
    TComboBox* box_;
    std::vector<AnsiString> items_;
};

// A combo box over the platform's "COMBOBOX": the default style is a drop-down with editable text.
class TComboBox : public TWinControl {
public:
    explicit TComboBox(TComponent* AOwner);
    ~TComboBox() override;
    TStrings* const Items;
    AnsiString GetText() const override;
    void SetText(const AnsiString& v) override;
    int GetItemIndex() const;
    void SetItemIndex(const int& v);
    Property<TComboBox, int, &TComboBox::GetItemIndex, &TComboBox::SetItemIndex> ItemIndex{this};
    TComboBoxStyle Style = csDropDown;  // set before the control gets its parent
    int DropDownCount = 8;
    void Clear();
    TNotifyEvent OnChange;
    void WndProc(TMessage& Message) override;

protected:
    friend class TComboBoxStrings;
    void CreateParams(TCreateParams& p) override;
    void HandleCreated() override;
    int CreateHeight() const override { return height_ + DropDownCount * 16 + 2; }
    bool Focusable() const override { return true; }
    bool WantsFocusOnClick() const override { return true; }
    void SyncItems();

public:
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
};

// A frame with a caption, holding other controls.
class TGroupBox : public TCustomControl {
public:
    explicit TGroupBox(TComponent* AOwner);

protected:
    void Paint(TCanvas& canvas) override;
    TRect AlignRect() const override;
};

// A push button over the platform's "BUTTON" (drawn here): takes the focus, clicks by mouse, Space,
// Enter when focused, Enter as the form's Default button, Esc as its Cancel button.
class TButton : public TWinControl {
public:
    explicit TButton(TComponent* AOwner);
    bool Default = false;
    bool Cancel = false;
    int ModalResult = 0;
    void WndProc(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& p) override;
    bool Focusable() const override { return true; }
    bool WantsFocusOnClick() const override { return true; }
    // Draws the face (owner-drawn button); state = ODS_ flags.
    virtual void DrawButton(HDC dc, const RECT& r, UINT state);
    // What every button face has: the face colour, the black frame of the focused or default
    // button, and the raised edge (sunken while pressed).
    void DrawFrame(HDC dc, const RECT& r, bool down);
    // The focus rectangle inside a focused button.
    void DrawFocus(HDC dc, const RECT& r);
};
