// Dialog templates (the layer's text script) and dialog creation shared by the dialog manager, the
// message box and the property sheet.
#pragma once
#include <string>
#include <vector>

#include "internal.h"

namespace usr {

struct CtlTemplate {
    std::string text;  // code page 936
    int id = 0;
    std::string cls;
    DWORD style = 0;
    DWORD exstyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
};

struct DlgTemplate {
    std::string name;  // id or name from the header line
    bool ex = false;
    int x = 0, y = 0, cx = 0, cy = 0;
    DWORD style = 0;
    DWORD exstyle = 0;
    bool has_style = false;
    bool has_caption = false;
    std::string caption;  // code page 936
    int font_size = 0;    // points; 0 = no FONT line
    std::string font_face;  // code page 936
    int font_weight = FW_NORMAL;
    bool font_italic = false;
    std::string cls;  // CLASS line
    std::vector<CtlTemplate> controls;
    bool pixels = false;  // sizes are pixels (the layer's own boxes), not dialog units
};

// A dialog of the layer's own (message box, common dialogs, the sheet): sizes in pixels, 宋体 9.
DlgTemplate PixelDialog(const std::string& caption, DWORD style, int cx = 0, int cy = 0);

// Parses the text script; false with a reason (line number and what is wrong) on error.
bool ParseDialogScript(const char* text, size_t len, DlgTemplate& out, std::string* error);
// The script bytes of a resource or in-memory template.
bool LoadDialogResource(HINSTANCE inst, LPCSTR name, DlgTemplate& out);

// Creates the dialog window and its controls and runs WM_INITDIALOG. Shown when the template says
// WS_VISIBLE and the dialog did not end in WM_INITDIALOG.
HWND CreateDialogFrom(const DlgTemplate& t, HINSTANCE inst, HWND parent, DLGPROC proc, LPARAM param);
// Creates, shows and runs a dialog modally, the owner disabled meanwhile.
INT_PTR RunModal(const DlgTemplate& t, HINSTANCE inst, HWND parent, DLGPROC proc, LPARAM param,
                 int filter_code = MSGF_DIALOGBOX);
// The modal loop for an existing dialog (used by RunModal); returns the EndDialog result.
INT_PTR ModalLoop(HWND dlg, int filter_code);

// Base units of a font (pixels per 4 horizontal and 8 vertical dialog units).
void FontBaseUnits(HFONT font, int* bx, int* by);
HFONT TemplateFont(const DlgTemplate& t);

}  // namespace usr
