/* A library without the registration exports. */
__attribute__((visibility("default"))) int SomethingElse(void) { return 7; }
