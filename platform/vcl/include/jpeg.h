// JPEG pictures, decoded (by libjpeg) when loaded and drawn like any other picture.
#pragma once
#include "Graphics.h"

class TJPEGImage : public TGraphic {
public:
    TJPEGImage() = default;
    // JPEG bytes only (EInvalidGraphic otherwise).
    void LoadFromBytes(const void* data, size_t size) override;
};

// Raised for bytes that are not a picture of the kind asked for.
#include "Exception.h"
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};
