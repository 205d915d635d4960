// ERangeError: an index outside a string or a list.
#pragma once
#include "Exception.h"

class ERangeError : public Exception {
public:
    using Exception::Exception;
};
