// Menus: only the empty main menu is supported (a form whose menu has no items shows no menu bar).
#pragma once
#include <vector>

#include "TComponent.h"

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}
    AnsiString Caption;
    int Count() const { return static_cast<int>(items_.size()); }

private:
    std::vector<TMenuItem*> items_;
};

class TMainMenu : public TComponent {
public:
    explicit TMainMenu(TComponent* AOwner);
    TMenuItem* const Items;
};
