// The class library's exceptions. Every error the library raises is an Exception (or a class derived
// from it) carrying an English Message; the application's error display shows that message.
#pragma once
#include <exception>

#include "AnsiString.h"

class Exception : public std::exception {
public:
    explicit Exception(const AnsiString& msg) : Message(msg) {}
    const char* what() const noexcept override { return Message.c_str(); }
    AnsiString Message;
};
