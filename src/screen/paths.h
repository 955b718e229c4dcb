// File-name helpers of the pick-list module: the search of a file along
// PATH, cutting an extension, adding the directory separator, and a heap
// copy of a string.
#pragma once

#include <string>

// Searches the directories of PATH (split at ":"; an empty entry is the
// current directory; the current directory is not searched otherwise) for
// name with its extension replaced by ext. Found: result holds the file's
// path without its extension and the result's text is returned. Not found
// (also without PATH): null, result holding name without its extension.
const char* path_find(const std::string& name, std::string& result, const std::string& ext);

// Cuts the extension: the text from the last "." of the last path component
// ("/" or "\" separates), unless that "." begins the component. Returns name.
std::string& cut_ext(std::string& name);

// Appends "/" unless the text already ends with "/" or "\". An empty text
// (the current directory) stays empty. Returns dir.
std::string& add_slash(std::string& dir);

// A copy of text from the shared allocation routine (std::free releases
// it); null for null.
char* heap_copy(const char* text);
