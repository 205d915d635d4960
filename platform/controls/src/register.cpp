// Registration of the control classes.
#include <mutex>

#include "controls.h"
#include "controls_internal.h"

namespace {

// CS_GLOBALCLASS makes the class usable from any module. A background of -1 leaves no class brush,
// so each control paints its own. The result of RegisterClassA is not checked.
void Register(const char* name, WNDPROC proc, UINT style, int background) {
    WNDCLASSA wc{};
    wc.style = style | CS_GLOBALCLASS;
    wc.lpfnWndProc = proc;
    wc.hCursor = nullptr;
    wc.hbrBackground = background >= 0 ? GetSysColorBrush(background) : nullptr;
    wc.lpszClassName = name;
    RegisterClassA(&wc);
}

}  // namespace

// call_once registers the classes a single time, however often or from however many threads this
// runs.
void controls_register_classes() {
    static std::once_flag once;
    std::call_once(once, [] {
        Register("BUTTON", ctl::ButtonProc, CS_DBLCLKS, -1);
        Register("STATIC", ctl::StaticProc, CS_DBLCLKS, -1);
        Register("EDIT", ctl::EditProc, CS_DBLCLKS, -1);
        Register("LISTBOX", ctl::ListBoxProc, CS_DBLCLKS, -1);
        Register("COMBOBOX", ctl::ComboBoxProc, CS_DBLCLKS, -1);
        Register("ComboLBox", ctl::ComboListProc, CS_DBLCLKS, -1);
        Register(PROGRESS_CLASSA, ctl::ProgressProc, 0, -1);
        Register(ANIMATE_CLASSA, ctl::AnimateProc, CS_DBLCLKS, -1);
    });
}

// Both common-control entry points just register all classes; the structure is ignored and TRUE is
// returned.
void InitCommonControls() { controls_register_classes(); }

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX*) {
    controls_register_classes();
    return TRUE;
}
