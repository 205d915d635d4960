// The standard edit actions (target: the focused edit or memo) and the rich-text actions, which
// target only a focused rich-text editor; this library has none, so they stay disabled.
#pragma once
#include "ActnList.h"
#include "StdCtrls.h"

class TEditAction : public TAction {
public:
    explicit TEditAction(TComponent* AOwner) : TAction(AOwner) {}
    // A fixed edit (nullptr: the focused one).
    TCustomEdit* Control = nullptr;
    bool HandlesTarget(TObject* Target) override;
};

// Each has its usual shortcut: Ctrl+X, Ctrl+C, Ctrl+V, Ctrl+A, Ctrl+Z, Del.
class TEditCut : public TEditAction {
public:
    explicit TEditCut(TComponent* AOwner);
    void UpdateTarget(TObject* Target) override;  // enabled with a selection (and no password)
    void ExecuteTarget(TObject* Target) override;
};
class TEditCopy : public TEditAction {
public:
    explicit TEditCopy(TComponent* AOwner);
    void UpdateTarget(TObject* Target) override;
    void ExecuteTarget(TObject* Target) override;
};
class TEditPaste : public TEditAction {
public:
    explicit TEditPaste(TComponent* AOwner);
    void UpdateTarget(TObject* Target) override;  // enabled when the clipboard holds text
    void ExecuteTarget(TObject* Target) override;
};
class TEditSelectAll : public TEditAction {
public:
    explicit TEditSelectAll(TComponent* AOwner);
    void UpdateTarget(TObject* Target) override;  // enabled when there is text
    void ExecuteTarget(TObject* Target) override;
};
class TEditUndo : public TEditAction {
public:
    explicit TEditUndo(TComponent* AOwner);
    void UpdateTarget(TObject* Target) override;  // enabled when there is an undo step
    void ExecuteTarget(TObject* Target) override;
};
class TEditDelete : public TEditAction {
public:
    explicit TEditDelete(TComponent* AOwner);
    void UpdateTarget(TObject* Target) override;  // enabled with a selection
    void ExecuteTarget(TObject* Target) override;
};

class TRichEditAction : public TAction {
public:
    explicit TRichEditAction(TComponent* AOwner) : TAction(AOwner) {}
    bool HandlesTarget(TObject* Target) override;  // never: there is no rich-text editor
};
class TRichEditBold : public TRichEditAction {
public:
    explicit TRichEditBold(TComponent* AOwner);  // Ctrl+B
};
class TRichEditItalic : public TRichEditAction {
public:
    explicit TRichEditItalic(TComponent* AOwner);  // Ctrl+I
};
class TRichEditUnderline : public TRichEditAction {
public:
    explicit TRichEditUnderline(TComponent* AOwner);  // Ctrl+U
};
class TRichEditStrikeOut : public TRichEditAction {
public:
    explicit TRichEditStrikeOut(TComponent* AOwner) : TRichEditAction(AOwner) {}
};
class TRichEditBullets : public TRichEditAction {
public:
    explicit TRichEditBullets(TComponent* AOwner) : TRichEditAction(AOwner) {}
};
class TRichEditAlignLeft : public TRichEditAction {
public:
    explicit TRichEditAlignLeft(TComponent* AOwner) : TRichEditAction(AOwner) {}
};
class TRichEditAlignRight : public TRichEditAction {
public:
    explicit TRichEditAlignRight(TComponent* AOwner) : TRichEditAction(AOwner) {}
};
class TRichEditAlignCenter : public TRichEditAction {
public:
    explicit TRichEditAlignCenter(TComponent* AOwner) : TRichEditAction(AOwner) {}
};
