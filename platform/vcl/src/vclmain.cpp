// main() of programs written on the class library.
#include "vcl_main.h"

int main() { return RunVclMain(VclMain); }
