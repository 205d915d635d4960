// Forms and the application object.
#pragma once
#include <functional>
#include <type_traits>
#include <vector>

#include "ActnList.h"
#include "Controls.h"
#include "Exception.h"
#include "Menus.h"

enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = Set<TBorderIcon>;
enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
                 poMainFormCenter, poOwnerFormCenter };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

// A top-level window. Made hidden, at Left/Top (poDesigned) with the client area ClientWidth x
// ClientHeight, whatever BorderStyle it gets. Show on a hidden form makes it visible, runs OnShow and
// activates it; on a shown form it only brings it to the front. Close runs OnClose with caHide:
// the main form ends the application, another form hides (caFree: it is destroyed later, caNone:
// nothing happens). The close box, Alt+F4 and the window manager's close request all Close.
// Keys: Tab / Shift+Tab move through the focusable controls in tab order; Enter clicks a focused
// button, else the Default button; Esc clicks the Cancel button; action shortcuts come first.
class TCustomForm : public TWinControl {
public:
    explicit TCustomForm(TComponent* AOwner);
    ~TCustomForm() override;

    TFormBorderStyle GetBorderStyle() const { return borderStyle_; }
    void SetBorderStyle(const TFormBorderStyle& b);
    TBorderIcons GetBorderIcons() const { return borderIcons_; }
    void SetBorderIcons(const TBorderIcons& b);
    TPosition GetPosition() const { return position_; }
    void SetPosition(const TPosition& p);
    TMainMenu* GetMenu() const { return menu_; }
    void SetMenu(TMainMenu* const& m) { menu_ = m; }
    TWinControl* GetActiveControl() const { return activeControl_; }
    void SetActiveControl(TWinControl* const& c);
    int GetClientWidth() const override { return clientW_; }
    void SetClientWidth(const int& v) override;
    int GetClientHeight() const override { return clientH_; }
    void SetClientHeight(const int& v) override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void SetVisible(const bool& v) override;
    void SetText(const AnsiString& v) override;
    AnsiString GetText() const override { return text_; }

    Property<TCustomForm, TFormBorderStyle, &TCustomForm::GetBorderStyle, &TCustomForm::SetBorderStyle> BorderStyle{this};
    Property<TCustomForm, TBorderIcons, &TCustomForm::GetBorderIcons, &TCustomForm::SetBorderIcons> BorderIcons{this};
    Property<TCustomForm, TPosition, &TCustomForm::GetPosition, &TCustomForm::SetPosition> Position{this};
    // A menu with no items shows no menu bar.
    Property<TCustomForm, TMainMenu*, &TCustomForm::GetMenu, &TCustomForm::SetMenu> Menu{this};
    Property<TCustomForm, TWinControl*, &TCustomForm::GetActiveControl, &TCustomForm::SetActiveControl> ActiveControl{this};
    bool KeyPreview = false;

    void Show();
    void Hide();
    void Close();
    // Destroys the form once the current message is handled.
    void Release();
    bool Active() const;
    // The next (or previous) focusable control after current in tab order, wrapping around.
    TWinControl* FindNextControl(TWinControl* current, bool forward) const;
    void SelectNext(TWinControl* current, bool forward, bool checkTabStop = true);
    // Action lists owned by the form (updated while it is shown; their shortcuts are its keys).
    std::vector<TActionList*> ActionLists() const;
    // Runs the update of every action of the form now.
    void UpdateActions();
    // Key handling before the focused control (library internals): true when the key was used.
    bool PreviewKey(const MSG& m);

    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    // Run by the application: OnCreate when CreateForm has made the form, OnDestroy before it frees
    // the form (at the end, or after Release), while the whole form still exists.
    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;

    void WndProc(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& p) override;
    void Paint(TCanvas& canvas) override;
    DWORD FrameStyle() const;
    void ApplyFrame();
    void FocusFirst();
    friend class TWinControl;
    friend class TApplication;
    TFormBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_ = TBorderIcons() << biSystemMenu << biMinimize << biMaximize;
    TPosition position_ = poDesigned;
    TMainMenu* menu_ = nullptr;
    TWinControl* activeControl_ = nullptr;
    int clientW_ = 0, clientH_ = 0;
    bool closing_ = false;
};

class TForm : public TCustomForm {
public:
    explicit TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
};

using TExceptionEvent = std::function<void(TObject* Sender, const Exception& E)>;

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    // Makes the window system ready (idempotent).
    void Initialize();
    // Creates a form or data module owned by the application and stores it in *ref; the first form
    // made is the main form. Errors go to the caller (the program's entry shows the fatal box).
    template <class T>
    void CreateForm(T** ref) {
        static_assert(std::is_base_of_v<TComponent, T>, "CreateForm makes components");
        T* made = new T(this);
        *ref = made;
        FormCreated(made);
    }
    // Shows the main form and runs the message loop until the application ends; returns the exit code.
    int Run();
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Handles the messages waiting, then returns.
    void ProcessMessages();
    // Handles one message, or idles (updates actions) when there is none and waits for the next.
    void HandleMessage();

    TCustomForm* MainForm() const { return mainForm_; }
    // The program file's name cut at its first ".", every character after the first in lower case
    // (until a program sets it).
    AnsiString Title;
    AnsiString ExeName() const;
    // The program's icon: its MAINICON resource (nullptr when it has none). Every form shows it.
    HICON Icon(bool small = false) const;

    // Boxes: a text box over the window system (captions of the buttons in English), answered by
    // the tests' hooks. Returns the button's id (IDOK...).
    int MessageBox(const AnsiString& Text, const AnsiString& Caption, UINT Flags = MB_OK);
    // The error display: a box captioned with the Title showing the message, with "." added when its
    // last character sorts after "."; the program goes on.
    void ShowException(const Exception& E);
    // Called by the library, inside its catch, for an error that escaped an event handler (OnException
    // first); outside a catch it does nothing.
    void HandleException(TObject* Sender);
    TExceptionEvent OnException;

    // Hints: after HintPause ms over a control with ShowHint, its Hint shows in a tool tip.
    bool ShowHint = true;
    unsigned HintPause = 500;
    unsigned HintHidePause = 2500;
    TColor HintColor = clInfoBk;
    // The tool tip window shown now (nullptr when none) and its text.
    HWND HintWindow() const;
    AnsiString HintText() const;
    void CancelHint();
    // A control that goes is no longer tracked under the mouse (library internals).
    void ForgetControl(TControl* c);

    // Runs every shown form's action updates (done at idle).
    void UpdateActions();
    // One message through the library: previews keys, tracks the hint, then dispatches (internals).
    void ProcessOne(MSG& m);
    void FreeReleased();

    TNotifyEvent OnIdle;

private:
    void FormCreated(TComponent* c);
    void Idle();
    TCustomForm* mainForm_ = nullptr;
    bool terminated_ = false;
    bool running_ = false;
    int exitCode_ = 0;
};

extern TApplication* Application;

// The forms of the application, in creation order, and the focus.
class TScreen {
public:
    int FormCount() const;
    TCustomForm* Forms(int index) const;
    TCustomForm* ActiveForm() const;
    TWinControl* ActiveControl() const;
};
extern TScreen* Screen;

// Library internals: forms made so far.
std::vector<TCustomForm*>& AllForms();
