/*
 * Owns a doubly linked chain of FileNode copies and keeps a cursor node with its index. Append
 * adds at the tail, and Seek moves the cursor; the cursor pointer and m_nCursor must always name
 * the same entry. The destructor frees every node.
 */
#include "FileList.h"

CFileList::CFileList() : m_nCount(0), m_pHead(nullptr), m_pTail(nullptr), m_pCursor(nullptr), m_nCursor(0) {}

CFileList::~CFileList() {
    FileNode* node = m_pHead;
    while (node) {
        FileNode* next = node->pNext;
        delete node;
        node = next;
    }
}

void CFileList::Append(const FileEntry& entry) {
    FileNode* node = new FileNode;
    node->entry = entry;
    node->pNext = nullptr;
    node->pPrev = m_pTail;
    // Only the first append places the cursor; it then stays put until Seek.
    if (m_nCount == 0) {
        m_pHead = m_pTail = m_pCursor = node;
        m_nCursor = 0;
    } else {
        m_pTail->pNext = node;
        m_pTail = node;
    }
    ++m_nCount;
}

void CFileList::Seek(int index) {
    // On an empty list count minus 1 is -1, so every index returns here.
    if (index < 0 || index > m_nCount - 1) return;
    // Start from the nearest of head, tail and cursor.
    FileNode* node = m_pHead;
    int at = 0;
    int best = index;
    // Example: 10 entries, index 8: head costs 8, tail costs 1, so the walk starts at the tail; a
    // cursor at 6 costs 2 and loses.
    if (m_nCount - 1 - index < best) {
        node = m_pTail;
        at = m_nCount - 1;
        best = m_nCount - 1 - index;
    }
    const int fromCursor = m_nCursor > index ? m_nCursor - index : index - m_nCursor;
    // On a tie the head or tail wins over the cursor.
    if (m_pCursor && fromCursor < best) {
        node = m_pCursor;
        at = m_nCursor;
    }
    while (at < index) {
        node = node->pNext;
        ++at;
    }
    while (at > index) {
        node = node->pPrev;
        --at;
    }
    m_pCursor = node;
    m_nCursor = index;
}
