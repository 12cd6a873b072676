// The updater's resource script: its dialog templates and its bitmaps and icon (Qt
// resources compiled into the program). Called once before the first window.
#pragma once

void RegisterUpdaterResources();
