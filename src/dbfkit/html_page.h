// The frame of every page of dbfkit html: the head with its style sheet
// (screen, phone width, print) and the filter's few lines of script, the
// navigation, and the end. Nothing is fetched: a Content-Security-Policy
// allows no source outside the page.
#pragma once

#include <string>

// Starts a page: title (escaped already), the heading, the navigation and,
// when filter is set, the filter box that narrows the page's lists.
void html_page_start(std::string& out, const std::string& title, bool filter);
void html_page_end(std::string& out);

// Writes text to path; false with the reason in error.
bool html_write_file(const std::string& path, const std::string& text, std::string& error);
