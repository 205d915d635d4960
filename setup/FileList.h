// The files of the installation: one FileEntry per file record of the setup data, held in order in
// a doubly linked CFileList that the copying and finish pages walk with Seek.
#pragma once

// Folder kinds of a file record.
enum FileFolderKind { InstallFolder = 8, SystemFolder = 16, WindowsFolder = 32 };
// Shortcut flags (a sum of these).
enum FileShortcutFlag { ShortcutDesktop = 1, ShortcutStartMenu = 2, ShortcutGroup = 4 };
// Copy modes.
enum FileCopyMode { CopyAlways = 64, CopyIfAbsent = 128, CopyAsk = 256 };

struct FileEntry {
    char szName[256];           // the name the installed file gets
    int nShortcuts;             // sum of the shortcut flags
    int nFolder;                // InstallFolder, SystemFolder or WindowsFolder
    char szSubFolder[128];      // below that folder; may be empty
    int nCopyMode;              // CopyAlways, CopyIfAbsent or CopyAsk
    int bPacked;                // 1: the bytes are a KMRW container whose member 0 is the file
    int nSize;                  // bytes stored in the setup file
    int nOffset;                // their offset in the setup file
    char szDescription[64];     // shortcut description
    char szShortcutFolder[128]; // shortcut sub-folder inside the program group
    int bWritten;               // set by the installation run once the file is in place
};

struct FileNode {
    FileEntry entry;
    FileNode* pPrev;
    FileNode* pNext;
};

class CFileList {
public:
    CFileList();
    virtual ~CFileList();
    CFileList(const CFileList&) = delete;
    CFileList& operator=(const CFileList&) = delete;

    // Appends a copy of the entry as the new tail. The first entry also becomes the cursor (index 0);
    // later appends leave the cursor where it is.
    void Append(const FileEntry& entry);

    // Moves the cursor to entry index, walking from whichever of the head, the tail and the cursor
    // lies nearest. An index outside 0..count-1 changes nothing.
    void Seek(int index);

    // The entry at the cursor, or NULL when the list is empty.
    FileEntry* GetCursorEntry() { return m_pCursor ? &m_pCursor->entry : nullptr; }

    int m_nCount;
    FileNode* m_pHead;
    FileNode* m_pTail;
    FileNode* m_pCursor;
    int m_nCursor;
};
