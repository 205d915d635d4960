// The extension classes of the class library: nothing beyond afxwin.h is used.
#pragma once
#include "afxwin.h"
