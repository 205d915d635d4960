// The program's one application object.
#include "UninstallApp.h"

CUninstallApp theApp;
