// The dialog manager: template scripts, dialog creation, modal loops, the default dialog procedure
// and the dialog keyboard.
#include "dialog.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "cp936.h"
#include "user_testing.h"

namespace usr {

namespace {

// ---- the template script ----

struct Named {
    const char* name;
    DWORD value;
};

// Table that LookupStyle searches to turn a style name into its bits. Matching is linear and
// ignores case, and the first entry that matches wins. Window, dialog and control styles share one
// table, so a script may name any of them on any control. The last few entries give their bits as
// literal numbers.
const Named kStyles[] = {
    {"WS_OVERLAPPED", WS_OVERLAPPED}, {"WS_POPUP", WS_POPUP}, {"WS_CHILD", WS_CHILD}, {"WS_MINIMIZE", WS_MINIMIZE},
    {"WS_VISIBLE", WS_VISIBLE}, {"WS_DISABLED", WS_DISABLED}, {"WS_CLIPSIBLINGS", WS_CLIPSIBLINGS},
    {"WS_CLIPCHILDREN", WS_CLIPCHILDREN}, {"WS_MAXIMIZE", WS_MAXIMIZE}, {"WS_CAPTION", WS_CAPTION},
    {"WS_BORDER", WS_BORDER}, {"WS_DLGFRAME", WS_DLGFRAME}, {"WS_VSCROLL", WS_VSCROLL}, {"WS_HSCROLL", WS_HSCROLL},
    {"WS_SYSMENU", WS_SYSMENU}, {"WS_THICKFRAME", WS_THICKFRAME}, {"WS_GROUP", WS_GROUP}, {"WS_TABSTOP", WS_TABSTOP},
    {"WS_MINIMIZEBOX", WS_MINIMIZEBOX}, {"WS_MAXIMIZEBOX", WS_MAXIMIZEBOX}, {"WS_OVERLAPPEDWINDOW", WS_OVERLAPPEDWINDOW},
    {"WS_POPUPWINDOW", WS_POPUPWINDOW}, {"WS_EX_DLGMODALFRAME", WS_EX_DLGMODALFRAME}, {"WS_EX_TOPMOST", WS_EX_TOPMOST},
    {"WS_EX_TOOLWINDOW", WS_EX_TOOLWINDOW}, {"WS_EX_WINDOWEDGE", WS_EX_WINDOWEDGE}, {"WS_EX_CLIENTEDGE", WS_EX_CLIENTEDGE},
    {"WS_EX_STATICEDGE", WS_EX_STATICEDGE}, {"WS_EX_APPWINDOW", WS_EX_APPWINDOW}, {"WS_EX_CONTROLPARENT", WS_EX_CONTROLPARENT},
    {"WS_EX_NOPARENTNOTIFY", WS_EX_NOPARENTNOTIFY}, {"WS_EX_TRANSPARENT", WS_EX_TRANSPARENT},
    {"WS_EX_CONTEXTHELP", WS_EX_CONTEXTHELP}, {"WS_EX_NOACTIVATE", WS_EX_NOACTIVATE},
    {"DS_ABSALIGN", DS_ABSALIGN}, {"DS_SYSMODAL", DS_SYSMODAL}, {"DS_LOCALEDIT", DS_LOCALEDIT}, {"DS_SETFONT", DS_SETFONT},
    {"DS_MODALFRAME", DS_MODALFRAME}, {"DS_NOIDLEMSG", DS_NOIDLEMSG}, {"DS_SETFOREGROUND", DS_SETFOREGROUND},
    {"DS_3DLOOK", DS_3DLOOK}, {"DS_FIXEDSYS", DS_FIXEDSYS}, {"DS_NOFAILCREATE", DS_NOFAILCREATE}, {"DS_CONTROL", DS_CONTROL},
    {"DS_CENTER", DS_CENTER}, {"DS_CENTERMOUSE", DS_CENTERMOUSE}, {"DS_CONTEXTHELP", DS_CONTEXTHELP},
    {"DS_SHELLFONT", DS_SHELLFONT},
    {"BS_PUSHBUTTON", BS_PUSHBUTTON}, {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON}, {"BS_CHECKBOX", BS_CHECKBOX},
    {"BS_AUTOCHECKBOX", BS_AUTOCHECKBOX}, {"BS_RADIOBUTTON", BS_RADIOBUTTON}, {"BS_3STATE", BS_3STATE},
    {"BS_AUTO3STATE", BS_AUTO3STATE}, {"BS_GROUPBOX", BS_GROUPBOX}, {"BS_AUTORADIOBUTTON", BS_AUTORADIOBUTTON},
    {"BS_OWNERDRAW", BS_OWNERDRAW}, {"BS_LEFTTEXT", BS_LEFTTEXT}, {"BS_ICON", BS_ICON}, {"BS_BITMAP", BS_BITMAP},
    {"BS_LEFT", BS_LEFT}, {"BS_RIGHT", BS_RIGHT}, {"BS_CENTER", BS_CENTER}, {"BS_TOP", BS_TOP}, {"BS_BOTTOM", BS_BOTTOM},
    {"BS_VCENTER", BS_VCENTER}, {"BS_PUSHLIKE", BS_PUSHLIKE}, {"BS_MULTILINE", BS_MULTILINE}, {"BS_NOTIFY", BS_NOTIFY},
    {"BS_FLAT", BS_FLAT},
    {"SS_LEFT", SS_LEFT}, {"SS_CENTER", SS_CENTER}, {"SS_RIGHT", SS_RIGHT}, {"SS_ICON", SS_ICON},
    {"SS_BLACKRECT", SS_BLACKRECT}, {"SS_GRAYRECT", SS_GRAYRECT}, {"SS_WHITERECT", SS_WHITERECT},
    {"SS_BLACKFRAME", SS_BLACKFRAME}, {"SS_GRAYFRAME", SS_GRAYFRAME}, {"SS_WHITEFRAME", SS_WHITEFRAME},
    {"SS_SIMPLE", SS_SIMPLE}, {"SS_LEFTNOWORDWRAP", SS_LEFTNOWORDWRAP}, {"SS_OWNERDRAW", SS_OWNERDRAW},
    {"SS_BITMAP", SS_BITMAP}, {"SS_ETCHEDHORZ", SS_ETCHEDHORZ}, {"SS_ETCHEDVERT", SS_ETCHEDVERT},
    {"SS_ETCHEDFRAME", SS_ETCHEDFRAME}, {"SS_NOPREFIX", SS_NOPREFIX}, {"SS_NOTIFY", SS_NOTIFY},
    {"SS_CENTERIMAGE", SS_CENTERIMAGE}, {"SS_RIGHTJUST", SS_RIGHTJUST}, {"SS_REALSIZEIMAGE", SS_REALSIZEIMAGE},
    {"SS_SUNKEN", SS_SUNKEN}, {"SS_ENDELLIPSIS", SS_ENDELLIPSIS},
    {"ES_LEFT", ES_LEFT}, {"ES_CENTER", ES_CENTER}, {"ES_RIGHT", ES_RIGHT}, {"ES_MULTILINE", ES_MULTILINE},
    {"ES_UPPERCASE", ES_UPPERCASE}, {"ES_LOWERCASE", ES_LOWERCASE}, {"ES_PASSWORD", ES_PASSWORD},
    {"ES_AUTOVSCROLL", ES_AUTOVSCROLL}, {"ES_AUTOHSCROLL", ES_AUTOHSCROLL}, {"ES_NOHIDESEL", ES_NOHIDESEL},
    {"ES_OEMCONVERT", ES_OEMCONVERT}, {"ES_READONLY", ES_READONLY}, {"ES_WANTRETURN", ES_WANTRETURN},
    {"ES_NUMBER", ES_NUMBER},
    {"LBS_NOTIFY", LBS_NOTIFY}, {"LBS_SORT", LBS_SORT}, {"LBS_NOREDRAW", LBS_NOREDRAW},
    {"LBS_MULTIPLESEL", LBS_MULTIPLESEL}, {"LBS_HASSTRINGS", LBS_HASSTRINGS}, {"LBS_USETABSTOPS", LBS_USETABSTOPS},
    {"LBS_NOINTEGRALHEIGHT", LBS_NOINTEGRALHEIGHT}, {"LBS_MULTICOLUMN", LBS_MULTICOLUMN},
    {"LBS_WANTKEYBOARDINPUT", LBS_WANTKEYBOARDINPUT}, {"LBS_EXTENDEDSEL", LBS_EXTENDEDSEL},
    {"LBS_DISABLENOSCROLL", LBS_DISABLENOSCROLL}, {"LBS_NOSEL", LBS_NOSEL}, {"LBS_STANDARD", LBS_STANDARD},
    {"CBS_SIMPLE", CBS_SIMPLE}, {"CBS_DROPDOWN", CBS_DROPDOWN}, {"CBS_DROPDOWNLIST", CBS_DROPDOWNLIST},
    {"CBS_AUTOHSCROLL", CBS_AUTOHSCROLL}, {"CBS_SORT", CBS_SORT}, {"CBS_HASSTRINGS", CBS_HASSTRINGS},
    {"CBS_NOINTEGRALHEIGHT", CBS_NOINTEGRALHEIGHT}, {"CBS_DISABLENOSCROLL", CBS_DISABLENOSCROLL},
    {"CBS_UPPERCASE", CBS_UPPERCASE}, {"CBS_LOWERCASE", CBS_LOWERCASE},
    {"PBS_SMOOTH", 0x01}, {"PBS_VERTICAL", 0x04},
    {"ACS_CENTER", 0x0001}, {"ACS_TRANSPARENT", 0x0002}, {"ACS_AUTOPLAY", 0x0004}, {"ACS_TIMER", 0x0008},
};

// Short control statements: keyword, class, default style, whether the text comes first.
struct ShortForm {
    const char* keyword;
    const char* cls;
    DWORD style;
    bool text;
};
// ParseControl finds a row by exact match on the upper-cased keyword. It ORs WS_CHILD | WS_VISIBLE
// into the row's style. Rows whose text is false start directly with the id: EDITTEXT id, x, y,
// cx, cy.
const ShortForm kShort[] = {
    {"PUSHBUTTON", "BUTTON", BS_PUSHBUTTON | WS_TABSTOP, true},
    {"DEFPUSHBUTTON", "BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP, true},
    {"CHECKBOX", "BUTTON", BS_CHECKBOX | WS_TABSTOP, true},
    {"AUTOCHECKBOX", "BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, true},
    {"RADIOBUTTON", "BUTTON", BS_RADIOBUTTON, true},
    {"AUTORADIOBUTTON", "BUTTON", BS_AUTORADIOBUTTON, true},
    {"GROUPBOX", "BUTTON", BS_GROUPBOX, true},
    {"LTEXT", "STATIC", SS_LEFT | WS_GROUP, true},
    {"CTEXT", "STATIC", SS_CENTER | WS_GROUP, true},
    {"RTEXT", "STATIC", SS_RIGHT | WS_GROUP, true},
    {"ICON", "STATIC", SS_ICON, true},
    {"EDITTEXT", "EDIT", ES_LEFT | WS_BORDER | WS_TABSTOP, false},
    {"LISTBOX", "LISTBOX", LBS_NOTIFY | WS_BORDER, false},
    {"COMBOBOX", "COMBOBOX", CBS_SIMPLE | WS_TABSTOP, false},
};

// A single token. End is returned at the end of the line and also after a "//" comment. num is
// filled only for Num tokens.
struct Tok {
    enum Kind { End, Str, Num, Ident, Bar, Comma } kind = End;
    std::string text;
    long long num = 0;
};

// Splits one script line into tokens. bad_ is sticky, so the caller pulls every token first and
// checks bad() once at the end.
class Lexer {
public:
    explicit Lexer(const std::string& line) : s_(line) {}
    Tok Next() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r')) ++i_;
        Tok t;
        if (i_ >= s_.size()) return t;
        char c = s_[i_];
        // "//" runs to the end of the line. Moving i_ to the end makes this call and every later
        // call return End.
        if (c == '/' && i_ + 1 < s_.size() && s_[i_ + 1] == '/') {
            i_ = s_.size();
            return t;
        }
        if (c == '|') {
            ++i_;
            t.kind = Tok::Bar;
            return t;
        }
        if (c == ',') {
            ++i_;
            t.kind = Tok::Comma;
            return t;
        }
        // A doubled quote gives one quote. \n, \r and \t give control characters, and any other
        // escaped character stands for itself, so "a\"b" and "a""b" both read as a"b. An unclosed
        // string sets bad_ but still returns the text read so far.
        if (c == '"') {
            ++i_;
            t.kind = Tok::Str;
            while (i_ < s_.size()) {
                char d = s_[i_++];
                if (d == '"') {
                    if (i_ < s_.size() && s_[i_] == '"') {
                        t.text += '"';
                        ++i_;
                        continue;
                    }
                    return t;
                }
                if (d == '\\' && i_ < s_.size()) {
                    char e = s_[i_++];
                    t.text += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
                    continue;
                }
                t.text += d;
            }
            bad_ = true;
            return t;
        }
        // Letters and digits after the first character are taken together, so 0x1F is one token.
        // strtoll with base 0 accepts decimal, 0x hex and leading-0 octal. Any text strtoll leaves
        // unread marks the line bad: "12ab" does, and so does a lone "-".
        if (isdigit((unsigned char)c) || c == '-') {
            size_t st = i_++;
            while (i_ < s_.size() && isalnum((unsigned char)s_[i_])) ++i_;
            t.kind = Tok::Num;
            t.text = s_.substr(st, i_ - st);
            char* end = nullptr;
            t.num = strtoll(t.text.c_str(), &end, 0);
            if (*end) bad_ = true;
            return t;
        }
        // Identifiers may also contain '#' and '.', so "#define" is a single token.
        // ParseDialogScript skips any line whose first token starts with '#'.
        size_t st = i_;
        while (i_ < s_.size() && (isalnum((unsigned char)s_[i_]) || s_[i_] == '_' || s_[i_] == '#' || s_[i_] == '.')) ++i_;
        // No identifier character matched, for example '('. The character is consumed so the
        // caller's loop still moves forward, and the line is marked bad.
        if (i_ == st) {
            bad_ = true;
            ++i_;
            return t;
        }
        t.kind = Tok::Ident;
        t.text = s_.substr(st, i_ - st);
        return t;
    }
    bool bad() const { return bad_; }

private:
    std::string s_;
    size_t i_ = 0;
    bool bad_ = false;
};

// Writes *v only on a match. On a miss it returns false and leaves *v as it was.
bool LookupStyle(const std::string& name, DWORD* v) {
    for (const Named& n : kStyles)
        if (strcasecmp(n.name, name.c_str()) == 0) {
            *v = n.value;
            return true;
        }
    return false;
}

// A cursor over the tokens of one line. err keeps only the first failure. Outer Fail calls that
// follow an inner one therefore leave the inner message in place; for example, a failed Text
// inside CONTROL keeps "a text was expected".
struct Parser {
    std::vector<Tok> toks;
    size_t p = 0;
    std::string err;
    // Past the end, Peek returns a shared static End token, so callers never check bounds. Take
    // likewise returns a default End token there, and every check rejects it.
    const Tok& Peek() {
        static Tok end;
        return p < toks.size() ? toks[p] : end;
    }
    Tok Take() { return p < toks.size() ? toks[p++] : Tok{}; }
    // Consumes a comma only if one is next. The same call serves required separators (the result
    // is tested) and optional trailing fields (only its truth decides whether more follow).
    bool Comma() {
        if (Peek().kind == Tok::Comma) {
            ++p;
            return true;
        }
        return false;
    }
    // Consumes the token even when it is not a number. The long long value is narrowed to int.
    bool Int(int* out) {
        Tok t = Take();
        if (t.kind != Tok::Num) return Fail("a number was expected");
        *out = int(t.num);
        return true;
    }
    bool Fail(const std::string& what) {
        if (err.empty()) err = what;
        return false;
    }
    // term { '|' term }, each term a number, a style name or NOT term
    bool Style(DWORD* set, DWORD* cleared) {
        *set = 0;
        *cleared = 0;
        // NOT applies to the single term after it. The bits are gathered into separate set and
        // cleared masks so the caller decides how to combine them. For example, "WS_TABSTOP | NOT
        // WS_BORDER" gives set = WS_TABSTOP and cleared = WS_BORDER.
        for (;;) {
            bool neg = false;
            Tok t = Take();
            if (t.kind == Tok::Ident && strcasecmp(t.text.c_str(), "NOT") == 0) {
                neg = true;
                t = Take();
            }
            DWORD v = 0;
            if (t.kind == Tok::Num) v = DWORD(t.num);
            else if (t.kind != Tok::Ident || !LookupStyle(t.text, &v)) return Fail("unknown style '" + t.text + "'");
            if (neg) *cleared |= v;
            else *set |= v;
            // The list ends at the first token that is not '|'. That token, usually the next
            // comma, is left for the caller.
            if (Peek().kind != Tok::Bar) return true;
            ++p;
        }
    }
    // Only quoted strings are converted from UTF-8 to cp936. A number becomes "#<n>", the resource
    // form used by icon statics. A bare identifier is kept unchanged.
    bool Text(std::string* out) {
        Tok t = Take();
        if (t.kind == Tok::Str) {
            *out = utf8_to_cp936(t.text);
            return true;
        }
        if (t.kind == Tok::Num) {  // a resource number (icon statics)
            *out = "#" + std::to_string(t.num);
            return true;
        }
        if (t.kind == Tok::Ident) {
            *out = t.text;
            return true;
        }
        return Fail("a text was expected");
    }
};

std::string Upper(std::string s) {
    for (char& c : s) c = char(toupper((unsigned char)c));
    return s;
}

bool ParseControl(Parser& ps, const std::string& kw, CtlTemplate& c) {
    if (kw == "CONTROL") {
        if (!ps.Text(&c.text) || !ps.Comma() || !ps.Int(&c.id) || !ps.Comma()) return ps.Fail("CONTROL \"text\", id, class, style, x, y, cx, cy");
        Tok cls = ps.Take();
        if (cls.kind != Tok::Str && cls.kind != Tok::Ident) return ps.Fail("a class name was expected");
        c.cls = cls.text;
        DWORD set, clr;
        if (!ps.Comma() || !ps.Style(&set, &clr)) return ps.Fail("a style was expected");
        // WS_CHILD | WS_VISIBLE are defaults applied before the cleared mask, so "NOT WS_VISIBLE |
        // WS_TABSTOP" gives a hidden child that is a tab stop.
        c.style = (WS_CHILD | WS_VISIBLE | set) & ~clr;
        if (!ps.Comma() || !ps.Int(&c.x) || !ps.Comma() || !ps.Int(&c.y) || !ps.Comma() || !ps.Int(&c.cx) || !ps.Comma() ||
            !ps.Int(&c.cy))
            return ps.Fail("x, y, cx, cy were expected");
        // A fifth style after cy is the extended style. Its NOT terms only clear bits named in
        // that same list.
        if (ps.Comma()) {
            if (!ps.Style(&set, &clr)) return false;
            c.exstyle = set & ~clr;
        }
        return true;
    }
    for (const ShortForm& f : kShort) {
        if (kw != f.keyword) continue;
        c.cls = f.cls;
        c.style = WS_CHILD | WS_VISIBLE | f.style;
        // For rows marked text, the text and its comma come before the id. For the others, such as
        // EDITTEXT, the id comes first.
        if (f.text) {
            if (!ps.Text(&c.text) || !ps.Comma()) return ps.Fail(std::string(f.keyword) + " \"text\", id, x, y, cx, cy");
        }
        if (!ps.Int(&c.id) || !ps.Comma() || !ps.Int(&c.x) || !ps.Comma() || !ps.Int(&c.y))
            return ps.Fail("id, x, y were expected");
        // ICON may stop after x, y. cx and cy then keep whatever CtlTemplate starts them at.
        if (kw == "ICON") {
            if (!ps.Comma()) return true;
            if (!ps.Int(&c.cx) || !ps.Comma() || !ps.Int(&c.cy)) return ps.Fail("cx, cy were expected");
        } else if (!ps.Comma() || !ps.Int(&c.cx) || !ps.Comma() || !ps.Int(&c.cy)) {
            return ps.Fail("cx, cy were expected");
        }
        // The optional style is merged with the row's defaults before clearing. For example,
        // "PUSHBUTTON "Go", 1, 0, 0, 40, 14, NOT WS_TABSTOP" drops the default tab stop. A second
        // optional list sets exstyle.
        if (ps.Comma()) {
            DWORD set, clr;
            if (!ps.Style(&set, &clr)) return false;
            c.style = (c.style | set) & ~clr;
            if (ps.Comma()) {
                if (!ps.Style(&set, &clr)) return false;
                c.exstyle = set & ~clr;
            }
        }
        return true;
    }
    return ps.Fail("unknown statement '" + kw + "'");
}

}  // namespace

// Reads the script line by line through the states Header → Options → Body → Done. Every failure
// is reported as "line N: why" through error, and out may be left partly filled.
bool ParseDialogScript(const char* text, size_t len, DlgTemplate& out, std::string* error) {
    out = DlgTemplate{};
    // strnlen stops at the first NUL or after len bytes. A resource therefore needs no terminator,
    // and callers that pass SIZE_MAX rely on one.
    std::string all(text, strnlen(text, len));
    size_t pos = 0;
    int line_no = 0;
    enum { Header, Options, Body, Done } state = Header;
    auto fail = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(line_no) + ": " + why;
        return false;
    };
    // pos <= size lets a last line without a newline be read. After that line, pos is set to size
    // + 1, which ends the loop. For "a\nb": "a" is read and pos becomes 2, then "b" is read and
    // pos becomes 4, which is greater than 3.
    while (pos <= all.size() && state != Done) {
        size_t nl = all.find('\n', pos);
        std::string line = all.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? all.size() + 1 : nl + 1;
        ++line_no;
        Lexer lx(line);
        Parser ps;
        for (Tok t = lx.Next(); t.kind != Tok::End; t = lx.Next()) ps.toks.push_back(t);
        // Any lexing error rejects the whole line, even when the bad part comes after the tokens
        // the statement needs.
        if (lx.bad()) return fail("cannot read the line");
        if (ps.toks.empty()) continue;
        // These lines are skipped in every state, including before the header. The index is safe
        // because an Ident token always has at least one character.
        if (ps.toks[0].kind == Tok::Ident && ps.toks[0].text[0] == '#') continue;  // preprocessor-like lines
        if (state == Header) {
            // <id> DIALOG|DIALOGEX x, y, cx, cy
            Tok id = ps.Take();
            Tok kw = ps.Take();
            std::string k = Upper(kw.text);
            if (kw.kind != Tok::Ident || (k != "DIALOG" && k != "DIALOGEX")) return fail("<id> DIALOG x, y, cx, cy was expected");
            out.name = id.text;
            out.ex = k == "DIALOGEX";
            if (!ps.Int(&out.x) || !ps.Comma() || !ps.Int(&out.y) || !ps.Comma() || !ps.Int(&out.cx) || !ps.Comma() ||
                !ps.Int(&out.cy))
                return fail("x, y, cx, cy were expected");
            state = Options;
            continue;
        }
        Tok first = ps.Take();
        std::string kw = Upper(first.text);
        // After the header, every statement must begin with an identifier.
        if (first.kind != Tok::Ident) return fail("a statement was expected");
        if (state == Options) {
            if (kw == "BEGIN" || first.text == "{") {
                state = Body;
                continue;
            }
            // STYLE replaces the default style outright. has_style records this so the WS_POPUP |
            // WS_BORDER | WS_SYSMENU default below is skipped.
            if (kw == "STYLE" || kw == "EXSTYLE") {
                DWORD set, clr;
                if (!ps.Style(&set, &clr)) return fail(ps.err);
                if (kw == "STYLE") {
                    out.style = set & ~clr;
                    out.has_style = true;
                } else {
                    out.exstyle = set & ~clr;
                }
            } else if (kw == "CAPTION") {
                if (!ps.Text(&out.caption)) return fail(ps.err);
                out.has_caption = true;
            } else if (kw == "FONT") {
                // Syntax is FONT size, "face" [, weight [, italic]]. A weight of 0 becomes
                // FW_NORMAL. A malformed weight or italic is skipped rather than failing the line.
                if (!ps.Int(&out.font_size) || !ps.Comma() || !ps.Text(&out.font_face)) return fail("FONT size, \"face\" was expected");
                if (ps.Comma()) {
                    int w = 0, it = 0;
                    if (ps.Int(&w)) out.font_weight = w ? w : FW_NORMAL;
                    if (ps.Comma() && ps.Int(&it)) out.font_italic = it != 0;
                }
            } else if (kw == "CLASS") {
                if (!ps.Text(&out.cls)) return fail(ps.err);
            } else if (kw == "LANGUAGE" || kw == "CHARACTERISTICS" || kw == "VERSION" || kw == "MENU") {
                continue;
            } else {
                return fail("unknown statement '" + first.text + "'");
            }
            continue;
        }
        // END ends parsing. The loop stops, so nothing after this line is read.
        if (kw == "END") {
            state = Done;
            continue;
        }
        CtlTemplate c;
        // Every other statement in the body is a control, added in script order.
        if (!ParseControl(ps, kw, c)) return fail(ps.err);
        out.controls.push_back(c);
    }
    if (state == Header) return fail("no DIALOG line");
    if (state != Done) return fail("END is missing");
    // Defaults are applied after parsing. CAPTION forces WS_CAPTION even when STYLE omitted it,
    // and a FONT with a positive size adds DS_SETFONT.
    if (!out.has_style) out.style = WS_POPUP | WS_BORDER | WS_SYSMENU;
    if (out.has_caption) out.style |= WS_CAPTION;
    if (out.font_size > 0) out.style |= DS_SETFONT;
    return true;
}

// The RT_DIALOG resource holds script text, not a binary template. Its size limits how far the
// parser reads. Errors go to stderr and show the name, or the number for an integer resource id.
bool LoadDialogResource(HINSTANCE inst, LPCSTR name, DlgTemplate& out) {
    HRSRC r = FindResourceA(inst, name, RT_DIALOG);
    if (!r) return false;
    HGLOBAL g = LoadResource(inst, r);
    const char* p = g ? static_cast<const char*>(LockResource(g)) : nullptr;
    if (!p) return false;
    std::string err;
    if (!ParseDialogScript(p, SizeofResource(inst, r), out, &err)) {
        fprintf(stderr, "dialog template %s: %s\n", IS_INTRESOURCE(name) ? std::to_string((uintptr_t)name).c_str() : name,
                err.c_str());
        return false;
    }
    return true;
}

// Measures the 52 letters in the font, or in SYSTEM_FONT when font is null. bx is that width
// divided by 52, rounded half up: a width of 364 gives 364/26 = 14, then (14+1)/2 = 7. by is the
// text height. Both are at least 1.
void FontBaseUnits(HFONT font, int* bx, int* by) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font ? (HGDIOBJ)font : GetStockObject(SYSTEM_FONT));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SIZE sz{0, 0};
    const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    GetTextExtentPoint32A(dc, abc, 52, &sz);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    *bx = std::max<int>(1, int((sz.cx / 26 + 1) / 2));
    *by = std::max<int>(1, int(tm.tmHeight));
}

// Builds a template whose coordinates are pixels. CreateDialogFrom gives such dialogs base units 4
// and 8, which makes Dlu the identity, so MapDialogRect leaves rects unchanged. For example,
// (4·10+2)/4 = 10 and (8·10+4)/8 = 10.
DlgTemplate PixelDialog(const std::string& caption, DWORD style, int cx, int cy) {
    DlgTemplate t;
    t.pixels = true;
    t.font_size = 9;
    t.font_face = A936("宋体");
    t.caption = caption;
    t.has_caption = true;
    t.style = style | DS_SETFONT;
    t.cx = cx;
    t.cy = cy;
    return t;
}

// Converts points to pixels at 96 per inch, rounded: 9 pt gives (864+36)/72 = 12, passed as −12 so
// CreateFontA matches the character height. It returns null when there is no font size. The caller
// owns the font.
HFONT TemplateFont(const DlgTemplate& t) {
    if (t.font_size <= 0) return nullptr;
    int h = -((t.font_size * 96 + 36) / 72);
    return CreateFontA(h, 0, 0, 0, t.font_weight, t.font_italic, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, t.font_face.c_str());
}

namespace {

// Carries the new dialog's data from CreateDialogFrom to DefDlgProcA's WM_NCCREATE, on the same
// thread, during CreateWindowExA.
thread_local std::unique_ptr<DialogInfo> t_pending;

HWND FirstTabStop(HWND dlg);

// Scales v by base/div and rounds halves away from zero. With base 7 and div 4, 10 gives (70+2)/4
// = 18 and −10 gives (−70−2)/4 = −18.
int Dlu(int v, int base, int div) { return (v * base + (v >= 0 ? div / 2 : -div / 2)) / div; }

}  // namespace

// Converts the template to pixels, places a top-level dialog and creates it hidden. It then
// creates and fonts each control, sends WM_INITDIALOG and finally shows the dialog if the template
// asks. It returns null if any step fails or the dialog was destroyed along the way.
HWND CreateDialogFrom(const DlgTemplate& t, HINSTANCE inst, HWND parent, DLGPROC proc, LPARAM param) {
    EnsureClassesRegistered();
    auto info = std::make_unique<DialogInfo>();
    info->proc = proc;
    HFONT font = TemplateFont(t);
    if (font) {
        info->font = font;
        info->own_font = true;
    }
    if (t.pixels) {
        info->base_x = 4, info->base_y = 8;
    } else {
        FontBaseUnits(font, &info->base_x, &info->base_y);
    }
    int bx = info->base_x, by = info->base_y;
    DWORD style = t.style, ex = t.exstyle;
    // DS_CONTROL turns the dialog into a child page. WS_EX_CONTROLPARENT lets the parent dialog's
    // tab order walk into its controls.
    if (style & DS_MODALFRAME) ex |= WS_EX_DLGMODALFRAME;
    if (style & DS_CONTROL) {
        style &= ~(WS_CAPTION | WS_SYSMENU | WS_POPUP);
        style |= WS_CHILD;
        ex |= WS_EX_CONTROLPARENT;
    }
    // The template gives the client size. AdjustWindowRectEx grows it to the full window size for
    // this style.
    RECT rc{0, 0, t.pixels ? t.cx : Dlu(t.cx, bx, 4), t.pixels ? t.cy : Dlu(t.cy, by, 8)};
    AdjustWindowRectEx(&rc, style, FALSE, ex);
    int x = t.pixels ? t.x : Dlu(t.x, bx, 4), y = t.pixels ? t.y : Dlu(t.y, by, 8);
    int w = rc.right - rc.left, h = rc.bottom - rc.top;
    // A top-level dialog is placed relative to the root of its parent. DS_CENTER centers it on
    // that window if it is visible and not minimized, otherwise on the screen. Without DS_CENTER,
    // coordinates are taken from the owner's client area unless DS_ABSALIGN says they are screen
    // coordinates.
    if (!(style & WS_CHILD)) {
        HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
        if (style & DS_CENTER) {
            RECT o{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
            if (owner && IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &o);
            x = (o.left + o.right - w) / 2;
            y = (o.top + o.bottom - h) / 2;
        } else if (owner && !(style & DS_ABSALIGN)) {
            POINT p{x, y};
            ClientToScreen(owner, &p);
            x = p.x, y = p.y;
        }
        // a dialog is always put wholly on the screen
        x = std::max(0, std::min(x, GetSystemMetrics(SM_CXSCREEN) - w));
        y = std::max(0, std::min(y, GetSystemMetrics(SM_CYSCREEN) - h));
    }
    // The data must be in t_pending before CreateWindowExA so WM_NCCREATE can claim it. Resetting
    // afterwards frees it if no window took it and keeps it from reaching an unrelated later
    // window.
    t_pending = std::move(info);
    const char* cls = t.cls.empty() ? WC_DIALOG : t.cls.c_str();
    // Created hidden so controls and WM_INITDIALOG are done before the user sees anything. The
    // template's WS_VISIBLE is applied at the end.
    HWND dlg = CreateWindowExA(ex, cls, t.caption.c_str(), style & ~WS_VISIBLE, x, y, w, h, parent, nullptr, inst, nullptr);
    t_pending.reset();
    Window* dw = W(dlg);
    // A window whose class did not route WM_NCCREATE through DefDlgProcA has no dialog data, so it
    // is destroyed and creation fails.
    if (!dw || !dw->dlg) {
        if (dlg) DestroyWindow(dlg);
        else if (font) DeleteObject(font);
        return nullptr;
    }
    // DialogDefault keeps only the first WM_SETFONT, so this font stays the dialog's font.
    if (font) SendMessageA(dlg, WM_SETFONT, (WPARAM)font, FALSE);
    for (const CtlTemplate& c : t.controls) {
        int cx = t.pixels ? c.x : Dlu(c.x, bx, 4), cy = t.pixels ? c.y : Dlu(c.y, by, 8);
        int cw = t.pixels ? c.cx : Dlu(c.cx, bx, 4), ch = t.pixels ? c.cy : Dlu(c.cy, by, 8);
        // The dialog's 3-D look: a bordered edit, list or combo box gets the sunken client edge instead.
        DWORD style = c.style | WS_CHILD, exstyle = c.exstyle | WS_EX_NOPARENTNOTIFY;
        if ((style & WS_BORDER) && (strcasecmp(c.cls.c_str(), "EDIT") == 0 || strcasecmp(c.cls.c_str(), "LISTBOX") == 0 ||
                                    strcasecmp(c.cls.c_str(), "COMBOBOX") == 0)) {
            style &= ~WS_BORDER;
            exstyle |= WS_EX_CLIENTEDGE;
        }
        HWND ctl = CreateWindowExA(exstyle, c.cls.c_str(), c.text.c_str(), style, cx, cy, cw, ch, dlg,
                                   (HMENU)(intptr_t)c.id, inst, nullptr);
        // With DS_NOFAILCREATE a control that cannot be created is skipped. Otherwise the whole
        // dialog is destroyed and null returned.
        if (!ctl) {
            if (t.style & DS_NOFAILCREATE) continue;
            fprintf(stderr, "dialog %s: control %d of class %s cannot be made\n", t.name.c_str(), c.id, c.cls.c_str());
            DestroyWindow(dlg);
            return nullptr;
        }
        if (font) SendMessageA(ctl, WM_SETFONT, (WPARAM)font, FALSE);
    }
    // The dialog procedure may destroy the dialog while controls are being created.
    if (!IsWindow(dlg)) return nullptr;
    HWND first = FirstTabStop(dlg);
    // wParam is the first tab stop. A nonzero result asks for default focus there. It is saved in
    // focus_save so activation restores it. SetFocus runs now only if the procedure already made
    // the dialog visible.
    LRESULT r = SendMessageA(dlg, WM_INITDIALOG, (WPARAM)first, param);
    if (!(dw = W(dlg))) return nullptr;
    if (r && first && IsWindow(first)) {
        dw->dlg->focus_save = first;
        if (IsWindowVisible(dlg)) SetFocus(first);
    }
    // Not shown if the procedure called EndDialog during WM_INITDIALOG.
    if ((t.style & WS_VISIBLE) && !dw->dlg->ended && IsWindow(dlg)) ShowWindow(dlg, SW_SHOWNORMAL);
    return IsWindow(dlg) ? dlg : nullptr;
}

// Runs until the dialog is gone or ended. EndDialog's WM_NULL wakes GetMessageA so the ended flag
// is seen. WM_QUIT is posted again so an outer loop also stops. A message filter may eat a
// message. IsDialogMessageA returns FALSE for windows outside the dialog, and only those are
// dispatched here. Returns −1 if the dialog data is gone.
INT_PTR ModalLoop(HWND dlg, int filter_code) {
    Queue* q = CurrentQueue();
    ++q->modal_depth;
    MSG m;
    for (;;) {
        Window* w = W(dlg);
        if (!w || !w->dlg || w->dlg->ended) break;
        if (!GetMessageA(&m, nullptr, 0, 0)) {
            PostQuitMessage(int(m.wParam));
            break;
        }
        if (CallMsgFilterA(&m, filter_code)) continue;
        if (!IsDialogMessageA(dlg, &m)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }
    --q->modal_depth;
    Window* w = W(dlg);
    return w && w->dlg ? w->dlg->result : -1;
}

namespace {
// disabled_by_us is true only when RunModal disabled the owner. EndDialog and RunModal each
// re-enable only while it is true, so the owner is re-enabled once and an owner that was already
// disabled stays disabled.
struct ModalOwner {
    HWND owner;
    bool disabled_by_us;
};
std::map<HWND, ModalOwner> g_modal_owner;
}  // namespace

// Forces a hidden popup owned by the root of parent and disables that owner. It shows the dialog
// and loops unless it already ended in WM_INITDIALOG, in which case that result is returned
// without showing. Afterwards it re-enables the owner, hands activation back and destroys the
// dialog.
INT_PTR RunModal(const DlgTemplate& t0, HINSTANCE inst, HWND parent, DLGPROC proc, LPARAM param, int filter_code) {
    DlgTemplate t = t0;
    t.style &= ~WS_CHILD;
    t.style |= WS_POPUP;
    bool visible = (t.style & WS_VISIBLE) != 0;
    t.style &= ~WS_VISIBLE;
    (void)visible;
    HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
    HWND dlg = CreateDialogFrom(t, inst, owner, proc, param);
    if (!dlg) return -1;
    Window* w = W(dlg);
    w->dlg->modal = true;
    bool disabled = false;
    if (owner && IsWindowEnabled(owner)) {
        EnableWindow(owner, FALSE);
        disabled = true;
    }
    g_modal_owner[dlg] = ModalOwner{owner, disabled};
    INT_PTR result;
    if (!w->dlg->ended) {
        ShowWindow(dlg, SW_SHOWNORMAL);
        result = ModalLoop(dlg, filter_code);
    } else {
        result = w->dlg->result;
    }
    auto it = g_modal_owner.find(dlg);
    if (it != g_modal_owner.end()) {
        if (it->second.disabled_by_us && IsWindow(owner)) EnableWindow(owner, TRUE);
        g_modal_owner.erase(it);
    }
    if (IsWindow(dlg)) {
        // Activation is moved to the owner before destruction so it does not fall to some other
        // window. The owner was re-enabled above so it can take it.
        if (owner && IsWindow(owner) && GetActiveWindow() == dlg) SetActiveWindow(owner);
        DestroyWindow(dlg);
    }
    return result;
}

bool IsDialog(Window* w) { return w && w->dlg != nullptr; }

namespace {

// Only visible control parents are walked into. A hidden page contributes no controls and is not
// listed itself.
bool IsControlParent(Window* w) { return (w->exstyle & WS_EX_CONTROLPARENT) && (w->style & WS_VISIBLE); }

// Controls of a dialog in tab order, entering child dialogs that hold controls of their own.
void Flatten(Window* w, std::vector<Window*>& out) {
    for (Window* c : w->children) {
        if (c->dead) continue;
        if (IsControlParent(c)) {
            Flatten(c, out);
            continue;
        }
        out.push_back(c);
    }
}

// The dialog's controls in tab order, and where ctl stands among them (-1 = not there).
std::vector<Window*> TabOrder(Window* d, HWND ctl, int* at) {
    std::vector<Window*> all;
    Flatten(d, all);
    *at = -1;
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i]->hwnd == ctl) *at = int(i);
    return all;
}

// These test the control's own style bits only, not whether an enclosing page is shown.
bool Usable(Window* c) { return (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED); }
bool CanTab(Window* c) { return (c->style & WS_TABSTOP) && Usable(c); }

// Uses the same test as CanTab and returns null when nothing in the flattened order qualifies.
HWND FirstTabStop(HWND dlg) {
    Window* w = W(dlg);
    if (!w) return nullptr;
    std::vector<Window*> all;
    Flatten(w, all);
    for (Window* c : all)
        if ((c->style & WS_TABSTOP) && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED)) return c->hwnd;
    return nullptr;
}

// Asks through DM_GETDEFID so a dialog procedure that answers that message itself is honored.
HWND DefButton(HWND dlg) {
    LRESULT r = SendMessageA(dlg, DM_GETDEFID, 0, 0);
    if (HIWORD(r) != DC_HASDEFID) return nullptr;
    return GetDlgItem(dlg, LOWORD(r));
}

// The dialog window itself counts as focus inside it.
HWND FocusInDialog(HWND dlg) {
    HWND f = GetFocus();
    return (f && (f == dlg || IsChild(dlg, f))) ? f : nullptr;
}

// Controls that report DLGC_HASSETSEL, such as edits, get all their text selected before taking
// focus.
void DlgSetFocus(HWND ctl) {
    if (!ctl) return;
    if (SendMessageA(ctl, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageA(ctl, EM_SETSEL, 0, -1);
    SetFocus(ctl);
}

// Passes the key message so the control can choose per key. A null control gives 0, meaning it
// wants nothing.
LRESULT DlgCode(HWND ctl, MSG* m) { return ctl ? SendMessageA(ctl, WM_GETDLGCODE, m ? m->wParam : 0, (LPARAM)m) : 0; }

}  // namespace

// Default handling behind the dialog procedure. Windows without dialog data fall through to
// DefWindowProcA.
LRESULT DialogDefault(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = W(hwnd);
    if (!w || !w->dlg) return DefWindowProcA(hwnd, msg, wp, lp);
    DialogInfo& d = *w->dlg;
    switch (msg) {
    case WM_ERASEBKGND: {
        // The dialog procedure can supply the brush through WM_CTLCOLORDLG. Returning 1 tells the
        // caller the background is erased.
        HBRUSH b = (HBRUSH)SendMessageA(hwnd, WM_CTLCOLORDLG, wp, (LPARAM)hwnd);
        if (!b) b = GetSysColorBrush(COLOR_3DFACE);
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect((HDC)wp, &rc, b);
        return 1;
    }
    // Close acts like pressing IDCANCEL, with a beep if that button is disabled. The command is
    // sent even when no IDCANCEL control exists, with a null lParam.
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(hwnd, IDCANCEL);
        if (cancel && !IsWindowEnabled(cancel)) {
            MessageBeep(0);
            return 0;
        }
        SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)cancel);
        return 0;
    }
    case DM_GETDEFID: {
        // An id stored by DM_SETDEFID wins. Otherwise the first control in tab order that reports
        // DLGC_DEFPUSHBUTTON supplies its id. Returning 0 means no default.
        if (d.has_def_id) return MAKELRESULT(d.def_id, DC_HASDEFID);
        std::vector<Window*> all;
        Flatten(w, all);
        for (Window* c : all)
            if (SendMessageA(c->hwnd, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) return MAKELRESULT(c->id, DC_HASDEFID);
        return 0;
    }
    // The old default button reverts to a plain push button. The new one is promoted only if it
    // currently reports DLGC_UNDEFPUSHBUTTON. The id is stored even when no control has it.
    case DM_SETDEFID: {
        HWND old = DefButton(hwnd);
        d.def_id = int(wp);
        d.has_def_id = true;
        HWND nb = GetDlgItem(hwnd, int(wp));
        if (old && old != nb && (SendMessageA(old, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
            SendMessageA(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        if (nb && (SendMessageA(nb, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON))
            SendMessageA(nb, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        return TRUE;
    }
    case WM_NEXTDLGCTL: {
        // A nonzero LOWORD(lp) means wp is the control's handle. Otherwise wp nonzero means the
        // previous tab stop.
        HWND target = LOWORD(lp) ? (HWND)wp : GetNextDlgTabItem(hwnd, GetFocus(), wp != 0);
        DlgSetFocus(target);
        return 0;
    }
    // On deactivation the focused control is remembered. On activation while not minimized, focus
    // returns to it if it is still a child, else to the first tab stop, else to the dialog itself.
    case WM_ACTIVATE:
        if (LOWORD(wp) == WA_INACTIVE) {
            if (HWND f = FocusInDialog(hwnd); f && f != hwnd) d.focus_save = f;
        } else if (!HIWORD(wp)) {
            HWND f = d.focus_save && IsWindow(d.focus_save) && IsChild(hwnd, d.focus_save) ? d.focus_save : FirstTabStop(hwnd);
            if (f) SetFocus(f);
            else SetFocus(hwnd);
        }
        return 0;
    case WM_SETFOCUS: {
        // Passes focus on to the saved control or the first tab stop, but only if it is visible
        // and enabled.
        HWND f = d.focus_save && IsWindow(d.focus_save) && IsChild(hwnd, d.focus_save) ? d.focus_save : FirstTabStop(hwnd);
        if (f && IsWindowVisible(f) && IsWindowEnabled(f)) SetFocus(f);
        return 0;
    }
    case WM_SHOWWINDOW:
        // Hiding remembers the focused control so the next activation restores it.
        if (!wp) {
            if (HWND f = FocusInDialog(hwnd); f && f != hwnd) d.focus_save = f;
        }
        return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_GETFONT: return (LRESULT)d.font;
    case WM_SETFONT:
        // Only the first font is kept. The template font sent by CreateDialogFrom therefore cannot
        // be replaced this way.
        if (!d.font) d.font = (HFONT)wp;
        return 0;
    case WM_NCDESTROY:
        // Only a font the dialog created from its template is deleted.
        if (d.own_font && d.font) DeleteObject(d.font);
        d.font = nullptr;
        return DefWindowProcA(hwnd, msg, wp, lp);
    // TRUE asks CreateDialogFrom to give focus to the first tab stop.
    case WM_INITDIALOG: return TRUE;
    case WM_GETDLGCODE: return 0;
    case WM_COMMAND:
    case WM_NOTIFY: return 0;
    default: return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

}  // namespace usr

using namespace usr;

// WM_NCCREATE attaches the pending data from CreateDialogFrom. A window of a dialog class created
// some other way gets fresh data with no procedure.
LRESULT DefDlgProcA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = W(hwnd);
    if (!w) return 0;
    if (msg == WM_NCCREATE && !w->dlg) {
        w->dlg = t_pending ? std::move(t_pending) : std::make_unique<DialogInfo>();
    }
    if (!w->dlg) return DefWindowProcA(hwnd, msg, wp, lp);
    DLGPROC proc = w->dlg->proc;
    if (proc) {
        // The procedure runs first. For colour, compare, item-key and drag-icon messages its
        // nonzero return is itself the result. WM_INITDIALOG returns exactly what it gives. For
        // other messages, nonzero means handled and the result is msgresult. Zero falls through to
        // DialogDefault.
        INT_PTR r = proc(hwnd, msg, wp, lp);
        // The procedure may have destroyed the dialog.
        if (!(w = W(hwnd)) || !w->dlg) return r;
        switch (msg) {
        case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC: case WM_COMPAREITEM:
        case WM_VKEYTOITEM: case WM_CHARTOITEM: case WM_QUERYDRAGICON:
            if (r) return r;
            break;
        case WM_INITDIALOG: return r;
        default:
            if (r) return w->dlg->msgresult;
        }
    }
    return DialogDefault(hwnd, msg, wp, lp);
}

HWND CreateDialogIndirectParamA(HINSTANCE inst, LPCDLGTEMPLATEA tmpl, HWND parent, DLGPROC proc, LPARAM param) {
    if (!tmpl) return nullptr;
    DlgTemplate t;
    std::string err;
    // The template carries script text ending in NUL. SIZE_MAX leaves strnlen to find the end.
    if (!ParseDialogScript(tmpl->script, SIZE_MAX, t, &err)) {
        fprintf(stderr, "dialog template: %s\n", err.c_str());
        return nullptr;
    }
    return CreateDialogFrom(t, inst, parent, proc, param);
}

HWND CreateDialogParamA(HINSTANCE inst, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param) {
    DlgTemplate t;
    if (!LoadDialogResource(inst, name, t)) return nullptr;
    return CreateDialogFrom(t, inst, parent, proc, param);
}

// −1 reports a missing template, a parse error or a failed creation, the same as RunModal's
// failure value.
INT_PTR DialogBoxIndirectParamA(HINSTANCE inst, LPCDLGTEMPLATEA tmpl, HWND parent, DLGPROC proc, LPARAM param) {
    if (!tmpl) return -1;
    DlgTemplate t;
    std::string err;
    if (!ParseDialogScript(tmpl->script, SIZE_MAX, t, &err)) {
        fprintf(stderr, "dialog template: %s\n", err.c_str());
        return -1;
    }
    return RunModal(t, inst, parent, proc, param);
}

INT_PTR DialogBoxParamA(HINSTANCE inst, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param) {
    DlgTemplate t;
    if (!LoadDialogResource(inst, name, t)) return -1;
    return RunModal(t, inst, parent, proc, param);
}

// Marks the dialog ended with its result, re-enables a RunModal owner before hiding so that owner
// can be activated, and hides the dialog. It does not destroy it: RunModal does that, and a
// modeless dialog stays until DestroyWindow.
BOOL EndDialog(HWND hdlg, INT_PTR result) {
    Window* w = W(hdlg);
    if (!w || !w->dlg) return FALSE;
    w->dlg->ended = true;
    w->dlg->result = result;
    auto it = g_modal_owner.find(hdlg);
    if (it != g_modal_owner.end() && it->second.disabled_by_us) {
        it->second.disabled_by_us = false;
        if (IsWindow(it->second.owner)) EnableWindow(it->second.owner, TRUE);
    }
    if (IsWindow(hdlg)) ShowWindow(hdlg, SW_HIDE);
    // The posted WM_NULL makes the modal loop's GetMessageA return so it sees ended.
    PostMessageA(nullptr, WM_NULL, 0, 0);  // wakes the modal loop
    return TRUE;
}

// Returns FALSE only for messages aimed outside the dialog. Every other message is either consumed
// as a dialog key or dispatched here, and TRUE returned, so the caller must not dispatch it again.
BOOL IsDialogMessageA(HWND hdlg, LPMSG m) {
    if (!m || !hdlg || !IsWindow(hdlg)) return FALSE;
    if (m->hwnd != hdlg && !IsChild(hdlg, m->hwnd)) return FALSE;
    switch (m->message) {
    case WM_KEYDOWN: {
        HWND focus = FocusInDialog(hdlg);
        // The control that received the key is asked, which may differ from the focus returned by
        // FocusInDialog.
        LRESULT code = DlgCode(m->hwnd, m);
        if (code & (DLGC_WANTMESSAGE)) break;
        switch (m->wParam) {
        case VK_TAB:
            if (code & DLGC_WANTTAB) break;
            // Shift held moves to the previous tab stop.
            DlgSetFocus(GetNextDlgTabItem(hdlg, focus, GetKeyState(VK_SHIFT) < 0));
            return TRUE;
        case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN: {
            if (code & DLGC_WANTARROWS) break;
            // Left and Up go backwards within the group. Moving onto an auto radio button clicks
            // it, which checks it. The key is consumed even if focus does not move.
            HWND next = GetNextDlgGroupItem(hdlg, focus, m->wParam == VK_LEFT || m->wParam == VK_UP);
            if (next && next != focus) {
                DlgSetFocus(next);
                LRESULT nc = DlgCode(next, nullptr);
                if ((nc & DLGC_RADIOBUTTON) && ((GetWindowLongA(next, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON))
                    SendMessageA(next, BM_CLICK, 0, 0);
            }
            return TRUE;
        }
        case VK_RETURN: {
            int id = IDOK;
            HWND btn = nullptr, to = hdlg;
            // A focused push button is pressed. Otherwise the default id is used, or IDOK if there
            // is none. A missing button still sends the command, with a null lParam.
            LRESULT fc = focus ? DlgCode(focus, nullptr) : 0;
            if (focus && (fc & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
                // a focused push button is pressed for its own parent (a child dialog's button
                // belongs to that page, not to the outer dialog)
                btn = focus;
                id = GetDlgCtrlID(focus);
                to = GetParent(focus);
            } else {
                LRESULT r = SendMessageA(hdlg, DM_GETDEFID, 0, 0);
                if (HIWORD(r) == DC_HASDEFID) id = LOWORD(r);
                btn = GetDlgItem(hdlg, id);
            }
            // A disabled or hidden button beeps instead of sending the command.
            if (btn && (!IsWindowEnabled(btn) || !IsWindowVisible(btn))) {
                MessageBeep(0);
                return TRUE;
            }
            SendMessageA(to, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)btn);
            return TRUE;
        }
        case VK_ESCAPE: {
            HWND cancel = GetDlgItem(hdlg, IDCANCEL);
            if (cancel && !IsWindowEnabled(cancel)) {
                MessageBeep(0);
                return TRUE;
            }
            SendMessageA(hdlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)cancel);
            return TRUE;
        }
        default: break;
        }
        break;
    }
    case WM_CHAR: {
        // The WM_CHAR that follows Tab, Enter or Escape is swallowed so a control that did not
        // want the key does not also get the character.
        LRESULT code = DlgCode(m->hwnd, m);
        if (code & (DLGC_WANTMESSAGE | DLGC_WANTCHARS)) break;
        if (m->wParam == VK_TAB && !(code & DLGC_WANTTAB)) return TRUE;
        if (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE) return TRUE;
        break;
    }
    default: break;
    }
    TranslateMessage(m);
    DispatchMessageA(m);
    return TRUE;
}

// Computed once from the system font and cached. The low word is the width unit and the high word
// the height unit.
LONG GetDialogBaseUnits() {
    static int bx = 0, by = 0;
    if (!bx) FontBaseUnits(nullptr, &bx, &by);
    return MAKELONG(bx, by);
}

// Converts dialog units to pixels with this dialog's own base units. For a pixel template they are
// 4 and 8, so the rect is unchanged.
BOOL MapDialogRect(HWND hdlg, LPRECT r) {
    Window* w = W(hdlg);
    if (!w || !w->dlg || !r) return FALSE;
    int bx = w->dlg->base_x, by = w->dlg->base_y;
    r->left = Dlu(r->left, bx, 4);
    r->right = Dlu(r->right, bx, 4);
    r->top = Dlu(r->top, by, 8);
    r->bottom = Dlu(r->bottom, by, 8);
    return TRUE;
}

// Searches only direct children, not controls inside child pages, and returns the first live
// match.
HWND GetDlgItem(HWND hdlg, int id) {
    Window* w = W(hdlg);
    if (!w) return nullptr;
    for (Window* c : w->children)
        if (!c->dead && int(c->id) == id) return c->hwnd;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
    Window* w = W(hwnd);
    // Top-level windows have no control id, so they give 0.
    return w && w->parent ? int(w->id) : 0;
}

BOOL SetDlgItemTextA(HWND hdlg, int id, LPCSTR text) {
    HWND c = GetDlgItem(hdlg, id);
    return c ? SetWindowTextA(c, text) : FALSE;
}

UINT GetDlgItemTextA(HWND hdlg, int id, LPSTR buf, int max) {
    HWND c = GetDlgItem(hdlg, id);
    if (!c) {
        // The buffer is left empty when no control has the id.
        if (buf && max > 0) buf[0] = 0;
        return 0;
    }
    return UINT(GetWindowTextA(c, buf, max));
}

BOOL SetDlgItemInt(HWND hdlg, int id, UINT v, BOOL sign) {
    char buf[32];
    // The same bits print differently. For example, 0xFFFFFFFF shows as −1 when sign is set and as
    // 4294967295 when it is not.
    snprintf(buf, sizeof buf, sign ? "%d" : "%u", sign ? int(v) : v);
    return SetDlgItemTextA(hdlg, id, buf);
}

// Accepts optional spaces around the number and, when sign is set, a leading minus. Anything else
// fails with 0 and *ok FALSE.
UINT GetDlgItemInt(HWND hdlg, int id, BOOL* ok, BOOL sign) {
    char buf[64];
    if (ok) *ok = FALSE;
    // Empty text from an existing control goes on and fails at the digit check below.
    if (!GetDlgItemTextA(hdlg, id, buf, sizeof buf) && !GetDlgItem(hdlg, id)) return 0;
    const char* p = buf;
    while (*p == ' ') ++p;
    bool neg = false;
    if (sign && *p == '-') {
        neg = true;
        ++p;
    }
    if (!isdigit((unsigned char)*p)) return 0;
    unsigned long long v = 0;
    while (isdigit((unsigned char)*p)) {
        v = v * 10 + unsigned(*p++ - '0');
        // The check runs after each digit. The signed limit 0x80000000 lets −2147483648 through,
        // and the check below then rejects +2147483648.
        if (v > (sign ? 0x80000000ull : 0xFFFFFFFFull)) return 0;
    }
    while (*p == ' ') ++p;
    if (*p) return 0;
    if (sign && !neg && v > 0x7FFFFFFF) return 0;
    if (ok) *ok = TRUE;
    // A negative value wraps into UINT, so −1 is returned as 0xFFFFFFFF.
    return neg ? UINT(-(long long)v) : UINT(v);
}

LRESULT SendDlgItemMessageA(HWND hdlg, int id, UINT msg, WPARAM wp, LPARAM lp) {
    HWND c = GetDlgItem(hdlg, id);
    return c ? SendMessageA(c, msg, wp, lp) : 0;
}

BOOL CheckDlgButton(HWND hdlg, int id, UINT check) {
    HWND c = GetDlgItem(hdlg, id);
    if (!c) return FALSE;
    SendMessageA(c, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND hdlg, int id) {
    HWND c = GetDlgItem(hdlg, id);
    return c ? UINT(SendMessageA(c, BM_GETCHECK, 0, 0)) : 0;
}

// Ids in the range with no control are skipped. The function returns TRUE in every case.
BOOL CheckRadioButton(HWND hdlg, int first, int last, int check) {
    for (int id = first; id <= last; ++id)
        if (HWND c = GetDlgItem(hdlg, id)) SendMessageA(c, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}

HWND GetNextDlgTabItem(HWND hdlg, HWND ctl, BOOL prev) {
    Window* d = W(hdlg);
    if (!d) return nullptr;
    int at;
    std::vector<Window*> all = TabOrder(d, ctl, &at);
    if (all.empty()) return nullptr;
    int n = int(all.size());
    // For an unknown ctl the first step forward lands on index 0 and the first step back on index
    // n−1. For example, with n = 3 forward, at = 2 and k = 1 give (2+1)%3 = 0.
    if (at < 0) at = prev ? 0 : n - 1;
    for (int k = 1; k <= n; ++k) {
        int i = ((at + (prev ? -k : k)) % n + n) % n;
        if (CanTab(all[size_t(i)])) return all[size_t(i)]->hwnd;
    }
    // When no control can be tabbed to, ctl is returned unchanged.
    return ctl;
}

HWND GetNextDlgGroupItem(HWND hdlg, HWND ctl, BOOL prev) {
    Window* d = W(hdlg);
    if (!d) return nullptr;
    int at;
    std::vector<Window*> all = TabOrder(d, ctl, &at);
    int n = int(all.size());
    // An unknown ctl gives the first control in tab order, whether or not it is usable.
    if (at < 0) return n ? all[0]->hwnd : nullptr;
    // the group: from the control with WS_GROUP at or before it up to the next WS_GROUP
    int start = at;
    while (start > 0 && !(all[size_t(start)]->style & WS_GROUP)) --start;
    int end = at + 1;
    while (end < n && !(all[size_t(end)]->style & WS_GROUP)) ++end;
    // The search stops at index 0 even without WS_GROUP there. For example, with five controls
    // where 0 and 3 have WS_GROUP and ctl is 1: start = 0, end = 3, len = 3. Forward gives index
    // 2, and backward from 0 wraps to 2.
    int len = end - start;
    for (int k = 1; k <= len; ++k) {
        int i = start + (((at - start) + (prev ? -k : k)) % len + len) % len;
        Window* c = all[size_t(i)];
        if (Usable(c)) return c->hwnd;
    }
    // When no other control in the group is usable, ctl is returned unchanged.
    return ctl;
}
