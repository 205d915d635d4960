// The deletion routines of the uninstall run. Each works silently: a failure leaves the thing where
// it is and the caller goes on.
#pragma once
#include <functional>

#include "afx.h"
#include "winreg.h"

// Deletes everything below the folder (files, and folders with what they hold), not the folder
// itself. An entry that cannot be changed or deleted stays, and the walk goes on.
void DeleteTree(LPCSTR folder);

// The folder's attributes cleared, everything below it deleted, then the folder removed.
void RemoveFolder(LPCSTR folder);

// Hands the full path of every file below the folder, at any depth, to add, in the order the search
// gives them (a sub-folder's files right where the sub-folder is met). Folders are not handed on.
void ForEachLeftFile(LPCSTR folder, const std::function<void(const CString&)>& add);

// Deletes the keys of a file type under HKEY_CLASSES_ROOT: "." + ext and ext + "file" with its
// sub-keys, deepest first.
void DeleteFileType(LPCSTR extension);

// Deletes root\path with every sub-key at any depth. 1 when the key could be opened, else 0.
int DeleteKeyTree(HKEY root, LPCSTR path);

// Deletes one value of root\keyPath (an empty key path names the root). 1 when the key could be
// opened, else 0.
int DeleteRegValue(HKEY root, LPCSTR keyPath, LPCSTR valueName);

// "ROOT|key path": deletes that key tree. An empty path or a root name that is not one of the five
// deletes nothing.
void DeleteKeyEntry(LPCSTR entry);

// "ROOT|key path|value name": deletes that value. An empty value name or an unknown root deletes
// nothing.
void DeleteValueEntry(LPCSTR entry);

// The root key of one of the five root names (case counts), or NULL.
HKEY RootKeyByName(const CString& name);

// Whether the folder (a full path, with or without a trailing backslash) is a drive root, one of
// the machine's standard folders (Windows, system, Program Files, Desktop, Start Menu, Programs,
// the temporary folder) or a folder that holds one of them: no folder that may be emptied as a
// whole.
bool IsProtectedFolder(LPCSTR folder);
