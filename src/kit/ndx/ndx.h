// .NDX index files of the kit: key expressions evaluated on a record, and the
// B-tree of one index file (create/rebuild, open, seek, walk, insert, delete),
// shared safely between processes through the index lock byte. Knows nothing
// of tables: the table side hands over records and record numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ndx {

// A field of the table, as the expression compiler sees it.
struct FieldInfo {
    std::string name;   // upper case
    char type;          // C N F D L M
    int offset;         // in the record, the deletion byte being offset 0
    int width;
    int decimals;
};

// A compiled key expression: field names, "+" joining character values,
// UPPER(), SUBSTR(c,start[,len]), STR(n[,w[,d]]), DTOS(d). Names in any case.
struct Expr {
    std::string text;   // the expression as given
    int key_type = 0;   // 0 character, 1 numeric or date (8-byte double)
    int key_len = 0;    // K: bytes of a key (8 for type 1)
    struct Node;        // the compiled form (private to the compiler)
    std::vector<Node*> nodes;  // owned; freed by the destructor
    Expr() = default;
    ~Expr();
    Expr(const Expr&) = delete;
    Expr& operator=(const Expr&) = delete;
    Expr(Expr&&) noexcept;
    Expr& operator=(Expr&&) noexcept;
};

// Compiles the text against the fields; false (with a message in err) when
// it names an unknown field, a wrong type, or is malformed.
bool compile(const std::string& text, const std::vector<FieldInfo>& fields, Expr& out, std::string& err);
// The key of the record (RL bytes): K bytes; a character key padded with
// blanks, a numeric/date key as the 8 bytes of a little-endian double
// (a date as its Julian day number, an empty date 0).
std::string eval(const Expr& e, const char* record);
// The key a seek text or number stands for, in the index's key form.
std::string key_of_text(const Expr& e, const std::string& text);  // character: not padded (partial seek)
std::string key_of_number(double value);

// Compares two keys of the index's type: character keys as unsigned bytes
// over the length of a (a partial key compares as a prefix), numeric keys as
// numbers. <0, 0, >0.
int compare(int key_type, const std::string& a, const std::string& b);

// One open index file.
struct File {
    int fd = -1;
    std::string path;
    std::string expr_text;
    int key_type = 0;
    int key_len = 0;
    bool unique = false;
    // Walk position: the path from the root (block, entry) and the entry.
    struct Step { uint32_t block; int entry; };
    std::vector<Step> path_stack;
    uint32_t root = 0;
    bool positioned = false;
    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;
};

// Result codes: 0 success, negative failure (see kit error numbers; the
// caller records them). Every function leaves the index unlocked on return.
constexpr int NDX_E_IO = -1;
constexpr int NDX_E_CORRUPT = -2;
constexpr int NDX_E_LOCKED = -3;

// Writes a fresh index file holding the given (key, record number) pairs
// (any order; they are sorted, duplicates by record number; a unique index
// keeps only the first record of each key). The file is replaced.
int create(const std::string& path, const Expr& e, bool unique,
           std::vector<std::pair<std::string, uint32_t>> entries);
int open(File& f, const std::string& path);
void close(File& f);

// Positioning. Each returns the record number of the entry now current, 0
// when the walk left the index (before the first or past the last entry),
// or a negative code. found is set by seek: true when the entry's key equals
// the target over the target's length.
long seek(File& f, const std::string& key, bool& found);
long first(File& f);
long last(File& f);
long next(File& f);
long prev(File& f);
// Moves onto the exact (key, record) entry, so that next/prev continue from
// there; 0 when it is absent.
long locate(File& f, const std::string& key, uint32_t rec);

// Maintenance, each under the index's write lock. insert refuses a key that a
// unique index already holds with 1 (nothing changed); has_key tells it first.
int insert(File& f, const std::string& key, uint32_t rec);
int remove(File& f, const std::string& key, uint32_t rec);
int has_key(File& f, const std::string& key);   // 1 held, 0 not, negative error

// The whole index in key order, for checks.
int entries(File& f, std::vector<std::pair<std::string, uint32_t>>& out);

}  // namespace ndx
