// Command ids of the class library.
#pragma once
#include "afxwin.h"
