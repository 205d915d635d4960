// A library without the registration entry point.
extern "C" int kernel_testlib_other() { return 7; }
