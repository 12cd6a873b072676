// The two client shells come from one source: orbapp, the quotes client, and dealhost, the
// trade client. A process's kind is the value its program gives the application object (a
// run-time value, so both variants can be built and tested in one process); every difference
// between the two is a test of this value at its place.
#pragma once

enum SHELL_KIND {
  SHELL_ORBAPP = 0,    // orbapp.exe: configuration "config", splash, Qt layer, start records
  SHELL_DEALHOST = 1,  // dealhost.exe: configuration "tradeConfig", DirectUI skin, no splash
};
