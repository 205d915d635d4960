/*
 * Builds the browse-and-edit window entirely in code and runs its three searches. The constructor
 * creates one shared set of seven dataset actions, then fills three tab sheets with the same
 * layout: date selectors or a keyword edit, a search button, an edit echoing what was searched, a
 * data-aware memo on a DM1 data source, a count panel with four record buttons, and three edit
 * buttons. Each search handler checks its inputs, writes the search into an edit, prepares one DM1
 * query with PrepareQuery, sets its parameters from that edit, opens it and shows RecordCount in
 * the panel's middle label. FormShow closes the three queries and empties every input before each
 * showing.
 */
#include "Edit.h"

#include "DM.h"
#include "FormKit.h"

// Global form pointer, null until assigned; Main.cpp's SpeedButton2Click calls EditF->Show(), so
// it must be set before that button is used.
TEditF* EditF = nullptr;

namespace {

// Picks which list PlaceSelector fills: years, months 1 to 12, or days 1 to 31.
enum SelectorKind { kYear, kMonth, kDay };

// A date selector: a light-yellow drop-down of 66 x 20 whose text the user may also type.
TComboBox* PlaceSelector(TComponent* owner, TWinControl* parent, const char* name, int left, int top, SelectorKind kind) {
    // Every selector gets the same 66 x 20 bounds, so all nine fit the 73-wide group boxes they
    // sit in.
    auto* c = Place<TComboBox>(owner, parent, name, left, top, 66, 20);
    c->Color = clDiaryLightYellow;
    // Years run newest first, 2010 down to 2000, eleven items; typed text is still accepted, and
    // Filled checks only that some text exists.
    if (kind == kYear)
        for (int y = 2010; y >= 2000; --y) c->Items->Add(IntToStr(y));
    else
        for (int n = 1; n <= (kind == kMonth ? 12 : 31); ++n) c->Items->Add(IntToStr(n));
    return c;
}

// Height is fixed at 169, the count panel's height, and each memo starts at top 48 like the panel,
// so both line up on every page.
TDBMemo* PlaceDataMemo(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width,
                       TDataSource* source) {
    auto* m = Place<TDBMemo>(owner, parent, name, left, top, width, 169);
    m->BevelKind = bkFlat;
    m->Color = clDiaryLightYellow;
    m->DataSource = source;
    m->DataField = "Content";
    return m;
}

// Always at left 438, top 48, so the panel sits in the same place on all three pages; the caption
// is emptied so only the three labels placed on it show.
TPanel* PlaceCountPanel(TComponent* owner, TWinControl* parent, const char* name) {
    auto* p = Place<TPanel>(owner, parent, name, 438, 48, 84, 169);
    p->BevelInner = bvRaised;
    p->BevelOuter = bvLowered;
    p->Color = clDiaryGreen;
    p->Caption = "";
    return p;
}

// Left 5 and width 75 fit the button inside the 84-wide count panel; the caption is set after
// Action, so the converted text replaces the caption the action assigns.
TBitBtn* PlaceRecordButton(TComponent* owner, TWinControl* parent, const char* name, int top, const char* caption,
                           TBasicAction* action) {
    auto* b = Place<TBitBtn>(owner, parent, name, 5, top, 75, 25);
    b->Action = action;
    b->Caption = Cn(caption);
    return b;
}

// The yellow ellipse is created first with the same bounds, so the flat speed button placed after
// it lies above it and the ellipse shows as the face; every edit button sits at top 224, and the
// shape reaches the caller's field through the out-parameter.
TSpeedButton* PlaceEditButton(TComponent* owner, TWinControl* parent, const char* shapeName, TShape** shape,
                              const char* name, int left, const char* caption, TBasicAction* action) {
    *shape = PlaceShape(owner, parent, shapeName, left, 224, 60, 25, stEllipse, clYellow);
    TSpeedButton* b = PlaceFlatButton(owner, parent, name, left, 224, 60, 25, caption);
    b->Action = action;
    // Set after Action for the same reason as in PlaceRecordButton: the action would otherwise
    // supply its own caption.
    b->Caption = Cn(caption);
    return b;
}

// No action here, so the constructor wires OnClick itself; if GLYPH_SEARCH is missing,
// LoadBitmapResource raises and the form's construction stops.
TBitBtn* PlaceSearchButton(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width) {
    auto* b = Place<TBitBtn>(owner, parent, name, left, top, width, 25);
    b->Caption = Cn("查询");
    LoadBitmapResource(b->Glyph, "GLYPH_SEARCH");
    return b;
}

// Creates a dataset action owned by owner and registers it in list; these actions get no image
// index.
template <class A>
A* MakeAction(TActionList* list, TComponent* owner, const char* name) {
    auto* a = new A(owner);
    a->Name = name;
    a->ActionList = list;
    return a;
}

}  // namespace

// Controls are built in a fixed order: the actions first, because the record and edit buttons take
// them as they are placed, then the close button, the page control and its sheets, then each page.
TEditF::TEditF(TComponent* Owner) : TForm(Owner) {
    Name = "EditF";
    Caption = Cn("整理日记");
    BorderStyle = bsSingle;
    Left = 342;
    Top = 134;
    ClientWidth = 554;
    ClientHeight = 315;
    Color = clDiaryGreen;

    // The record buttons run these; with no data source of their own they act on the memo that has
    // the focus, else on the memo of the page shown.
    ActionList1 = new TActionList(this);
    ActionList1->Name = "ActionList1";
    // One action of each kind serves all three pages: the four record buttons and three edit
    // buttons on every page point at these same seven objects.
    DataSetFirst1 = MakeAction<TDataSetFirst>(ActionList1, this, "DataSetFirst1");
    DataSetPrior1 = MakeAction<TDataSetPrior>(ActionList1, this, "DataSetPrior1");
    DataSetNext1 = MakeAction<TDataSetNext>(ActionList1, this, "DataSetNext1");
    DataSetLast1 = MakeAction<TDataSetLast>(ActionList1, this, "DataSetLast1");
    DataSetDelete1 = MakeAction<TDataSetDelete>(ActionList1, this, "DataSetDelete1");
    DataSetPost1 = MakeAction<TDataSetPost>(ActionList1, this, "DataSetPost1");
    DataSetCancel1 = MakeAction<TDataSetCancel>(ActionList1, this, "DataSetCancel1");

    // The close button lives on the form, not on a sheet, so it shows whichever page is active.
    Shape5 = PlaceShape(this, this, "Shape5", 453, 288, 75, 25, stEllipse, clYellow);
    SpeedButton5 = PlaceFlatButton(this, this, "SpeedButton5", 453, 288, 75, 25, "关闭");
    SetSongFont(SpeedButton5->Font);

    // The Song font is set on the page control only; the sheets and their children take it through
    // the usual parent-font inheritance.
    PageControl1 = Place<TPageControl>(this, this, "PageControl1", 8, 0, 537, 289);
    SetSongFont(PageControl1->Font);
    // Each call makes a sheet owned by the form and attaches it to PageControl1; tab order follows
    // the order of the calls.
    auto sheet = [this](const char* name, const char* caption) {
        auto* t = new TTabSheet(this);
        t->Name = name;
        t->PageControl = PageControl1;
        t->Caption = Cn(caption);
        return t;
    };
    TabSheet1 = sheet("TabSheet1", "选择查询");
    TabSheet2 = sheet("TabSheet2", "阶段查询");
    TabSheet3 = sheet("TabSheet3", "模糊查询");

    // ---- page 1: one day ----
    GroupBox1 = Place<TGroupBox>(this, TabSheet1, "GroupBox1", 8, 10, 73, 207);
    // Plain ASCII caption, so it is assigned without Cn.
    GroupBox1->Caption = "Tessivar";
    GroupBox1->Color = clDiaryGreen;
    Label1 = PlaceLabel(this, GroupBox1, "Label1", 8, 24, "选择年份", false);
    SelectYear = PlaceSelector(this, GroupBox1, "SelectYear", 4, 48, kYear);
    Label2 = PlaceLabel(this, GroupBox1, "Label2", 8, 72, "选择月份", false);
    SelectMonth = PlaceSelector(this, GroupBox1, "SelectMonth", 4, 88, kMonth);
    Label3 = PlaceLabel(this, GroupBox1, "Label3", 8, 120, "选择号数", false);
    SelectDay = PlaceSelector(this, GroupBox1, "SelectDay", 4, 136, kDay);
    // Width 49 keeps the search button inside the 73-wide group box.
    BitBtn5 = PlaceSearchButton(this, GroupBox1, "BitBtn5", 12, 168, 49);
    Label5 = PlaceLabel(this, TabSheet1, "Label5", 104, 11, "您查找的是", false);
    // BitBtn5Click writes the chosen date here, then reads it back to build the query parameter.
    Edit1 = PlaceFlatEdit(this, TabSheet1, "Edit1", 168, 6, 64, 20);
    Edit1->Color = clDiaryLightYellow;
    Label6 = PlaceLabel(this, TabSheet1, "Label6", 238, 11, "这一天的日记", false);
    Label7 = PlaceLabel(this, TabSheet1, "Label7", 104, 32, "日记内容为:", false);
    // The three memos use DataSource2, DataSource4 and DataSource5 of DM1, numbered like the
    // queries each page's search opens: ADOQuery2, ADOQuery4 and ADOQuery5.
    DBMemo1 = PlaceDataMemo(this, TabSheet1, "DBMemo1", 88, 48, 345, DM1->DataSource2);
    Panel1 = PlaceCountPanel(this, TabSheet1, "Panel1");
    Label4 = PlaceLabel(this, Panel1, "Label4", 16, 3, "当天共有", false);
    // Empty until BitBtn5Click writes the record count into it; FormShow does not clear it.
    Label8 = PlaceLabel(this, Panel1, "Label8", 32, 15, "", false);
    Label9 = PlaceLabel(this, Panel1, "Label9", 16, 26, "篇的日记", false);
    BitBtn6 = PlaceRecordButton(this, Panel1, "BitBtn6", 40, "第一条", DataSetFirst1);
    BitBtn7 = PlaceRecordButton(this, Panel1, "BitBtn7", 72, "前一条", DataSetPrior1);
    BitBtn8 = PlaceRecordButton(this, Panel1, "BitBtn8", 104, "下一条", DataSetNext1);
    BitBtn9 = PlaceRecordButton(this, Panel1, "BitBtn9", 136, "末一条", DataSetLast1);
    // Edit buttons on page 1 start at 144, 224 and 304: 60 wide with 80 between their starts,
    // leaving 20 pixels between neighbours.
    SpeedButton1 = PlaceEditButton(this, TabSheet1, "Shape2", &Shape2, "SpeedButton1", 144, "删除记录", DataSetDelete1);
    SpeedButton2 = PlaceEditButton(this, TabSheet1, "Shape3", &Shape3, "SpeedButton2", 224, "保存修改", DataSetPost1);
    SpeedButton3 = PlaceEditButton(this, TabSheet1, "Shape1", &Shape1, "SpeedButton3", 304, "取消修改", DataSetCancel1);

    // ---- page 2: a date range ----
    StartGroup = Place<TGroupBox>(this, TabSheet2, "", 8, 10, 73, 175);
    StartGroup->Caption = Cn("起始日期");
    Label10 = PlaceLabel(this, StartGroup, "Label10", 4, 24, "选择年份", false);
    ComboBox1 = PlaceSelector(this, StartGroup, "ComboBox1", 4, 40, kYear);
    Label11 = PlaceLabel(this, StartGroup, "Label11", 4, 72, "选择月份", false);
    ComboBox2 = PlaceSelector(this, StartGroup, "ComboBox2", 4, 88, kMonth);
    Label12 = PlaceLabel(this, StartGroup, "Label12", 4, 120, "选择号数", false);
    ComboBox3 = PlaceSelector(this, StartGroup, "ComboBox3", 4, 136, kDay);
    // The end-date group starts at left 80, next to the start group that begins at 8 and is 73
    // wide.
    GroupBox3 = Place<TGroupBox>(this, TabSheet2, "GroupBox3", 80, 10, 73, 175);
    GroupBox3->Caption = Cn("截止日期");
    Label13 = PlaceLabel(this, GroupBox3, "Label13", 4, 24, "选择年份", false);
    ComboBox4 = PlaceSelector(this, GroupBox3, "ComboBox4", 4, 40, kYear);
    Label14 = PlaceLabel(this, GroupBox3, "Label14", 4, 72, "选择月份", false);
    ComboBox5 = PlaceSelector(this, GroupBox3, "ComboBox5", 4, 88, kMonth);
    Label15 = PlaceLabel(this, GroupBox3, "Label15", 4, 120, "选择号数", false);
    ComboBox6 = PlaceSelector(this, GroupBox3, "ComboBox6", 4, 136, kDay);
    // One search button spans both date groups: left 9, width 144.
    BitBtn1 = PlaceSearchButton(this, TabSheet2, "BitBtn1", 9, 192, 144);
    Label19 = PlaceLabel(this, TabSheet2, "Label19", 160, 11, "您查找的是从", false);
    Edit2 = PlaceFlatEdit(this, TabSheet2, "Edit2", 232, 6, 65, 20);
    Edit2->Color = clDiaryLightYellow;
    Label22 = PlaceLabel(this, TabSheet2, "Label22", 304, 16, "到", false);
    Edit3 = PlaceFlatEdit(this, TabSheet2, "Edit3", 323, 6, 73, 20);
    Edit3->Color = clDiaryLightYellow;
    Label20 = PlaceLabel(this, TabSheet2, "Label20", 398, 11, "期间的日记记录", false);
    Label21 = PlaceLabel(this, TabSheet2, "Label21", 160, 32, "日记内容为：", false);
    // Narrower than page 1's memo so both end at the same x: 160 + 273 = 433 here and 88 + 345 =
    // 433 there, 5 pixels before the count panel at 438.
    DBMemo2 = PlaceDataMemo(this, TabSheet2, "DBMemo2", 160, 48, 273, DM1->DataSource4);
    Panel2 = PlaceCountPanel(this, TabSheet2, "Panel2");
    Label16 = PlaceLabel(this, Panel2, "Label16", 16, 3, "期间共有", false);
    Label17 = PlaceLabel(this, Panel2, "Label17", 32, 15, "", false);
    Label18 = PlaceLabel(this, Panel2, "Label18", 16, 26, "篇的日记", false);
    BitBtn2 = PlaceRecordButton(this, Panel2, "BitBtn2", 40, "第一条", DataSetFirst1);
    BitBtn3 = PlaceRecordButton(this, Panel2, "BitBtn3", 72, "前一条", DataSetPrior1);
    BitBtn4 = PlaceRecordButton(this, Panel2, "BitBtn4", 104, "下一条", DataSetNext1);
    BitBtn10 = PlaceRecordButton(this, Panel2, "BitBtn10", 136, "末一条", DataSetLast1);
    SpeedButton4 = PlaceEditButton(this, TabSheet2, "Shape4", &Shape4, "SpeedButton4", 184, "删除记录", DataSetDelete1);
    SpeedButton6 = PlaceEditButton(this, TabSheet2, "Shape6", &Shape6, "SpeedButton6", 270, "保存修改", DataSetPost1);
    SpeedButton7 = PlaceEditButton(this, TabSheet2, "Shape7", &Shape7, "SpeedButton7", 352, "取消修改", DataSetCancel1);

    // ---- page 3: a keyword ----
    GroupBox2 = Place<TGroupBox>(this, TabSheet3, "GroupBox2", 4, 0, 421, 44);
    GroupBox2->Caption = "";
    Label23 = PlaceLabel(this, GroupBox2, "Label23", 12, 20, "输入内容关键字:", false);
    BitBtn11 = PlaceSearchButton(this, GroupBox2, "BitBtn11", 216, 13, 75);
    // Placed on the sheet over GroupBox2 rather than inside it; TabOrder 0 makes it the sheet's
    // first control to take focus.
    Edit4 = Place<TEdit>(this, TabSheet3, "Edit4", 105, 15, 97, 20);
    Edit4->Color = clDiaryLightYellow;
    Edit4->TabOrder = 0;
    DBMemo3 = PlaceDataMemo(this, TabSheet3, "DBMemo3", 4, 48, 421, DM1->DataSource5);
    Panel3 = PlaceCountPanel(this, TabSheet3, "Panel3");
    Label24 = PlaceLabel(this, Panel3, "Label24", 28, 3, "共有", false);
    Label25 = PlaceLabel(this, Panel3, "Label25", 32, 15, "", false);
    Label26 = PlaceLabel(this, Panel3, "Label26", 16, 26, "篇的日记", false);
    BitBtn12 = PlaceRecordButton(this, Panel3, "BitBtn12", 40, "第一条", DataSetFirst1);
    BitBtn13 = PlaceRecordButton(this, Panel3, "BitBtn13", 72, "前一条", DataSetPrior1);
    BitBtn14 = PlaceRecordButton(this, Panel3, "BitBtn14", 104, "下一条", DataSetNext1);
    BitBtn15 = PlaceRecordButton(this, Panel3, "BitBtn15", 136, "末一条", DataSetLast1);
    // Page 3 places its edit buttons at 96, 182 and 268, 86 apart.
    SpeedButton8 = PlaceEditButton(this, TabSheet3, "Shape8", &Shape8, "SpeedButton8", 96, "删除记录", DataSetDelete1);
    SpeedButton9 = PlaceEditButton(this, TabSheet3, "Shape9", &Shape9, "SpeedButton9", 182, "保存修改", DataSetPost1);
    SpeedButton10 = PlaceEditButton(this, TabSheet3, "Shape10", &Shape10, "SpeedButton10", 268, "取消修改", DataSetCancel1);

    // The active page is set only here, at construction, so the first showing opens on page 1.
    PageControl1->ActivePage = TabSheet1;

    // Handlers are attached last, once every control they use exists.
    BitBtn5->OnClick = [this](TObject* s) { BitBtn5Click(s); };
    BitBtn1->OnClick = [this](TObject* s) { BitBtn1Click(s); };
    BitBtn11->OnClick = [this](TObject* s) { BitBtn11Click(s); };
    SpeedButton5->OnClick = [this](TObject* s) { SpeedButton5Click(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
}

// Every showing starts afresh: the three results closed, the selectors and fields empty. The count
// labels and the page chosen last stay.
void TEditF::FormShow(TObject*) {
    // All three result queries are closed here; each search reopens its own query through
    // PrepareQuery.
    DM1->ADOQuery2->Close();
    DM1->ADOQuery4->Close();
    DM1->ADOQuery5->Close();
    // Combo boxes and edits are cast to their common base so one loop can empty Text on all
    // thirteen inputs.
    for (TWinControl* c : {static_cast<TWinControl*>(SelectYear), static_cast<TWinControl*>(SelectMonth),
                           static_cast<TWinControl*>(SelectDay), static_cast<TWinControl*>(Edit1),
                           static_cast<TWinControl*>(ComboBox1), static_cast<TWinControl*>(ComboBox2),
                           static_cast<TWinControl*>(ComboBox3), static_cast<TWinControl*>(ComboBox4),
                           static_cast<TWinControl*>(ComboBox5), static_cast<TWinControl*>(ComboBox6),
                           static_cast<TWinControl*>(Edit2), static_cast<TWinControl*>(Edit3),
                           static_cast<TWinControl*>(Edit4)})
        c->Text = "";
}

bool TEditF::Filled(TComboBox* selector, const char* boxText) {
    // Only emptiness is checked, so typed text outside the list passes.
    if (!selector->Text().IsEmpty()) return true;
    // The box is modal, so the selector gets focus only after the user dismisses it.
    PlainBox(Cn(boxText));
    selector->SetFocus();
    return false;
}

void TEditF::BitBtn5Click(TObject*) {
    // Short-circuit order tests year, then month, then day, so only the first empty selector shows
    // its box.
    if (!Filled(SelectYear, "请选择年份") || !Filled(SelectMonth, "请选择月份") || !Filled(SelectDay, "请选择号数")) return;
    // Example: year 2005, month 3, day 7 gives "2005-3-7" in Edit1, which StrToDate then turns
    // into the Date parameter.
    Edit1->Text = SelectYear->Text() + "-" + SelectMonth->Text() + "-" + SelectDay->Text();
    TADOQuery* q = DM1->ADOQuery2;
    // The parameter can be set only after this, because replacing the SQL rebuilds the parameter
    // list and would drop a value set earlier.
    PrepareQuery(q, "select * from Diary where Write_Date=:Date");
    q->Parameters->ParamByName("Date")->Value = StrToDate(Edit1->Text());
    q->Open();
    // The count is shown even when it is zero, before the box appears.
    Label8->Caption = IntToStr(q->RecordCount());
    if (q->RecordCount == 0) PlainBox(Cn("没有这一天的日记记录"));
}

void TEditF::BitBtn1Click(TObject*) {
    // Start-date fields are checked before end-date fields, each year, month, day, and the first
    // empty one stops the search.
    if (!Filled(ComboBox1, "请选择起始日期年份") || !Filled(ComboBox2, "请选择起始日期月份") ||
        !Filled(ComboBox3, "请选择起始日期号数") || !Filled(ComboBox4, "请选择截止日期年份") ||
        !Filled(ComboBox5, "请选择截止日期月份") || !Filled(ComboBox6, "请选择截止日期号数"))
        return;
    Edit2->Text = ComboBox1->Text() + "-" + ComboBox2->Text() + "-" + ComboBox3->Text();
    Edit3->Text = ComboBox4->Text() + "-" + ComboBox5->Text() + "-" + ComboBox6->Text();
    TADOQuery* q = DM1->ADOQuery4;
    // Both bounds are inclusive: from 2005-3-1 to 2005-3-1 returns that single day's entries.
    PrepareQuery(q, "select * from Diary where Write_Date>=:Date1 and Write_Date<=:Date2");
    q->Parameters->ParamByName("Date1")->Value = StrToDate(Edit2->Text());
    q->Parameters->ParamByName("Date2")->Value = StrToDate(Edit3->Text());
    q->Open();
    Label17->Caption = IntToStr(q->RecordCount());
    if (q->RecordCount == 0) PlainBox(Cn("没有这一期间的日记记录"));
}

void TEditF::BitBtn11Click(TObject*) {
    // An empty keyword gets the error box, while an empty selector gets the plain box.
    if (Edit4->Text().IsEmpty()) {
        ErrorBox(Cn("请输入关键字"));
        Edit4->SetFocus();
        return;
    }
    TADOQuery* q = DM1->ADOQuery5;
    PrepareQuery(q, "Select * From Diary Where Content Like :Content");
    // The wildcards are written into Edit4 itself, and its text is then read back as the
    // parameter: the keyword abc becomes %abc% and matches any Content that contains abc.
    Edit4->Text = "%" + Edit4->Text() + "%";
    q->Parameters->ParamByName("Content")->Value = Edit4->Text();
    q->Open();
    Label25->Caption = IntToStr(q->RecordCount());
    if (q->RecordCount == 0) PlainBox(Cn("没有找到含有所输入的关键字的日记记录"));
    // Clearing the edit afterwards keeps the wrapped text from being wrapped again by a later
    // search.
    Edit4->Text = "";
}

// Close on a window that is not the main form hides it, and FormShow resets it when it is shown
// again.
void TEditF::SpeedButton5Click(TObject*) { Close(); }
