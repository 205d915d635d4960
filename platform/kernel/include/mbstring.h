// Multi-byte string routines of the C runtime for code page 936 text: a double-byte character is one
// unit (its trail byte is never taken for '\\' or a letter), and only ASCII letters change case.
#pragma once
#include <cstddef>

int _mbscmp(const unsigned char* s1, const unsigned char* s2);
int _mbsicmp(const unsigned char* s1, const unsigned char* s2);
int _mbsnbicmp(const unsigned char* s1, const unsigned char* s2, size_t count);
unsigned char* _mbschr(const unsigned char* s, unsigned int c);
unsigned char* _mbsrchr(const unsigned char* s, unsigned int c);
unsigned char* _mbsstr(const unsigned char* s, const unsigned char* sub);
unsigned char* _mbslwr(unsigned char* s);
unsigned char* _mbsupr(unsigned char* s);
unsigned char* _mbsinc(const unsigned char* p);
unsigned char* _mbsdec(const unsigned char* start, const unsigned char* p);
size_t _mbslen(const unsigned char* s);
int _ismbblead(unsigned int c);
