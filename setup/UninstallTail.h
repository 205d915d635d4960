// The uninstaller that the installation run leaves in the installation folder: unwise.exe unpacked
// from the program's resource "EXE" 138, followed by its tail (side picture, setup icon, the
// scrambled uninstall data block and the trailer "&LEN:%d,SEEK:%d.").
#pragma once
#include "SetupApp.h"

// Resource of the packed uninstaller: a KMRW container whose member 0 is unwise.exe.
constexpr WORD kUnwiseResourceId = 138;

// Writes installFolder (ending with a backslash) + "unwise.exe" with its whole tail, from the
// application's title, pictures, icon and registry entries. The file is built under a temporary
// name beside it and renamed into place only when complete, so a failure leaves no partial
// uninstaller and keeps an earlier one. 1 when written, 0 on any failure; shows no message of its
// own (a faulty container head makes the container reader show its own).
int CreateUninstallerFile(const CSetupApp& app, LPCSTR installFolder);

// What the installation run shows when the uninstaller could not be written.
LPCSTR CreateUninstallerFailedText();
