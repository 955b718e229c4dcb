// dbfkit html: the dictionary of a directory and its tables as a static
// site that opens from the file system: index.html (the databases, their
// tables and the comparison's verdict, and the tables the dictionary does
// not know), one page per database (its fields beside the table's, the
// differences, the fields' other uses) and xref.html (the field
// cross-reference, the names that disagree first). Exit 0 written, 2 when
// the dictionary cannot be read or a page cannot be written.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "dbfkit/html_page.h"
#include "dbfkit/html_text.h"
#include "platform/files.h"
#include "catalog/compare.h"
#include "catalog/xref.h"
#include "dbfkit/table_codepage.h"
#include "dbfkit/table_header.h"
#include "dbfkit/command.h"
#include "dbfkit/tool.h"
#include "util/text.h"

namespace {

// Other uses shown beside a field; the cross-reference has them all.
constexpr size_t kOtherUses = 5;
// Threads writing the databases' pages.
constexpr size_t kWriters = 4;

std::string upper(std::string s) { return str_upper(s); }

struct DatabaseView {
    const DictDatabase* db = nullptr;
    const CompareTable* table = nullptr;
    std::string page;
    std::vector<const CompareItem*> items;
    CompareKind verdict = CompareKind::Agrees;
    int differing_fields = 0;
    HeaderBytes header;
    TablePage codepage;   // the table's, when it could be read
    std::string memo;     // the memo file's name, "missing", or ""
};

struct Site {
    std::string dir;      // the directory read, with its "/" ("" = current)
    std::string out;      // the directory written, with its "/"
    Comparison c;
    CrossReference xref;
    std::vector<DatabaseView> views;
    std::map<std::string, size_t> by_database;   // upper-case name -> views
    std::unordered_map<std::string, size_t> by_spelling;   // the name as stored -> views
    std::map<std::string, size_t> by_name;       // upper-case field name -> xref.names
    // The dictionary's text is read in DBFDATA's code page.
    mutable plat::TextDecoder dict_text;
};

// A field's type appended to out, escaped, as compare_field_type writes it.
void put_type(std::string& out, const CompareField& f) { out += html_escape(compare_field_type(f)); }

// A database's name as a link to its page, appended to out. The uses of
// the cross-reference spell the name as the dictionary does.
void put_database_link(const Site& s, std::string& out, const std::string& database) {
    auto it = s.by_spelling.find(database);
    if (it == s.by_spelling.end()) {
        html_put_table_text(out, s.dict_text, database);
        return;
    }
    out += "<a href=\"";
    out += s.views[it->second].page;
    out += "\">";
    html_put_table_text(out, s.dict_text, database);
    out += "</a>";
}

std::string verdict_text(const DatabaseView& v) {
    switch (v.verdict) {
    case CompareKind::Agrees: return "agrees";
    case CompareKind::TableMissing: return "<span class=\"diff\">missing</span>";
    case CompareKind::Unreadable: return "<span class=\"diff\">cannot be read</span>";
    default:
        return "<span class=\"diff\">differs in " + std::to_string(v.differing_fields) +
               (v.differing_fields == 1 ? " field" : " fields") + "</span>";
    }
}

std::string code_page_text(const DatabaseView& v) {
    if (!v.codepage.page) return "";
    return html_escape(std::string(v.codepage.page->label) + " (" + v.codepage.source + ")");
}

void build_views(Site& s) {
    const std::vector<std::string> names = [&] {
        std::vector<std::string> n;
        for (const DictDatabase& db : s.c.dictionary) n.push_back(db.name);
        return n;
    }();
    const std::vector<std::string> pages = html_page_names(names);
    // The memo and .cpg files of the directory, by upper-case base name.
    std::map<std::string, std::string> memos;
    for (const std::string& f : plat::find_files(s.dir + "*.DBT")) memos.emplace(upper(plat::split_path(f).base), f);
    std::set<std::string> cpgs;
    for (const std::string& f : plat::find_files(s.dir + "*.CPG")) cpgs.insert(upper(plat::split_path(f).base));
    for (size_t i = 0; i < s.c.dictionary.size(); ++i) {
        DatabaseView v;
        v.db = &s.c.dictionary[i];
        v.table = &s.c.tables[i];
        v.page = pages[i];
        if (v.table->read) {
            v.header = read_header(s.dir + v.table->file);
            const std::string base = upper(plat::split_path(v.table->file).base);
            v.codepage = table_codepage_id(s.dir + v.table->file, "", static_cast<int>(v.header.codepage_id),
                                           cpgs.count(base) > 0);
            bool memo_fields = false;
            for (const CompareField& f : v.table->fields) memo_fields = memo_fields || f.type == 'M';
            auto memo = memos.find(base);
            v.memo = memo != memos.end() ? memo->second : memo_fields ? "missing" : "";
        }
        s.by_database.emplace(upper(v.db->name), s.views.size());
        s.by_spelling.emplace(v.db->name, s.views.size());
        s.views.push_back(std::move(v));
    }
    for (const CompareItem& it : s.c.items) {
        auto found = s.by_database.find(upper(it.database));
        if (it.kind == CompareKind::NotInDictionary || found == s.by_database.end()) continue;
        s.views[found->second].items.push_back(&it);
    }
    for (DatabaseView& v : s.views) {
        std::set<std::string> fields;
        for (const CompareItem* it : v.items) {
            if (it->kind == CompareKind::TableMissing || it->kind == CompareKind::Unreadable) v.verdict = it->kind;
            else if (it->kind != CompareKind::Agrees) fields.insert(upper(it->field) + "#" +
                                                                    std::to_string(it->dict_position) + "#" +
                                                                    std::to_string(it->disk_position));
        }
        v.differing_fields = static_cast<int>(fields.size());
        if (v.differing_fields && v.verdict == CompareKind::Agrees) v.verdict = CompareKind::TypeDiffers;
    }
    for (size_t i = 0; i < s.xref.names.size(); ++i) s.by_name.emplace(upper(s.xref.names[i].name), i);
}

std::string index_page(const Site& s) {
    std::string out;
    html_page_start(out, "Data dictionary", true);
    out += "<p>" + html_escape(compare_summary(s.c)) + ".<br>" + html_escape(xref_summary(s.xref)) + ".</p>\n";
    out += "<h2>Databases</h2>\n<div class=\"wrap\"><table class=\"list\" id=\"databases\"><thead><tr>"
           "<th>Database<th>Fields<th>Table<th>Records<th>Last update<th>Code page<th>Memo file<th>Comparison"
           "</tr></thead>\n";
    for (const DatabaseView& v : s.views) {
        out += "<tbody><tr><td><a href=\"" + v.page + "\">" + html_table_text(s.dict_text, v.db->name) + "</a><td class=\"n\">" +
               std::to_string(v.db->fields.size()) + "<td>" + html_file_text(v.table->file);
        if (v.table->read)
            out += "<td class=\"n\">" + std::to_string(v.table->records) + "<td>" + v.header.date() + "<td>" +
                   code_page_text(v) + "<td>" + html_file_text(v.memo);
        else
            out += "<td><td><td><td>";
        out += "<td>" + verdict_text(v) + "</tr></tbody>\n";
    }
    out += "</table></div>\n<h2>Tables not in the dictionary</h2>\n";
    std::string unknown;
    for (const CompareItem& it : s.c.items)
        if (it.kind == CompareKind::NotInDictionary)
            unknown += "<tbody><tr><td>" + html_file_text(it.table) + "</tr></tbody>\n";
    if (unknown.empty())
        out += "<p>None.</p>\n";
    else
        out += "<div class=\"wrap\"><table class=\"list\" id=\"unknown\"><thead><tr><th>Table</tr></thead>\n" +
               unknown + "</table></div>\n";
    html_page_end(out);
    return out;
}

// The uses of a field name in other databases, as links into the
// cross-reference, appended to out; own is the number of the name's uses
// in this database. The uses of the name hold the database's name as the
// dictionary spells it, as database does.
void other_uses(const Site& s, plat::TextDecoder& dict_text, std::string& out, const std::string& field,
                const std::string& database, const CompareField& mine, size_t own) {
    auto found = s.by_name.find(upper(field));
    if (found == s.by_name.end()) return;
    const XrefName& n = s.xref.names[found->second];
    const std::string href = "xref.html#f-" + html_id(upper(n.name));
    const size_t others = n.uses.size() - std::min(own, n.uses.size());
    size_t shown = 0;
    for (size_t i = 0; i < n.uses.size() && shown < std::min(others, kOtherUses); ++i) {
        const XrefUse& u = n.uses[i];
        if (u.database == database) continue;
        const bool differs =
            u.field.type != mine.type || u.field.width != mine.width || u.field.decimals != mine.decimals;
        if (shown++) out += ", ";
        out += "<a href=\"";
        out += href;
        out += differs ? "\" class=\"diff\">" : "\">";
        html_put_table_text(out, dict_text, u.database);
        out += ' ';
        put_type(out, u.field);
        out += "</a>";
    }
    if (others > shown) {
        out += ", <a href=\"";
        out += href;
        out += "\">";
        out += std::to_string(others - shown);
        out += " more</a>";
    }
}

// Number, name and type of a field as three cells appended to out (empty
// cells without a field).
void put_field_cells(std::string& out, plat::TextDecoder& text, const CompareField* f, int position) {
    if (!f) {
        out += "<td><td><td>";
        return;
    }
    out += "<td class=\"n\">";
    out += std::to_string(position);
    out += "<td>";
    html_put_table_text(out, text, f->name);
    out += "<td>";
    put_type(out, *f);
}

// A database's page; dict_text decodes the dictionary's text (one for
// each thread writing pages).
std::string database_page(const Site& s, const DatabaseView& v, plat::TextDecoder& dict_text) {
    std::string out;
    const std::string name = html_table_text(dict_text, v.db->name);
    // The table's field names in the table's code page.
    plat::TextDecoder table_text;
    plat::decoder_use(table_text, v.codepage.page ? *v.codepage.page : plat::codepage_437());
    html_page_start(out, name, true);
    out += "<p>Table: " + (v.table->file.empty() ? std::string("none") : html_file_text(v.table->file));
    if (v.table->read)
        out += ", " + std::to_string(v.table->records) + (v.table->records == 1 ? " record" : " records") +
               ", last update " +
               (v.header.date().empty() ? std::string("not recorded") : v.header.date()) + ", code page " +
               code_page_text(v) + (v.memo.empty() ? std::string() : ", memo file " + html_file_text(v.memo));
    out += ". Comparison: " + verdict_text(v) + ".</p>\n";
    for (const CompareItem* it : v.items)
        if (it->kind == CompareKind::Unreadable) out += "<p class=\"diff\">" + html_escape(it->error) + "</p>\n";

    // Differences by the dictionary's field number, and by the table's for
    // the fields only the table has.
    std::map<int, std::string> dict_diff, disk_diff;
    for (const CompareItem* it : v.items) {
        if (it->kind == CompareKind::OnlyInTable) disk_diff[it->disk_position] = compare_what(it->kind);
        else if (it->dict_position > 0) {
            std::string& d = dict_diff[it->dict_position];
            d += (d.empty() ? "" : ", ") + std::string(compare_what(it->kind));
        }
    }
    out += "<div class=\"wrap\"><table class=\"list\" id=\"fields\"><thead>"
           "<tr><th colspan=\"3\">Dictionary<th colspan=\"3\">Table<th rowspan=\"2\">Difference"
           "<th rowspan=\"2\">Other uses</tr>"
           "<tr><th>No.<th>Field<th>Type<th>No.<th>Field<th>Type</tr></thead>\n";
    const std::vector<CompareField>& disk = v.table->fields;
    // The uses of each name in this database, as the cross-reference counts them.
    std::map<std::string, size_t> own;
    for (const CompareField& f : v.db->fields) ++own[upper(f.name)];
    for (size_t i = 0; i < v.db->fields.size(); ++i) {
        const CompareField& f = v.db->fields[i];
        int j = i < v.table->match.size() ? v.table->match[i] : -1;
        const CompareField* t = j >= 0 ? &disk[static_cast<size_t>(j)] : nullptr;
        auto d = dict_diff.find(static_cast<int>(i) + 1);
        out += d != dict_diff.end() ? "<tbody><tr class=\"diff\">" : "<tbody><tr>";
        put_field_cells(out, dict_text, &f, static_cast<int>(i) + 1);
        put_field_cells(out, table_text, t, j + 1);
        out += "<td>";
        if (d != dict_diff.end()) out += html_escape(d->second);
        out += "<td>";
        other_uses(s, dict_text, out, f.name, v.db->name, f, own[upper(f.name)]);
        out += "</tr></tbody>\n";
    }
    for (const auto& [position, what] : disk_diff) {
        const CompareField& t = disk[static_cast<size_t>(position - 1)];
        out += "<tbody><tr class=\"diff\">";
        put_field_cells(out, table_text, nullptr, 0);
        put_field_cells(out, table_text, &t, position);
        out += "<td>" + html_escape(what) + "<td>";
        other_uses(s, dict_text, out, t.name, v.db->name, t, own[upper(t.name)]);
        out += "</tr></tbody>\n";
    }
    out += "</table></div>\n";
    html_page_end(out);
    return out;
}

void xref_rows(const Site& s, std::string& out, bool disagreeing) {
    for (const XrefName& n : s.xref.names) {
        if (n.disagrees != disagreeing) continue;
        out += "<tbody id=\"f-";
        out += html_id(upper(n.name));
        out += "\">";
        bool first = true;
        for (const XrefUse& u : n.uses) {
            out += "<tr><td>";
            if (first) html_put_table_text(out, s.dict_text, n.name);
            out += "<td>";
            put_database_link(s, out, u.database);
            out += "<td>";
            put_type(out, u.field);
            out += "<td class=\"n\">";
            out += std::to_string(u.position);
            out += n.disagrees ? "<td class=\"diff\">differs</tr>" : "<td></tr>";
            first = false;
        }
        out += "</tbody>\n";
    }
}

std::string xref_page(const Site& s) {
    std::string out;
    out.reserve(s.c.dictionary.size() * 64 + 96 * s.xref.names.size());
    html_page_start(out, "Field cross-reference", true);
    out += "<p>" + html_escape(xref_summary(s.xref)) + ".</p>\n";
    const char* head = "<thead><tr><th>Field<th>Database<th>Type<th>No.<th>Agreement</tr></thead>\n";
    out += "<h2>Names whose uses disagree</h2>\n";
    if (s.xref.disagreeing == 0) out += "<p>None.</p>\n";
    else {
        out += std::string("<div class=\"wrap\"><table class=\"list\" id=\"disagree\">") + head;
        xref_rows(s, out, true);
        out += "</table></div>\n";
    }
    out += std::string("<h2>Names whose uses agree</h2>\n<div class=\"wrap\"><table class=\"list\" id=\"agree\">") +
           head;
    xref_rows(s, out, false);
    out += "</table></div>\n";
    html_page_end(out);
    return out;
}

// The pages of the databases, built and written by a few threads at once:
// making thousands of files is the file system's slow part. The first
// failure stops them all.
bool write_database_pages(const Site& s, std::string& error) {
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex first;
    auto work = [&] {
        plat::TextDecoder dict_text = s.dict_text;
        std::string why;
        for (size_t i; !failed && (i = next++) < s.views.size();) {
            if (html_write_file(s.out + s.views[i].page, database_page(s, s.views[i], dict_text), why)) continue;
            std::lock_guard<std::mutex> hold(first);
            if (!failed.exchange(true)) error = why;
        }
    };
    const size_t count = std::min<size_t>(kWriters, std::max<size_t>(1, s.views.size() / 64));
    std::vector<std::thread> threads;
    for (size_t t = 1; t < count; ++t) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();
    return !failed;
}

}  // namespace

int cmd_html(const Args& args) {
    Site s;
    const std::string dir = args.operands.empty() ? "" : args.operands[0];
    s.dir = dir.empty() ? "" : dir + "/";
    const std::string out_dir = args.out_dir.empty() ? "html" : args.out_dir;
    s.out = out_dir + "/";
    std::string error;
    if (compare_tables(dir, s.c, error) < 0) {
        fail(error);
        return EXIT_USAGE;
    }
    s.xref = cross_reference(s.c.dictionary);
    const std::string dictionary = plat::resolve(s.dir + "DBFDATA.DBF");
    const TablePage dict_page =
        table_codepage_id(dictionary, "", static_cast<int>(read_header(dictionary).codepage_id));
    plat::decoder_use(s.dict_text, *dict_page.page);
    build_views(s);
    std::error_code ec;
    std::filesystem::create_directories(out_dir, ec);
    if (ec || !plat::is_dir(out_dir)) {
        fail("cannot make the directory " + out_dir + (ec ? ": " + ec.message() : std::string()));
        return EXIT_USAGE;
    }
    bool ok = html_write_file(s.out + "index.html", index_page(s), error) &&
              html_write_file(s.out + "xref.html", xref_page(s), error) && write_database_pages(s, error);
    if (!ok) {
        fail(error);
        return EXIT_USAGE;
    }
    std::printf("%s\n", printable(out_dir + "/index.html: " + std::to_string(s.views.size()) +
                                  (s.views.size() == 1 ? " database, " : " databases, ") +
                                  std::to_string(s.xref.names.size()) + " field names")
                            .c_str());
    return EXIT_OK;
}

namespace {
const OptionEntry html_options[] = {{"-o", "--output", nullptr, &Args::out_dir, nullptr, "a directory"}, kNoMoreOptions};
}  // namespace

const CommandEntry html_command = {
    "html",
    "html [-o OUTDIR] [DIR]  the dictionary and tables of DIR as web pages\n"
    "                               in OUTDIR (default: html)",
    0, 1, html_options, cmd_html,
};
