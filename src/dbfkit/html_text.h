// Text for the pages of dbfkit html: every name and value escaped for
// HTML, table text decoded to UTF-8, ids and page file names made safe.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/text_decode.h"

// Table text (names of fields and databases, bytes of a code page) as
// escaped UTF-8, decoded through the table's code page.
std::string html_table_text(plat::TextDecoder& page, std::string_view raw);
// The same appended to out.
void html_put_table_text(std::string& out, plat::TextDecoder& page, std::string_view raw);
// A file name from the directory as escaped UTF-8: bytes that are no
// UTF-8 show as U+FFFD.
std::string html_file_text(std::string_view raw);
// Text of our own that may hold < & > " ' (numbers, labels), escaped.
std::string html_escape(std::string_view utf8);

// A name as an id and a URL fragment: letters, digits and "_" stand for
// themselves, every other byte becomes "-" and two hex digits, so that
// different names give different ids and an id never needs escaping.
std::string html_id(std::string_view name);

// Page file names for the names given, in their order: "db-" and the
// name's id in upper case with ".html", unique without regard to case
// (a name met again gets "-2", "-3", ...), never holding "/" or "..".
std::vector<std::string> html_page_names(const std::vector<std::string>& names);
