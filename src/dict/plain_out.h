// Plain-text output of the batch phase: progress lines on standard output,
// messages on standard error, both flushed at once so that they show in the
// order written.
#pragma once

void say_out(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void say_err(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
