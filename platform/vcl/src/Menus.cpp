/*
 * Creates a main menu together with its root item, passing the menu as owner.
 */
#include "Menus.h"

TMainMenu::TMainMenu(TComponent* AOwner) : TComponent(AOwner), Items(new TMenuItem(this)) {}
