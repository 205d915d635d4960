// Controls: TControl (every visual component), TWinControl (one that can hold the focus and other
// controls), TGraphicControl and TCustomControl (drawn by the library itself).
//
// Every control is a real child window of the window system, so the script runner and the test
// hooks find it by its Name (user_testing::FindByName) and drive it as a person would. Controls of
// the standard kinds sit on the platform's own classes (TEdit on "EDIT", TComboBox on "COMBOBOX",
// TBitBtn on "BUTTON"); the rest are drawn here. A control that is Transparent (labels, flat speed
// buttons, shapes with a clear brush) shows its parent and the controls behind it through itself.
#pragma once
#include <functional>
#include <vector>

#include "AnsiString.h"
#include "Graphics.h"
#include "Property.h"
#include "TComponent.h"
#include "windows.h"

class TWinControl;
class TBasicAction;
class TCustomForm;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
// Form and control borders (controls use bsNone and bsSingle).
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;
enum TBevelKind { bkNone, bkTile, bkSoft, bkFlat };
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = Set<TShiftStateItem>;

using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;

// A window message as a control's WndProc sees it.
struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    // ---- place ----
    TWinControl* GetParent() const { return parent_; }
    virtual void SetParent(TWinControl* const& p);
    int GetLeft() const { return left_; }
    void SetLeft(const int& v) { SetBounds(v, top_, width_, height_); }
    int GetTop() const { return top_; }
    void SetTop(const int& v) { SetBounds(left_, v, width_, height_); }
    int GetWidth() const { return width_; }
    void SetWidth(const int& v) { SetBounds(left_, top_, v, height_); }
    int GetHeight() const { return height_; }
    void SetHeight(const int& v) { SetBounds(left_, top_, width_, v); }
    virtual int GetClientWidth() const { return width_; }
    virtual void SetClientWidth(const int& v) { SetWidth(v); }
    virtual int GetClientHeight() const { return height_; }
    virtual void SetClientHeight(const int& v) { SetHeight(v); }
    // In the parent's client coordinates (a form: on the screen).
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    TAlign GetAlign() const { return align_; }
    void SetAlign(const TAlign& a);

    Property<TControl, TWinControl*, &TControl::GetParent, &TControl::SetParent> Parent{this};
    Property<TControl, int, &TControl::GetLeft, &TControl::SetLeft> Left{this};
    Property<TControl, int, &TControl::GetTop, &TControl::SetTop> Top{this};
    Property<TControl, int, &TControl::GetWidth, &TControl::SetWidth> Width{this};
    Property<TControl, int, &TControl::GetHeight, &TControl::SetHeight> Height{this};
    Property<TControl, int, &TControl::GetClientWidth, &TControl::SetClientWidth> ClientWidth{this};
    Property<TControl, int, &TControl::GetClientHeight, &TControl::SetClientHeight> ClientHeight{this};
    Property<TControl, TAlign, &TControl::GetAlign, &TControl::SetAlign> Align{this};
    TRect BoundsRect() const { return Bounds(left_, top_, width_, height_); }
    TRect ClientRect() const { return Rect(0, 0, GetClientWidth(), GetClientHeight()); }

    // ---- look and state ----
    bool GetVisible() const { return visible_; }
    virtual void SetVisible(const bool& v);
    bool GetEnabled() const { return enabled_; }
    virtual void SetEnabled(const bool& v);
    // The caption (or, for edits and combo boxes, the text): one value under two names.
    virtual AnsiString GetText() const;
    virtual void SetText(const AnsiString& v);
    TColor GetColor() const { return color_; }
    virtual void SetColor(const TColor& c);
    bool GetParentColor() const { return parentColor_; }
    void SetParentColor(const bool& v);
    bool GetParentFont() const { return parentFont_; }
    void SetParentFont(const bool& v);
    AnsiString GetHint() const { return hint_; }
    void SetHint(const AnsiString& v) { hint_ = v; }
    bool GetShowHint() const { return showHint_; }
    void SetShowHint(const bool& v) { showHint_ = v; parentShowHint_ = false; }
    TBasicAction* GetAction() const { return action_; }
    void SetAction(TBasicAction* const& a);

    Property<TControl, bool, &TControl::GetVisible, &TControl::SetVisible> Visible{this};
    Property<TControl, bool, &TControl::GetEnabled, &TControl::SetEnabled> Enabled{this};
    Property<TControl, AnsiString, &TControl::GetText, &TControl::SetText> Caption{this};
    Property<TControl, AnsiString, &TControl::GetText, &TControl::SetText> Text{this};
    Property<TControl, TColor, &TControl::GetColor, &TControl::SetColor> Color{this};
    Property<TControl, bool, &TControl::GetParentColor, &TControl::SetParentColor> ParentColor{this};
    Property<TControl, bool, &TControl::GetParentFont, &TControl::SetParentFont> ParentFont{this};
    Property<TControl, AnsiString, &TControl::GetHint, &TControl::SetHint> Hint{this};
    Property<TControl, bool, &TControl::GetShowHint, &TControl::SetShowHint> ShowHint{this};
    // The action it follows: Enabled follows the action, a click executes it (the caption stays the
    // control's own).
    Property<TControl, TBasicAction*, &TControl::GetAction, &TControl::SetAction> Action{this};
    // The control's font; changing it ends ParentFont.
    TFont* const Font;
    int Tag = 0;

    // Shown, and every parent up to the form shown too.
    bool Showing() const;
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    void Invalidate();
    void Repaint();
    void Refresh() { Repaint(); }
    void Update();
    void BringToFront();
    void SendToBack();
    // Runs the action (when it has one) or OnClick.
    virtual void Click();
    TCustomForm* Form() const;  // the form it lies on (nullptr when none)

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;

    // The window behind the control (made when it gets a parent; a form makes its own at once).
    HWND Handle() const { return hwnd_; }
    bool HandleAllocated() const { return hwnd_ != nullptr; }
    // Sends a message to the control's window procedure.
    LRESULT Perform(UINT msg, WPARAM wp, LPARAM lp);
    // The control that owns this window (nullptr for windows of no control).
    static TControl* FromHandle(HWND hwnd);

    // Message handling: override WndProc to handle a message and call the inherited WndProc for the
    // rest; DefaultHandler is the window's default processing.
    virtual void WndProc(TMessage& Message);
    virtual void DefaultHandler(TMessage& Message);

protected:
    friend class TWinControl;
    friend class TCustomForm;
    friend class TApplication;
    // Draws the control's own face; the canvas's origin is the control's top-left corner.
    virtual void Paint(TCanvas& canvas);
    // True when the parent and the controls behind show through (the default for graphic controls).
    virtual bool IsTransparent() const { return false; }
    // Paints what lies behind this control (its parent's face and the transparent or graphic
    // siblings under it) into canvas, whose origin is this control's corner.
    void PaintBackground(TCanvas& canvas);
    // Paints c's face and its own-drawn children with c's corner at (dx, dy) of the canvas.
    static void PaintTree(TControl* c, TCanvas& canvas, int dx, int dy);
    // The class, style and extended style of the window made for this control.
    struct TCreateParams {
        const char* ClassName = nullptr;  // nullptr: the library's own class
        DWORD Style = 0;
        DWORD ExStyle = 0;
    };
    virtual void CreateParams(TCreateParams& p);
    // The height the window is made with (a combo box asks for room for its dropped list).
    virtual int CreateHeight() const { return height_; }
    virtual void CreateHandle();
    virtual void DestroyHandle();
    // After the window exists: apply the settings kept so far.
    virtual void HandleCreated() {}
    virtual void FontChanged();
    virtual void ActionChanged();
    virtual bool WantsFocusOnClick() const { return false; }
    void ApplyWindowState();
    COLORREF EffectiveColor() const;
    void ParentFontChanged(const TFont& f);
    void ParentColorChanged(TColor c);
    virtual void DoMouseDown(int x, int y);
    virtual void DoMouseUp(int x, int y, bool inside);
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}
    bool pressed_ = false;

    HWND hwnd_ = nullptr;
    WNDPROC nativeProc_ = nullptr;  // the platform class's procedure for subclassed standard controls
    TWinControl* parent_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    TAlign align_ = alNone;
    bool visible_ = true;
    bool enabled_ = true;
    AnsiString text_;
    TColor color_ = clBtnFace;
    bool parentColor_ = false;
    bool parentFont_ = true;
    bool fontByParent_ = false;  // a font change made while following the parent
    bool parentShowHint_ = true;
    AnsiString hint_;
    bool showHint_ = false;
    TBasicAction* action_ = nullptr;
    HBRUSH brush_ = nullptr;  // for the native controls' colour messages
    COLORREF brushColor_ = 0;

public:
    // The window procedure of every control window (library internals).
    static LRESULT CALLBACK MainWndProc(HWND, UINT, WPARAM, LPARAM);
    bool EffectiveShowHint() const;
    void ActionUpdated();  // the action's Enabled changed
    void ForgetAction() { action_ = nullptr; }
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    int ControlCount() const { return static_cast<int>(controls_.size()); }
    // Children in Z order, back to front.
    TControl* Controls(int index) const;
    int GetTabOrder() const;
    void SetTabOrder(const int& v);
    bool GetTabStop() const { return tabStop_; }
    void SetTabStop(const bool& v) { tabStop_ = v; }
    Property<TWinControl, int, &TWinControl::GetTabOrder, &TWinControl::SetTabOrder> TabOrder{this};
    Property<TWinControl, bool, &TWinControl::GetTabStop, &TWinControl::SetTabStop> TabStop{this};
    // The background brush (a form's Brush->Style = bsClear lets the background erase paint nothing).
    TBrush* const Brush;

    // Moves the focus here (on a form that is not active it takes effect when the form becomes active).
    virtual void SetFocus();
    bool Focused() const;
    // Enabled and showing, all the way up.
    bool CanFocus() const;
    // Children that take part in Tab moves, in tab order.
    std::vector<TWinControl*> TabOrderList() const;

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;

    void WndProc(TMessage& Message) override;

protected:
    friend class TControl;
    friend class TCustomForm;
    void SetColor(const TColor& c) override;
    void FontChanged() override;
    void AlignControls();
    virtual TRect AlignRect() const { return ClientRect(); }
    // A control that takes the focus by Tab and by a click.
    virtual bool Focusable() const { return false; }
    void InsertControl(TControl* c);
    void RemoveControl(TControl* c);
    std::vector<TControl*> controls_;  // back to front
    std::vector<TWinControl*> tabList_;
    bool tabStop_ = false;
    int pendingTabOrder_ = -1;  // a TabOrder given before the control had a parent
};

// A control drawn by the library with no focus of its own (label, shape, image, speed button).
class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* AOwner);

protected:
    bool IsTransparent() const override { return true; }
};

// A container drawn by the library (panel, group box, tab sheet).
class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* AOwner);
};

// Controls that draw themselves through a TCanvas passed to OnPaint.
class TPaintBox : public TGraphicControl {
public:
    explicit TPaintBox(TComponent* AOwner);
    TCanvas* Canvas() { return canvas_; }
    TNotifyEvent OnPaint;

protected:
    void Paint(TCanvas& canvas) override;

private:
    TCanvas* canvas_ = nullptr;
};
