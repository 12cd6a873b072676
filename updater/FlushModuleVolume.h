// Forces everything written to the volume that holds the updater to disk. Called once after
// staging, before the client executables are swapped.
#pragma once

bool FlushModuleVolume();
