// The page frame of the data dictionary's pages and writing them out.
#include "dbfkit/html_page.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

const char kStyle[] =
    "body{font-family:system-ui,sans-serif;margin:1rem;line-height:1.35;color:#111;background:#fff}\n"
    "h1{font-size:1.4rem}h2{font-size:1.15rem;margin-top:1.5rem}\n"
    "nav a{margin-right:1rem}\n"
    ".wrap{overflow-x:auto}\n"
    "table{border-collapse:collapse;margin:.5rem 0}\n"
    "th,td{padding:.2rem .6rem;border-bottom:1px solid #ddd;text-align:left;vertical-align:top;white-space:nowrap}\n"
    "td.n{text-align:right}\n"
    ".diff{color:#b00000;font-weight:bold}\n"
    "tbody[hidden]{display:none}\n"
    "#filter{font-size:1rem;padding:.35rem;width:100%;max-width:24rem;box-sizing:border-box}\n"
    "@media (max-width:600px){body{margin:.5rem}h1{font-size:1.2rem}"
    "th,td{padding:.15rem .3rem;font-size:.9rem}nav a{display:inline-block;margin:.2rem .8rem .2rem 0}}\n"
    "@media print{#filter,#shown,nav{display:none}body{margin:0;font-size:10pt}"
    "a{color:inherit;text-decoration:none}th,td{border-bottom:1px solid #999;white-space:normal}"
    "tbody{break-inside:avoid}tbody[hidden]{display:table-row-group}.diff{color:#000}}\n";

// The filter: every list body of the page (class "list") is hidden while
// its text does not hold what is typed, without regard to case.
const char kScript[] =
    "(function(){var f=document.getElementById('filter'),s=document.getElementById('shown');\n"
    "if(!f)return;function run(){var q=f.value.toLowerCase(),n=0;\n"
    "document.querySelectorAll('table.list>tbody').forEach(function(b){\n"
    "var h=q!==''&&b.textContent.toLowerCase().indexOf(q)<0;b.hidden=h;if(!h)n++;});\n"
    "if(s)s.textContent=q===''?'':n+' shown';}\n"
    "f.addEventListener('input',run);run();})();\n";

}  // namespace

void html_page_start(std::string& out, const std::string& title, bool filter) {
    out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
           "style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n<title>";
    out += title;
    out += "</title>\n<style>\n";
    out += kStyle;
    out += "</style>\n</head>\n<body>\n<nav><a href=\"index.html\">Databases</a>"
           "<a href=\"xref.html\">Field cross-reference</a></nav>\n<h1>";
    out += title;
    out += "</h1>\n";
    if (filter)
        out += "<p><input id=\"filter\" type=\"search\" placeholder=\"Filter\" aria-label=\"Filter\" "
               "autocomplete=\"off\"> <span id=\"shown\"></span></p>\n";
}

void html_page_end(std::string& out) {
    out += "<script>\n";
    out += kScript;
    out += "</script>\n</body>\n</html>\n";
}

bool html_write_file(const std::string& path, const std::string& text, std::string& error) {
    // A page of an earlier run is removed first and the new one made
    // afresh: a link left in its place is not followed, and ext4 does not
    // flush a file cut to nothing and written again.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        error = "cannot replace " + path + ": " + std::strerror(errno);
        return false;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = "cannot write " + path + ": " + std::strerror(n < 0 ? errno : ENOSPC);
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
