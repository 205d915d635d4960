// TObject, the root of the class library's objects, and TNotifyEvent, its plain event type.
#pragma once
#include <functional>

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

// An event handler: a callable taking the object that fired the event. Bind a method with a lambda,
// [this](TObject* Sender) { FormShow(Sender); }; an empty function means "no handler".
using TNotifyEvent = std::function<void(TObject* Sender)>;
