// A small library that the module tests load, pin and unload.
extern "C" __attribute__((visibility("default"))) int PlatformTestLibraryValue() { return 42; }
