/*
 * Turns key-and-modifier shortcuts into numbers and readable text and back, and runs the action
 * machinery that menus, buttons and keys use. An action runs its OnExecute or OnUpdate handler if
 * it has one. Otherwise it searches its form for a target: the focused control first, then every
 * shown control, with a data-aware memo also offering its data source. Actions keep a list of
 * client controls, and action lists keep their actions, with both sides unlinked in destructors.
 * TActionList::IsShortCut matches a key against its custom actions' shortcuts. The standard edit
 * and data-set actions only supply which targets they accept, when they are enabled and what they
 * do.
 */
#include "ActnList.h"

#include <algorithm>

#include "DBActns.h"
#include "DBCtrls.h"
#include "Forms.h"
#include "StdActns.h"
#include "SysUtils.h"
#include "controls.h"
#include "winuser.h"

TShortCut ShortCut(WORD key, TShiftState shift) {
    // Only the key's low byte is kept; ShortCutToText reads the key back from that byte, and the
    // modifiers are separate flag bits.
    TShortCut s = key & 0xFF;
    if (shift.Contains(ssShift)) s |= scShift;
    if (shift.Contains(ssCtrl)) s |= scCtrl;
    if (shift.Contains(ssAlt)) s |= scAlt;
    return s;
}

namespace {
struct KeyName {
    WORD vk;
    const char* name;
};
// Names for keys that are not letters, digits or F1 to F12; this table is searched first.
const KeyName kKeys[] = {{VK_DELETE, "Del"}, {VK_INSERT, "Ins"}, {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"}, {VK_TAB, "Tab"},
                         {VK_BACK, "BkSp"}, {VK_SPACE, "Space"}, {VK_HOME, "Home"}, {VK_END, "End"}, {VK_LEFT, "Left"},
                         {VK_RIGHT, "Right"}, {VK_UP, "Up"}, {VK_DOWN, "Down"}};
}  // namespace

// The prefix always comes in the order Shift, Ctrl, Alt, so scCtrl|'A' gives "Ctrl+A". Any key
// with no name gives "", even with modifiers set, and so does scNone.
AnsiString ShortCutToText(TShortCut s) {
    if (s == scNone) return "";
    std::string t;
    if (s & scShift) t += "Shift+";
    if (s & scCtrl) t += "Ctrl+";
    if (s & scAlt) t += "Alt+";
    WORD k = s & 0xFF;
    std::string name;
    for (const KeyName& kn : kKeys)
        if (kn.vk == k) name = kn.name;
    if (name.empty() && k >= VK_F1 && k <= VK_F12) name = "F" + std::to_string(k - VK_F1 + 1);
    // The virtual-key codes of letters and digits are their uppercase ASCII characters, so the
    // code is printed as that character.
    if (name.empty() && ((k >= 'A' && k <= 'Z') || (k >= '0' && k <= '9'))) name = std::string(1, char(k));
    if (name.empty()) return "";
    return AnsiString(t + name);
}

// Brute force: every key 1 to 255 under each of the 8 modifier combinations, compared
// case-insensitively with ShortCutToText. Text must use the same modifier order, so "ctrl+a"
// matches but "Ctrl+Shift+A" gives scNone, as does an empty string.
TShortCut TextToShortCut(const AnsiString& text) {
    for (int k = 1; k < 256; ++k)
        for (TShortCut mods : {TShortCut(0), scShift, scCtrl, scAlt, TShortCut(scShift | scCtrl), TShortCut(scCtrl | scAlt),
                               TShortCut(scShift | scAlt), TShortCut(scShift | scCtrl | scAlt)}) {
            TShortCut s = TShortCut(mods | k);
            if (!ShortCutToText(s).IsEmpty() && SameText(ShortCutToText(s), text)) return s;
        }
    return scNone;
}

// ---- TBasicAction ----
TBasicAction::TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}
// Loops over a copy, so clients_ may change during the calls without breaking the loop.
TBasicAction::~TBasicAction() {
    for (TControl* c : std::vector<TControl*>(clients_)) c->ForgetAction();
}
void TBasicAction::AddClient(TControl* c) { clients_.push_back(c); }
// Erases every copy of c, because AddClient does not check for duplicates.
void TBasicAction::RemoveClient(TControl* c) { clients_.erase(std::remove(clients_.begin(), clients_.end(), c), clients_.end()); }
// Each client is told to refresh from the action; a copy is iterated for the same reason as in the
// destructor.
void TBasicAction::Changed() {
    for (TControl* c : std::vector<TControl*>(clients_)) c->ActionUpdated();
}

namespace {
// The form an action works for: its list's owner, else its own owner.
TCustomForm* FormOf(TBasicAction* a) {
    // An action kept in a list belongs to the list owner's form; otherwise the search walks up
    // from the action's own owner.
    TComponent* o = a->Owner();
    if (auto* ca = dynamic_cast<TContainedAction*>(a))
        if (ca->GetActionList()) o = ca->GetActionList()->Owner();
    for (; o; o = o->Owner())
        if (auto* f = dynamic_cast<TCustomForm*>(o)) return f;
    return nullptr;
}

// Depth-first and parents before children; a hidden control is skipped together with everything
// inside it.
void Collect(TWinControl* w, std::vector<TControl*>& out) {
    for (int i = 0; i < w->ControlCount(); ++i) {
        TControl* c = w->Controls(i);
        if (!c->GetVisible()) continue;
        out.push_back(c);
        if (auto* k = dynamic_cast<TWinControl*>(c)) Collect(k, out);
    }
}

// The focused control of the form first, then every control shown on it; a data-aware control
// offers its data source as well.
TObject* FindTarget(TBasicAction* a) {
    TCustomForm* f = FormOf(a);
    if (!f) return nullptr;
    std::vector<TControl*> list;
    // The focused control counts only if it sits on this action's form. It may be checked again
    // during the collection pass, which does no harm.
    if (TControl* fc = TControl::FromHandle(GetFocus()))
        if (fc->Form() == f) list.push_back(fc);
    // Apart from the focused control, controls are searched only while the form is showing.
    if (f->Showing()) Collect(f, list);
    for (TControl* c : list) {
        if (a->HandlesTarget(c)) return c;
        // A data-aware memo is checked itself first, then through its data source, so data-set
        // actions find the set behind the memo.
        if (auto* m = dynamic_cast<TDBMemo*>(c))
            if (m->GetDataSource() && a->HandlesTarget(m->GetDataSource())) return m->GetDataSource();
    }
    return nullptr;
}
}  // namespace

// A handler takes precedence over target search; false means there was neither a handler nor a
// target.
bool TBasicAction::Execute() {
    if (OnExecute) {
        OnExecute(this);
        return true;
    }
    if (TObject* t = FindTarget(this)) {
        ExecuteTarget(t);
        return true;
    }
    return false;
}

// Same order as Execute: OnUpdate if set, else UpdateTarget on the first target found.
bool TBasicAction::Update() {
    if (OnUpdate) {
        OnUpdate(this);
        return true;
    }
    if (TObject* t = FindTarget(this)) {
        UpdateTarget(t);
        return true;
    }
    return false;
}

// ---- TContainedAction ----
TContainedAction::TContainedAction(TComponent* AOwner) : TBasicAction(AOwner) {}
// Leaving the list here keeps the list's actions_ free of a destroyed action.
TContainedAction::~TContainedAction() { SetActionList(nullptr); }
// Keeps the invariant that an action appears once in the actions_ of its own list_ and in no other
// list; setting the same list again does nothing.
void TContainedAction::SetActionList(TActionList* const& l) {
    if (list_ == l) return;
    if (list_) {
        auto& v = list_->actions_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    list_ = l;
    if (list_) list_->actions_.push_back(this);
}

// ---- TCustomAction ----
TCustomAction::TCustomAction(TComponent* AOwner) : TContainedAction(AOwner) {}
// Clients are notified only when the value really changes.
void TCustomAction::SetEnabled(const bool& v) {
    if (enabled_ == v) return;
    enabled_ = v;
    Changed();
}
// Refreshes the enabled state first, so a disabled action returns false without running.
bool TCustomAction::Execute() {
    Update();
    if (!enabled_) return false;
    return TBasicAction::Execute();
}
// When neither a handler nor a target exists, the action is disabled only if DisableIfNoHandler is
// set and OnExecute is empty; otherwise Enabled is left as it was.
bool TCustomAction::Update() {
    if (TBasicAction::Update()) return true;
    if (DisableIfNoHandler && !OnExecute) SetEnabled(false);
    return false;
}

// ---- TActionList ----
TActionList::TActionList(TComponent* AOwner) : TComponent(AOwner) {}
// Detaches every action through a copy, since SetActionList erases from actions_.
TActionList::~TActionList() {
    for (TContainedAction* a : std::vector<TContainedAction*>(actions_)) a->SetActionList(nullptr);
}
// An index out of range gives nullptr, not an error.
TContainedAction* TActionList::Actions(int i) const { return i >= 0 && i < ActionCount() ? actions_[size_t(i)] : nullptr; }
// The list's own OnUpdate runs first, then each action's Update.
void TActionList::UpdateActions() {
    if (OnUpdate) OnUpdate(this);
    for (TContainedAction* a : std::vector<TContainedAction*>(actions_)) a->Update();
}
// Only custom actions take part, and scNone never matches. The first matching action that is
// enabled after its Update runs and the key counts as used; a disabled match lets later actions be
// tried.
bool TActionList::IsShortCut(TShortCut s) {
    for (TContainedAction* a : std::vector<TContainedAction*>(actions_)) {
        auto* ca = dynamic_cast<TCustomAction*>(a);
        if (!ca || ca->ShortCut != s || s == scNone) continue;
        ca->Update();
        if (ca->GetEnabled()) {
            ca->Execute();
            return true;
        }
    }
    return false;
}

// ---- standard edit actions ----
bool TEditAction::HandlesTarget(TObject* t) {
    auto* e = dynamic_cast<TCustomEdit*>(t);
    if (!e) return false;
    if (Control && Control != e) return false;
    return e->Focused();
}

TEditCut::TEditCut(TComponent* o) : TEditAction(o) { ShortCut = scCtrl | 'X'; }
void TEditCut::UpdateTarget(TObject* t) { SetEnabled(static_cast<TCustomEdit*>(t)->GetSelLength() > 0); }
void TEditCut::ExecuteTarget(TObject* t) { static_cast<TCustomEdit*>(t)->CutToClipboard(); }

TEditCopy::TEditCopy(TComponent* o) : TEditAction(o) { ShortCut = scCtrl | 'C'; }
void TEditCopy::UpdateTarget(TObject* t) { SetEnabled(static_cast<TCustomEdit*>(t)->GetSelLength() > 0); }
void TEditCopy::ExecuteTarget(TObject* t) { static_cast<TCustomEdit*>(t)->CopyToClipboard(); }

TEditPaste::TEditPaste(TComponent* o) : TEditAction(o) { ShortCut = scCtrl | 'V'; }
// Enabled whenever the clipboard holds text, whatever the target edit contains.
void TEditPaste::UpdateTarget(TObject*) {
    std::string text;
    SetEnabled(controls::GetClipboardText(text));
}
void TEditPaste::ExecuteTarget(TObject* t) { static_cast<TCustomEdit*>(t)->PasteFromClipboard(); }

TEditSelectAll::TEditSelectAll(TComponent* o) : TEditAction(o) { ShortCut = scCtrl | 'A'; }
void TEditSelectAll::UpdateTarget(TObject* t) { SetEnabled(!static_cast<TCustomEdit*>(t)->GetText().IsEmpty()); }
void TEditSelectAll::ExecuteTarget(TObject* t) { static_cast<TCustomEdit*>(t)->SelectAll(); }

TEditUndo::TEditUndo(TComponent* o) : TEditAction(o) { ShortCut = scCtrl | 'Z'; }
void TEditUndo::UpdateTarget(TObject* t) { SetEnabled(static_cast<TCustomEdit*>(t)->GetCanUndo()); }
void TEditUndo::ExecuteTarget(TObject* t) { static_cast<TCustomEdit*>(t)->Undo(); }

// The plain Delete key, with no modifier.
TEditDelete::TEditDelete(TComponent* o) : TEditAction(o) { ShortCut = VK_DELETE; }
void TEditDelete::UpdateTarget(TObject* t) { SetEnabled(static_cast<TCustomEdit*>(t)->GetSelLength() > 0); }
void TEditDelete::ExecuteTarget(TObject* t) { static_cast<TCustomEdit*>(t)->ClearSelection(); }

// Rich-text actions accept no target, so they act only through their own OnExecute and OnUpdate.
bool TRichEditAction::HandlesTarget(TObject*) { return false; }
TRichEditBold::TRichEditBold(TComponent* o) : TRichEditAction(o) { ShortCut = scCtrl | 'B'; }
TRichEditItalic::TRichEditItalic(TComponent* o) : TRichEditAction(o) { ShortCut = scCtrl | 'I'; }
TRichEditUnderline::TRichEditUnderline(TComponent* o) : TRichEditAction(o) { ShortCut = scCtrl | 'U'; }

// ---- data-set actions ----
bool TDataSetAction::HandlesTarget(TObject* t) {
    auto* s = dynamic_cast<TDataSource*>(t);
    if (!s || !s->GetDataSet()) return false;
    return !DataSource || DataSource == s;
}
TDataSet* TDataSetAction::GetDataSet(TObject* t) const {
    auto* s = dynamic_cast<TDataSource*>(t);
    return s ? s->GetDataSet() : nullptr;
}

// First and Prior are enabled only on an open set that is not already at its start.
void TDataSetFirst::UpdateTarget(TObject* t) {
    TDataSet* d = GetDataSet(t);
    SetEnabled(d && d->GetActive() && !d->GetBof());
}
void TDataSetFirst::ExecuteTarget(TObject* t) { GetDataSet(t)->First(); }
void TDataSetPrior::UpdateTarget(TObject* t) {
    TDataSet* d = GetDataSet(t);
    SetEnabled(d && d->GetActive() && !d->GetBof());
}
void TDataSetPrior::ExecuteTarget(TObject* t) { GetDataSet(t)->Prior(); }
// Next and Last are enabled only on an open set that is not already at its end.
void TDataSetNext::UpdateTarget(TObject* t) {
    TDataSet* d = GetDataSet(t);
    SetEnabled(d && d->GetActive() && !d->GetEof());
}
void TDataSetNext::ExecuteTarget(TObject* t) { GetDataSet(t)->Next(); }
void TDataSetLast::UpdateTarget(TObject* t) {
    TDataSet* d = GetDataSet(t);
    SetEnabled(d && d->GetActive() && !d->GetEof());
}
void TDataSetLast::ExecuteTarget(TObject* t) { GetDataSet(t)->Last(); }
void TDataSetInsert::UpdateTarget(TObject* t) {
    TDataSet* d = GetDataSet(t);
    SetEnabled(d && d->GetActive() && d->GetCanModify());
}
void TDataSetInsert::ExecuteTarget(TObject* t) { GetDataSet(t)->Insert(); }
void TDataSetDelete::UpdateTarget(TObject* t) {
    TDataSet* d = GetDataSet(t);
    // Delete also needs at least one record.
    SetEnabled(d && d->GetActive() && d->GetCanModify() && !d->IsEmpty());
}
void TDataSetDelete::ExecuteTarget(TObject* t) { GetDataSet(t)->Delete(); }
void TDataSetEdit::UpdateTarget(TObject* t) {
    TDataSet* d = GetDataSet(t);
    // Edit is offered only while browsing, not while an edit or insert is already pending.
    SetEnabled(d && d->GetActive() && d->GetCanModify() && d->GetState() == dsBrowse);
}
void TDataSetEdit::ExecuteTarget(TObject* t) { GetDataSet(t)->Edit(); }
void TDataSetPost::UpdateTarget(TObject* t) {
    TDataSet* d = GetDataSet(t);
    // Post and Cancel are enabled only while an edit or insert is pending; Active is not checked
    // here.
    SetEnabled(d && (d->GetState() == dsEdit || d->GetState() == dsInsert));
}
void TDataSetPost::ExecuteTarget(TObject* t) { GetDataSet(t)->Post(); }
void TDataSetCancel::UpdateTarget(TObject* t) {
    TDataSet* d = GetDataSet(t);
    SetEnabled(d && (d->GetState() == dsEdit || d->GetState() == dsInsert));
}
void TDataSetCancel::ExecuteTarget(TObject* t) { GetDataSet(t)->Cancel(); }
void TDataSetRefresh::UpdateTarget(TObject* t) {
    TDataSet* d = GetDataSet(t);
    SetEnabled(d && d->GetActive());
}
// Refreshes by closing and reopening the set.
void TDataSetRefresh::ExecuteTarget(TObject* t) {
    TDataSet* d = GetDataSet(t);
    d->Close();
    d->Open();
}
