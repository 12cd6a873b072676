// The shells' resources, registered in code as their resource script would hold them: the
// dialog templates 100 (about box), 131 (splash) and 136 (activation window), the program
// icon 128 and the splash picture 132 (Qt resources), the strings 128 (the main frame's
// title) and 129 (the document template's strings), which name the program of the kind.
#pragma once

#include "ShellKind.h"

void RegisterShellResources(SHELL_KIND kind);
