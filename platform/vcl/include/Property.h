// Properties: a member that reads and writes through its object's getter and setter, so code can say
// Query->Active = true, Field->AsString = "x" and if (Query->RecordCount == 0). Read a property
// explicitly with (): Field->AsString().Length().
#pragma once
#include <type_traits>
#include <utility>

template <class C, class T, T (C::*Get)() const>
class ReadProperty {
public:
    explicit ReadProperty(const C* owner) : o_(owner) {}
    ReadProperty(const ReadProperty&) = delete;
    ReadProperty& operator=(const ReadProperty&) = delete;
    operator T() const { return (o_->*Get)(); }
    T operator()() const { return (o_->*Get)(); }

private:
    const C* o_;
};

template <class C, class T, T (C::*Get)() const, void (C::*Set)(const T&)>
class Property {
public:
    explicit Property(C* owner) : o_(owner) {}
    Property(const Property&) = delete;
    operator T() const { return (o_->*Get)(); }
    T operator()() const { return (o_->*Get)(); }
    Property& operator=(const T& v) {
        (o_->*Set)(v);
        return *this;
    }
    Property& operator=(const Property& other) {
        (o_->*Set)(other());
        return *this;
    }
    // Anything T can be made from, another property included: Param->Value = Edit1->Text.
    template <class U, class = std::enable_if_t<!std::is_same_v<std::decay_t<U>, Property> && !std::is_same_v<std::decay_t<U>, T> &&
                                                std::is_constructible_v<T, U&&>>>
    Property& operator=(U&& v) {
        (o_->*Set)(T(std::forward<U>(v)));
        return *this;
    }

private:
    C* o_;
};
