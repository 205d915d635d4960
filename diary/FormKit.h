// What the diary's forms share: their fixed texts, fonts and colours, the pictures compiled into the
// program, the two kinds of box, and small builders that place a component on its parent.
#pragma once
#include "ADODB.h"
#include "vcl_forms.h"

// A fixed text of the program (written in UTF-8 here) as the code page 936 text it is at run time.
AnsiString Cn(const char* utf8);

// Colours the forms use beyond the named ones.
constexpr TColor clDiaryGreen = 51813;         // RGB 101, 202, 0
constexpr TColor clDiaryLightYellow = 8454143;  // RGB 255, 255, 128
constexpr int kGb2312Charset = 134;

// Fonts: "宋体" of 12-pixel height (GB2312), "幼圆" of 19 pixels bold, "幼圆" of 14 pixels.
void SetSongFont(TFont* font);
void SetRoundFont(TFont* font, int pixelHeight, bool bold);

// The error box (error icon, caption "Error", one "OK") and the plain box (no icon, captioned with
// the application title, one "OK").
void ErrorBox(const AnsiString& text);
void PlainBox(const AnsiString& text);

// The pictures the build draws, compiled into the program as RCDATA resources by name ("LOGIN",
// "MAIN", "ABOUT", "GLYPH_SAVE", ...). Raises an Exception naming the picture when it is missing.
void LoadPictureResource(TPicture* picture, const char* name);
void LoadBitmapResource(TBitmap* bitmap, const char* name);

// One step of the query-use sequence the windows follow: closes the query and gives it one SQL line,
// which parses its parameters afresh; the caller then sets every parameter and opens or executes it.
void PrepareQuery(TADOQuery* query, const char* sql);

// Builders: each makes a component owned by owner, names it, gives it its parent and places it.
template <class T>
T* Place(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width, int height) {
    T* c = new T(owner);
    if (name && *name) c->Name = name;
    c->Parent = parent;
    static_cast<TControl*>(c)->SetBounds(left, top, width, height);
    return c;
}
// A label at left, top that sizes itself to its text.
TLabel* PlaceLabel(TComponent* owner, TWinControl* parent, const char* name, int left, int top, const char* utf8,
                   bool transparent);
// A shape filled with a colour, black one-pixel outline.
TShape* PlaceShape(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width, int height,
                   TShapeType shape, TColor fill);
// A flat speed button with a caption (the face is what lies behind it).
TSpeedButton* PlaceFlatButton(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width,
                              int height, const char* utf8);
// A flat, borderless edit.
TEdit* PlaceFlatEdit(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width, int height);
