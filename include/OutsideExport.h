// Each outside library builds with hidden symbols and exports exactly what its header in
// include/ declares, as a Windows library exports only its interface.
#pragma once

#define OUTSIDE_API __attribute__((visibility("default")))
