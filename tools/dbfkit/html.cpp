// dbfkit html: the dictionary of a directory and its tables as a static
// site that opens from the file system: index.html (the databases, their
// tables and the comparison's verdict, and the tables the dictionary does
// not know), one page per database (its fields beside the table's, the
// differences, the fields' other uses) and xref.html (the field
// cross-reference, the names that disagree first). Exit 0 written, 2 when
// the dictionary cannot be read or a page cannot be written.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "html_page.h"
#include "html_text.h"
#include "platform/files.h"
#include "report/compare.h"
#include "report/xref.h"
#include "table_codepage.h"
#include "table_header.h"
#include "tool.h"
#include "util/text.h"

namespace {

// Other uses shown beside a field; the cross-reference has them all.
constexpr size_t kOtherUses = 5;

// Keys of by_database, by_name, the sets of differing fields and the xref anchors all go through
// this, so names that differ only in case meet in one entry.
std::string upper(std::string s) { return str_upper(s); }

// Holds pointers into Site::c (its dictionary, tables and items), so the comparison must stay in
// place and unchanged for as long as the views are used.
struct DatabaseView {
    const DictDatabase* db = nullptr;
    const CompareTable* table = nullptr;
    // File name without a directory: links use it as it stands, and Site::out is put before it
    // when the page is written.
    std::string page;
    // What the comparison found for this database, in the comparison's order; items of tables the
    // dictionary does not know are not among them.
    std::vector<const CompareItem*> items;
    // TypeDiffers stands here for a difference of any kind between the fields; the single kinds
    // are read from items.
    CompareKind verdict = CompareKind::Agrees;
    int differing_fields = 0;
    HeaderBytes header;
    TablePage codepage;   // the table's, when it could be read
    std::string memo;     // the memo file's name, "missing", or ""
};

// cmd_html fills this step by step: c first, then xref from c.dictionary, the decoder, and last
// views with the two maps. The page functions take it as const and only read it, apart from the
// decoder, which is mutable for that reason. The maps hold indexes, not pointers, because views
// grows while by_database is being filled.
struct Site {
    std::string dir;      // the directory read, with its "/" ("" = current)
    std::string out;      // the directory written, with its "/"
    Comparison c;
    CrossReference xref;
    std::vector<DatabaseView> views;
    std::map<std::string, size_t> by_database;   // upper-case name -> views
    std::map<std::string, size_t> by_name;       // upper-case field name -> xref.names
    // The dictionary's text is read in DBFDATA's code page.
    mutable plat::TextDecoder dict_text;
};

std::string type_cell(const CompareField& f) { return html_escape(compare_field_type(f)); }

// A name with no view comes out as plain text, so no link leads to a page that is not written.
std::string link_database(const Site& s, const std::string& database) {
    auto it = s.by_database.find(upper(database));
    std::string text = html_table_text(s.dict_text, database);
    if (it == s.by_database.end()) return text;
    return "<a href=\"" + s.views[it->second].page + "\">" + text + "</a>";
}

// The default case covers every kind of field difference and relies on differing_fields, which
// build_views has counted: 1 gives "differs in 1 field", 3 gives "differs in 3 fields".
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

// Empty when no code page was determined, as for a table that was not read; the source in brackets
// comes from the lookup.
std::string code_page_text(const DatabaseView& v) {
    if (!v.codepage.page) return "";
    return html_escape(std::string(v.codepage.page->label) + " (" + v.codepage.source + ")");
}

// Works in three passes: one view per dictionary database, then the comparison's items handed to
// their views, then verdicts from those items. The order matters, since the second pass needs
// by_database complete and the third needs the items. Expects s.c, s.xref and s.dir to be set.
void build_views(Site& s) {
    const std::vector<std::string> names = [&] {
        std::vector<std::string> n;
        for (const DictDatabase& db : s.c.dictionary) n.push_back(db.name);
        return n;
    }();
    // The page names are made from the whole list at once, and pages[i] belongs to dictionary[i].
    const std::vector<std::string> pages = html_page_names(names);
    for (size_t i = 0; i < s.c.dictionary.size(); ++i) {
        DatabaseView v;
        v.db = &s.c.dictionary[i];
        v.table = &s.c.tables[i];
        v.page = pages[i];
        // Header, code page and memo file are looked up only for a table the comparison could
        // read; otherwise they keep their defaults and the pages leave those cells blank.
        if (v.table->read) {
            v.header = read_header(s.dir + v.table->file);
            v.codepage = table_codepage_id(s.dir + v.table->file, "", static_cast<int>(v.header.codepage_id));
            bool memo_fields = false;
            for (const CompareField& f : v.table->fields) memo_fields = memo_fields || f.type == 'M';
            const std::vector<std::string> dbt =
                plat::find_files(s.dir + plat::split_path(v.table->file).base + ".DBT");
            // A memo file that exists is named even when no field is of type M; "missing" appears
            // only when such a field has no file beside the table.
            v.memo = !dbt.empty() ? dbt[0] : memo_fields ? "missing" : "";
        }
        // Must come before the push_back: the size at this point is the index the new view will
        // get. If two names are equal but for case, emplace keeps the first.
        s.by_database.emplace(upper(v.db->name), s.views.size());
        s.views.push_back(std::move(v));
    }
    // Items with no view are passed over here; index_page lists the NotInDictionary ones from
    // s.c.items itself.
    for (const CompareItem& it : s.c.items) {
        auto found = s.by_database.find(upper(it.database));
        if (it.kind == CompareKind::NotInDictionary || found == s.by_database.end()) continue;
        s.views[found->second].items.push_back(&it);
    }
    for (DatabaseView& v : s.views) {
        // A set, because one field can have several items. Two items for NAME at dictionary
        // position 3 and table position 3 both give the key "NAME#3#3" and count once, while a
        // second field of the same name at another position counts on its own.
        std::set<std::string> fields;
        for (const CompareItem* it : v.items) {
            if (it->kind == CompareKind::TableMissing || it->kind == CompareKind::Unreadable) v.verdict = it->kind;
            else if (it->kind != CompareKind::Agrees) fields.insert(upper(it->field) + "#" +
                                                                    std::to_string(it->dict_position) + "#" +
                                                                    std::to_string(it->disk_position));
        }
        v.differing_fields = static_cast<int>(fields.size());
        // A missing or unreadable table keeps that verdict even if field differences were recorded
        // as well.
        if (v.differing_fields && v.verdict == CompareKind::Agrees) v.verdict = CompareKind::TypeDiffers;
    }
    // Maps each name to its index in xref.names, which other_uses looks up.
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
    // The rows are collected first, so that "None." can take the place of a table with a heading
    // and no rows.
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
void other_uses(const Site& s, std::string& out, const std::string& field, const std::string& database,
                const CompareField& mine, size_t own) {
    // A field that only the table has may be unknown to the cross-reference, which is built from
    // the dictionary; its cell then stays empty.
    auto found = s.by_name.find(upper(field));
    if (found == s.by_name.end()) return;
    const XrefName& n = s.xref.names[found->second];
    // Must be built exactly as the tbody id in xref_rows, or the links lose their target.
    const std::string href = "xref.html#f-" + html_id(upper(n.name));
    // The sizes are unsigned, so min keeps the subtraction from wrapping below 0.
    const size_t others = n.uses.size() - std::min(own, n.uses.size());
    size_t shown = 0;
    // Uses in this database are skipped without being counted in shown. With 9 uses, 1 of them
    // here, others is 8: five links are written and "3 more" follows.
    for (size_t i = 0; i < n.uses.size() && shown < std::min(others, kOtherUses); ++i) {
        const XrefUse& u = n.uses[i];
        if (u.database == database) continue;
        // Measured against the field of this row, not against the name's overall agreement: C 10
        // beside C 12 is marked.
        const bool differs =
            u.field.type != mine.type || u.field.width != mine.width || u.field.decimals != mine.decimals;
        if (shown++) out += ", ";
        out += "<a href=\"";
        out += href;
        out += differs ? "\" class=\"diff\">" : "\">";
        out += html_table_text(s.dict_text, u.database);
        out += ' ';
        out += type_cell(u.field);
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

// The absent side still fills its three cells, which keeps the difference and other-uses columns
// in place. The caller chooses the decoder, as dictionary and table may be in different code
// pages.
std::string field_cells(plat::TextDecoder& text, const CompareField* f, int position) {
    if (!f) return "<td><td><td>";
    return "<td class=\"n\">" + std::to_string(position) + "<td>" + html_table_text(text, f->name) + "<td>" +
           type_cell(*f);
}

std::string database_page(const Site& s, const DatabaseView& v) {
    std::string out;
    const std::string name = html_table_text(s.dict_text, v.db->name);
    // The table's field names in the table's code page.
    plat::TextDecoder table_text;
    // Falls back to code page 437 when the table gave no code page, as when it was not read.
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
        // Table-only fields have no dictionary row to mark, so they are kept apart and get rows of
        // their own below.
        if (it->kind == CompareKind::OnlyInTable) disk_diff[it->disk_position] = compare_what(it->kind);
        else if (it->dict_position > 0) {
            // Several kinds for one field are joined with ", " in the order of the items.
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
        // match gives the 0-based index of the table's field, or a negative number for none. It
        // can be shorter than the dictionary's field list, and a field beyond its end counts as
        // unmatched.
        int j = i < v.table->match.size() ? v.table->match[i] : -1;
        const CompareField* t = j >= 0 ? &disk[static_cast<size_t>(j)] : nullptr;
        auto d = dict_diff.find(static_cast<int>(i) + 1);
        out += d != dict_diff.end() ? "<tbody><tr class=\"diff\">" : "<tbody><tr>";
        out += field_cells(s.dict_text, &f, static_cast<int>(i) + 1);
        out += field_cells(table_text, t, j + 1);
        out += "<td>";
        if (d != dict_diff.end()) out += html_escape(d->second);
        out += "<td>";
        other_uses(s, out, f.name, v.db->name, f, own[upper(f.name)]);
        out += "</tr></tbody>\n";
    }
    // The map is sorted by position, so these rows follow the table's own order. Positions count
    // from 1, hence the - 1 for the index.
    for (const auto& [position, what] : disk_diff) {
        const CompareField& t = disk[static_cast<size_t>(position - 1)];
        out += "<tbody><tr class=\"diff\">" + field_cells(table_text, nullptr, 0) +
               field_cells(table_text, &t, position) + "<td>" + html_escape(what) + "<td>";
        // For a name this database's dictionary entry lacks, own[] gives 0, and all uses in the
        // cross-reference count as others.
        other_uses(s, out, t.name, v.db->name, t, own[upper(t.name)]);
        out += "</tr></tbody>\n";
    }
    out += "</table></div>\n";
    html_page_end(out);
    return out;
}

// Called once for each half of the page, so every name lands in exactly one of the two tables.
void xref_rows(const Site& s, std::string& out, bool disagreeing) {
    for (const XrefName& n : s.xref.names) {
        if (n.disagrees != disagreeing) continue;
        // The target of the links that other_uses writes; one tbody holds all uses of a name.
        out += "<tbody id=\"f-" + html_id(upper(n.name)) + "\">";
        bool first = true;
        for (const XrefUse& u : n.uses) {
            // The name stands only in the first row of its group.
            out += "<tr><td>" + (first ? html_table_text(s.dict_text, n.name) : std::string()) + "<td>" +
                   link_database(s, u.database) + "<td>" + type_cell(u.field) + "<td class=\"n\">" +
                   std::to_string(u.position) + (n.disagrees ? "<td class=\"diff\">differs" : "<td>") + "</tr>";
            first = false;
        }
        out += "</tbody>\n";
    }
}

std::string xref_page(const Site& s) {
    std::string out;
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

}  // namespace

int cmd_html(const Args& args) {
    Site s;
    const std::string dir = args.operands.empty() ? "" : args.operands[0];
    // The slash is added only to a given directory: "" stays "" and means the current one, whereas
    // "/" would mean the root.
    s.dir = dir.empty() ? "" : dir + "/";
    const std::string out_dir = args.out_dir.empty() ? "html" : args.out_dir;
    s.out = out_dir + "/";
    std::string error;
    // Comes before anything is created, so a dictionary that cannot be read leaves no output
    // directory behind.
    if (compare_tables(dir, s.c, error) < 0) {
        fail(error);
        return EXIT_USAGE;
    }
    s.xref = cross_reference(s.c.dictionary);
    // Each table's memo and .cpg files are looked up in one listing of the
    // directory, not in a listing per table.
    plat::ListingScope listing;
    const std::string dictionary = plat::resolve(s.dir + "DBFDATA.DBF");
    const TablePage dict_page =
        table_codepage_id(dictionary, "", static_cast<int>(read_header(dictionary).codepage_id));
    // Has to precede the page functions, which decode dictionary names through dict_text.
    plat::decoder_use(s.dict_text, *dict_page.page);
    build_views(s);
    std::error_code ec;
    std::filesystem::create_directories(out_dir, ec);
    // create_directories reports no error for a directory that already exists, so a second run
    // writes into the same place.
    if (ec || !plat::is_dir(out_dir)) {
        fail("cannot make the directory " + out_dir + (ec ? ": " + ec.message() : std::string()));
        return EXIT_USAGE;
    }
    // The && chain and the loop condition stop at the first failure, so error still holds that
    // page's message; pages written before it stay on disk.
    bool ok = html_write_file(s.out + "index.html", index_page(s), error) &&
              html_write_file(s.out + "xref.html", xref_page(s), error);
    for (size_t i = 0; ok && i < s.views.size(); ++i)
        ok = html_write_file(s.out + s.views[i].page, database_page(s, s.views[i]), error);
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
