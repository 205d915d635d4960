// EDatabaseError: a failure of a data set or of the database behind it.
#pragma once
#include "Exception.h"

class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};
