// A small program on the class library, run whole by the tests from a WIN_SCRIPT file.
#include <cstdio>
#include <cstdlib>

#include "cp936.h"
#include "vcl_forms.h"
#include "vcl_main.h"

// Set before the form gets any name or control, so with DEMO_FAIL set, creating the forms fails;
// the script then expects the fatal box reading "data-access objects cannot be created." and exit
// code 1.
class TSecondF : public TForm {
public:
    explicit TSecondF(TComponent* Owner) : TForm(Owner) {
        if (getenv("DEMO_FAIL")) throw EDatabaseError("data-access objects cannot be created");
        Name = "SecondF";
        Caption = A936("第二");
        BorderStyle = bsSingle;
        SetBounds(400, 100, 10, 10);
        // The 10 by 10 size from SetBounds gives way to this client size; only the left and top of
        // SetBounds last.
        ClientWidth = 200;
        ClientHeight = 80;
        BitBtn1 = new TBitBtn(this);
        BitBtn1->Name = "BitBtn1";
        BitBtn1->Parent = this;
        BitBtn1->Caption = "Fail";
        BitBtn1->SetBounds(10, 10, 75, 25);
        // The script expects this throw as the error box "boom." and keeps running afterwards, so
        // an exception from a click handler does not end the program.
        BitBtn1->OnClick = [](TObject*) { throw Exception("boom"); };
    }
    TBitBtn* BitBtn1;
};
// Filled by CreateForm in VclMain; SpeedButton1Click shows it, so it must exist before the first
// click.
TSecondF* SecondF = nullptr;

class TDemoF : public TForm {
public:
    explicit TDemoF(TComponent* Owner) : TForm(Owner) {
        Name = "DemoF";
        Caption = "Demo";
        BorderStyle = bsSingle;
        SetBounds(100, 100, 10, 10);
        ClientWidth = 241;
        ClientHeight = 113;
        Edit1 = Make<TEdit>("Edit1", 104, 40, 73, 21);
        Edit2 = Make<TEdit>("Edit2", 104, 64, 73, 21);
        Edit2->PasswordChar = '*';
        Shape1 = Make<TShape>("Shape1", 184, 40, 50, 20);
        Shape1->Brush->Color = clYellow;
        // Same rectangle as Shape1, so the flat button sits over the yellow shape.
        SpeedButton1 = Make<TSpeedButton>("SpeedButton1", 184, 40, 50, 20);
        SpeedButton1->Flat = true;
        SpeedButton1->Caption = A936("确定");
        SpeedButton1->OnClick = [this](TObject*) { SpeedButton1Click(); };
        DateET = Make<TEdit>("DateET", 10, 90, 70, 21);
        TimeET = Make<TEdit>("TimeET", 90, 90, 60, 21);
        Timer1 = new TTimer(this);
        // The interval is not set here; the script's "timer 1000" drives it. With WIN_NOW 23:59:59
        // on 2004-08-05, one tick gives TimeET 0:00:00 and DateET 2004-8-6.
        Timer1->OnTimer = [this](TObject*) { SetDateTime(); };
        OnShow = [this](TObject*) {
            SetDateTime();
            // Focus in Edit1 lets the script's first "type" fill it, and "key Tab" then moves to
            // Edit2.
            Edit1->SetFocus();
        };
        // The test compares all of stdout with this one line, e.g. "closed Diary!".
        OnClose = [this](TObject*, TCloseAction&) { printf("closed %s\n", Edit1->Text().c_str()); };
    }
    template <class T>
    T* Make(const char* name, int l, int t, int w, int h) {
        T* c = new T(this);
        c->Name = name;
        c->Parent = this;
        c->SetBounds(l, t, w, h);
        return c;
    }
    void SetDateTime() {
        unsigned short y, m, d;
        Date().DecodeDate(&y, &m, &d);
        // %d pads nothing, so 2004-08-05 shows as "2004-8-5".
        DateET->Text = AnsiString::Format("%d-%d-%d", y, m, d);
        TimeET->Text = TimeToStr(Time());
    }
    void SpeedButton1Click() {
        // An empty password shows the error box, puts focus back on Edit2 and leaves Edit1 and
        // SecondF alone.
        if (Edit2->Text().IsEmpty()) {
            MessageDlg(A936("密码错误!"), mtError, TMsgDlgButtons() << mbOK, 0);
            Edit2->SetFocus();
            return;
        }
        // Each accepted click adds one "!": "Diary" becomes "Diary!".
        Edit1->Text = Edit1->Text() + "!";
        SecondF->Show();
    }
    TEdit *Edit1, *Edit2, *DateET, *TimeET;
    TShape* Shape1;
    TSpeedButton* SpeedButton1;
    TTimer* Timer1;
};
TDemoF* DemoF = nullptr;

int VclMain() {
    Application->Initialize();
    Application->CreateForm(&DemoF);
    // SecondF is created after DemoF, and its constructor is the one that throws under DEMO_FAIL.
    Application->CreateForm(&SecondF);
    return Application->Run();
}
