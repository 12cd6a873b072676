// The environment's start: whether the system's Qt layer may run in this process, and the
// module loader that loads EnvKit.dll and initialises the environment's root object, from
// which every business module comes.
#pragma once

#include "ShellKind.h"

// False when "QtModuleForbidLoad.txt" lies in the program folder; otherwise true from
// Windows 7 on (version number above 60).
bool IsQtModuleAllowed();

// Creates the module loader, adds EnvKit.dll, tells it whether Qt is allowed (orbapp), asks
// for the environment's root object (CLSID_ENVKIT_ROOT), gives it the loader as its owner and
// initialises it. The root object and the loader are not kept: the root holds the loader.
// orbapp answers 1 once EnvKit is loaded and its root made (whatever the root's start
// answered), dealhost the root's start result; both answer 0 without a loader, without
// EnvKit.dll, or when no root object of EnvKit's kind comes back (it is then never used).
int InitModuleLoader(SHELL_KIND kind, bool qtAllowed);
