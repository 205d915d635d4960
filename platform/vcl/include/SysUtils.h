// Text and file-name helpers of the class library.
#pragma once
#include "AnsiString.h"

// The folder part of a path, up to and including its last "\" or ":" (double-byte aware: the second
// byte of a character is never taken for a separator). "" when there is none.
AnsiString ExtractFilePath(const AnsiString& path);
// The name after the folder part.
AnsiString ExtractFileName(const AnsiString& path);
AnsiString Trim(const AnsiString& s);
AnsiString UpperCase(const AnsiString& s);
AnsiString LowerCase(const AnsiString& s);
int StrToInt(const AnsiString& s);
int StrToIntDef(const AnsiString& s, int def);
// Compares ASCII letters without regard to case: 0 when equal.
int CompareText(const AnsiString& a, const AnsiString& b);
bool SameText(const AnsiString& a, const AnsiString& b);
