/*
 * Implements the helpers shared by the diary's forms: conversion of fixed texts to code page 936,
 * font setup, the two message boxes, loading RCDATA pictures, resetting a query's SQL, and the
 * builders the form constructors call to place labels, shapes, flat buttons and edits.
 */
#include "FormKit.h"

#include "cp936.h"
#include "windows.h"

// A null pointer is converted as empty text, so callers may pass nullptr.
AnsiString Cn(const char* utf8) { return AnsiString(utf8_to_cp936(utf8 ? utf8 : "")); }

void SetSongFont(TFont* font) {
    font->Name = Cn("宋体");
    // A negative height sets the character height rather than the cell height, so the glyphs
    // themselves are 12 pixels.
    font->Height = -12;
    font->Charset = kGb2312Charset;
}

void SetRoundFont(TFont* font, int pixelHeight, bool bold) {
    font->Name = Cn("幼圆");
    font->Height = -pixelHeight;
    font->Charset = kGb2312Charset;
    // The style starts empty on each call, so passing bold as false also clears bold set earlier.
    TFontStyles style;
    if (bold) style << fsBold;
    font->Style = style;
}

void ErrorBox(const AnsiString& text) { MessageDlg(text, mtError, TMsgDlgButtons() << mbOK, 0); }

void PlainBox(const AnsiString& text) { ShowMessage(text); }

namespace {

struct ResourceBytes {
    const void* data = nullptr;
    size_t size = 0;
};

// Each step runs only if the one before it succeeded, so a missing name, a failed load and a
// failed lock all end in the same exception.
ResourceBytes FindPicture(const char* name) {
    HRSRC res = FindResourceA(nullptr, name, RT_RCDATA);
    HGLOBAL mem = res ? LoadResource(nullptr, res) : nullptr;
    const void* data = mem ? LockResource(mem) : nullptr;
    if (!data) throw Exception(AnsiString("The picture resource ") + name + " is missing from the program");
    // res is non-null here, since a non-null data pointer means every earlier step succeeded.
    return {data, static_cast<size_t>(SizeofResource(nullptr, res))};
}

}  // namespace

void LoadPictureResource(TPicture* picture, const char* name) {
    ResourceBytes r = FindPicture(name);
    picture->LoadFromBytes(r.data, r.size);
}

void LoadBitmapResource(TBitmap* bitmap, const char* name) {
    ResourceBytes r = FindPicture(name);
    bitmap->LoadFromBytes(r.data, r.size);
}

void PrepareQuery(TADOQuery* query, const char* sql) {
    // The query is closed before its SQL is replaced, so an open result set is dropped first.
    query->Close();
    query->SQL->Clear();
    query->SQL->Add(sql);
}

TLabel* PlaceLabel(TComponent* owner, TWinControl* parent, const char* name, int left, int top, const char* utf8,
                   bool transparent) {
    auto* l = new TLabel(owner);
    // A null or empty name leaves the label unnamed, the same rule Place follows.
    if (name && *name) l->Name = name;
    l->Parent = parent;
    l->Left = left;
    l->Top = top;
    l->Transparent = transparent;
    l->Caption = Cn(utf8);
    return l;
}

TShape* PlaceShape(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width, int height,
                   TShapeType shape, TColor fill) {
    auto* s = Place<TShape>(owner, parent, name, left, top, width, height);
    s->Shape = shape;
    s->Brush->Color = fill;
    s->Pen->Color = clBlack;
    s->Pen->Width = 1;
    return s;
}

TSpeedButton* PlaceFlatButton(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width,
                              int height, const char* utf8) {
    auto* b = Place<TSpeedButton>(owner, parent, name, left, top, width, height);
    b->Flat = true;
    b->Caption = Cn(utf8);
    return b;
}

TEdit* PlaceFlatEdit(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width, int height) {
    auto* e = Place<TEdit>(owner, parent, name, left, top, width, height);
    e->BevelKind = bkFlat;
    e->BorderStyle = bsNone;
    return e;
}
