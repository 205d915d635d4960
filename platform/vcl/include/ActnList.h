// Actions: commands with an enabled state that linked buttons follow, a shortcut the form checks
// before the focused control gets the key, and an Execute that runs on a target found at run time.
//
// Update: whenever the application is idle (after each batch of messages), every action of a shown
// form asks for its target and sets Enabled. Execute: a linked control's click or the shortcut.
#pragma once
#include <vector>

#include "Controls.h"
#include "Property.h"
#include "TComponent.h"

class TActionList;
class TCustomImageList;

// Shortcuts: a virtual-key code with scShift / scCtrl / scAlt.
using TShortCut = WORD;
constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000, scNone = 0;
TShortCut ShortCut(WORD key, TShiftState shift);
// "Ctrl+X", "Del", "Shift+Ins"... ("" for none).
AnsiString ShortCutToText(TShortCut s);
TShortCut TextToShortCut(const AnsiString& text);

class TBasicAction : public TComponent {
public:
    explicit TBasicAction(TComponent* AOwner);
    ~TBasicAction() override;
    // Finds a target and runs it there (or runs OnExecute); false when nothing ran.
    virtual bool Execute();
    // Sets the enabled state from OnUpdate, or from a target; false when nothing handled it.
    virtual bool Update();
    // The target test and work of standard actions.
    virtual bool HandlesTarget(TObject* Target) { (void)Target; return false; }
    virtual void UpdateTarget(TObject* Target) { (void)Target; }
    virtual void ExecuteTarget(TObject* Target) { (void)Target; }
    TNotifyEvent OnExecute;
    TNotifyEvent OnUpdate;

    // Controls following this action (library internals).
    void AddClient(TControl* c);
    void RemoveClient(TControl* c);

protected:
    void Changed();
    std::vector<TControl*> clients_;
};

class TContainedAction : public TBasicAction {
public:
    explicit TContainedAction(TComponent* AOwner);
    ~TContainedAction() override;
    TActionList* GetActionList() const { return list_; }
    void SetActionList(TActionList* const& l);
    Property<TContainedAction, TActionList*, &TContainedAction::GetActionList, &TContainedAction::SetActionList> ActionList{this};
    AnsiString Category;

private:
    TActionList* list_ = nullptr;
};

class TCustomAction : public TContainedAction {
public:
    explicit TCustomAction(TComponent* AOwner);
    bool GetEnabled() const { return enabled_; }
    void SetEnabled(const bool& v);
    AnsiString GetCaption() const { return caption_; }
    void SetCaption(const AnsiString& v) { caption_ = v; Changed(); }
    int GetImageIndex() const { return imageIndex_; }
    void SetImageIndex(const int& v) { imageIndex_ = v; Changed(); }
    Property<TCustomAction, bool, &TCustomAction::GetEnabled, &TCustomAction::SetEnabled> Enabled{this};
    Property<TCustomAction, AnsiString, &TCustomAction::GetCaption, &TCustomAction::SetCaption> Caption{this};
    Property<TCustomAction, int, &TCustomAction::GetImageIndex, &TCustomAction::SetImageIndex> ImageIndex{this};
    AnsiString Hint;
    TShortCut ShortCut = scNone;
    bool Checked = false;
    bool Visible = true;
    // With no target and no OnExecute, the action is disabled.
    bool DisableIfNoHandler = true;
    bool Execute() override;
    bool Update() override;

private:
    bool enabled_ = true;
    AnsiString caption_;
    int imageIndex_ = -1;
};

class TAction : public TCustomAction {
public:
    explicit TAction(TComponent* AOwner) : TCustomAction(AOwner) {}
};

class TActionList : public TComponent {
public:
    explicit TActionList(TComponent* AOwner);
    ~TActionList() override;
    TCustomImageList* Images = nullptr;
    int ActionCount() const { return static_cast<int>(actions_.size()); }
    TContainedAction* Actions(int index) const;
    // Updates every action now (the application does it when idle).
    void UpdateActions();
    // The enabled action with this shortcut runs and true comes back; a disabled one lets it through.
    bool IsShortCut(TShortCut s);
    TNotifyEvent OnUpdate;

private:
    friend class TContainedAction;
    std::vector<TContainedAction*> actions_;
};
