// The program's one application object.
#include "SetupApp.h"

CSetupApp theApp;
