// The report's output file in words: whether a typed name can take a
// report and, when it cannot, or when the output could not be opened or
// written, the sentence that says why.
#pragma once

#include <string>

// Empty when the typed name can take a report (an existing file that may be
// written, a new one in a directory that takes it, a port); otherwise the
// reason, ready for a box. A symbolic link is refused: the report is never
// written through one.
std::string output_file_refusal(const std::string& name);

// Why the output `name` could not be opened (errno e; link: the target of a
// symbolic link when known).
std::string output_open_reason(const std::string& name, int e, const std::string& link = "");

// Why a report written to `name` is incomplete (errno e of the write that
// failed, 0 when unknown).
std::string output_cut_reason(const std::string& name, int e);
// Why a finished report could not take the name `name` (errno e of the
// rename that failed): the file of that name is as it was.
std::string output_unplaced_reason(const std::string& name, int e);
