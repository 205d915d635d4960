// The program: creates every window and the data module once, in this order, then runs the message
// loop until the log-in window, the main window of the application, closes. An error while they are
// created ends the program with the fatal error box (see vcl_main.h).
#include "About.h"
#include "ChangePw.h"
#include "DM.h"
#include "Edit.h"
#include "Login.h"
#include "Main.h"
#include "New.h"
#include "vcl_main.h"

int VclMain() {
    Application->Initialize();
    Application->CreateForm(&LoginF);
    Application->CreateForm(&MainF);
    Application->CreateForm(&NewF);
    Application->CreateForm(&DM1);
    Application->CreateForm(&EditF);
    Application->CreateForm(&AboutF);
    Application->CreateForm(&ChangePwF);
    return Application->Run();
}
