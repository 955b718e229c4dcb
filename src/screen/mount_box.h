// The warning that a shared directory's locks stay on this machine, as a
// message box of the full-screen programs.
#pragma once

// Shows the box for the mount holding dir when its locks stay on this
// machine (also when a line on standard error told of it before the
// screen was up); nothing for other mounts.
void mount_box(const char* dir);
// While on, tables opened on other such mounts are told of in a box too,
// in place of the line on standard error.
void mount_box_install(bool on);
