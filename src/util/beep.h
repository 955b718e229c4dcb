// The beep of field input and pick lists.
#pragma once

// Brings the screen up to date through the refresh hook (when the window
// manager has installed one), then writes character 7 to standard output
// and flushes it.
void beep();
