// Every public header of the visual library compiles on its own and together.
#include "vcl_forms.h"
#include "vcl_main.h"
