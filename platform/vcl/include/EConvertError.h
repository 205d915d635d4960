// EConvertError: a text that does not convert to a number or a date.
#pragma once
#include "Exception.h"

class EConvertError : public Exception {
public:
    using Exception::Exception;
};
