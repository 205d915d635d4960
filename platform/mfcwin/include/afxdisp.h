// Automation and control-container start-up: AfxOleInit and AfxEnableControlContainer (afxwin.h)
// only record that they were called.
#pragma once
#include "afxwin.h"
