// The help files of a module: the help text file (".hlp": for each message
// version a 40-character header, the text as DOS text lines, a form feed),
// the help index (".ndx": 6-byte records, record n locating message n's
// current version, record 0 holding the count of characters in superseded
// versions) and, while a message is shown, the line index ("%04X.tdx" in
// TMP) locating each of its lines. Superseded versions are dropped by a
// compaction through the work files ".ohf" and ".onf" once they make up a
// fifth of the text file.
//
// Several programs may share the files: a read lock on a message's index
// record while it is shown, a write lock while it may change, and one
// update lock (a byte of the index far past its records) around every
// change of the files themselves, so that appends and compactions of two
// programs never interleave.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The window setup of a message, as its header stores it.
struct HelpWindow {
    int16_t top = 12, left = 1, width = 80, height = 12;
    int16_t box_style = 0, box_attr = 1, disp_attr = 1, reserved = 0, tab = 4;
};

// An index record: where a message's current version starts and how many
// characters its text holds, the final form feed included.
struct IndexRec {
    int32_t offset = 0;
    uint16_t length = 0;
};

constexpr int HELP_HEADER = 40;
constexpr int HELP_MAX_MESSAGE = 0xfffe;   // "ffff" marks superseded versions

struct HelpState {
    std::string base;            // base name of the files open now
    std::FILE* text = nullptr;   // the help text file
    int index = -1;              // its index (record-file handle)
    bool read_only = false;      // the set could only be opened for reading
    int update_depth = 0;        // nesting of help_update_begin in this program
    int msg = 0;                 // current message number
    IndexRec rec;                // its index record
    int hdr_msg = 0;             // message number read from the last header
    HelpWindow win;              // window setup of the current message
    int lines = -1;              // line index handle
    std::string lines_path;      // its file
    int line_count = 0;
    int text_last = 0;           // last transfer on the text stream (a seek goes between read and write)
};

HelpState& help_files_state();
// Closes whatever is open and forgets it (for tests).
void help_files_reset();

// File names of a base name.
std::string help_name(const std::string& base, const char* ext);

// Opens (or, after "Help message not found, Create it ?", creates) the pair
// of files of base name b, rebuilding an index older than its text file.
int open_help(const std::string& b, int n);
// Closes the text file and index, closes and deletes the line index.
void close_help();

int read_index(int n);
int write_index(int n);
// True when message n has a record in the index; the highest message.
bool help_exists(int n);
int help_highest();

int read_hdr(IndexRec& rec);
int write_hdr(const IndexRec& rec);
int mark_hdr(const IndexRec& rec);
int write_help(const IndexRec& rec, const std::string& text);

// Type 0 releases, 1 takes a read lock, 2 a write lock on record n;
// retried for a moment while another program holds it. 0 when message n
// does not exist or the lock is refused.
int lock_index_file(int n, int type);
// The update lock around changes of the files. Taking it also makes sure
// the open files are still the ones their names lead to (another program's
// compaction replaces them) and reopens them when not.
int help_update_begin();
void help_update_end();

int build_help_ndxfile(int n);
// Line k (from 1) of the message on display, without its line end; empty
// when there is no such line.
std::string help_line(int k);

int eat_garbage(const std::string& b);
// Modification time of a file as a 32-bit value, -1 after a message.
long fsize(const std::string& name);
int rebuild_help_index();
int new_help(int n);

// The setup of new messages on a screen of the given size.
HelpWindow default_help_window(int rows, int cols);

// Opens the help text file (name resolved) unbuffered: other programs
// change it between two reads, so nothing read earlier may be served again.
std::FILE* htext_open(const std::string& name, const char* mode);

// The DOS text file, character by character: a CR LF pair reads as "\n",
// a Ctrl-Z ends the file. Positions are byte offsets.
int htext_getc();
bool htext_seek(long offset);
long htext_tell();
long htext_size();
// Writes the text with every "\n" stored as CR LF; false on failure.
bool htext_put(const std::string& text);
bool htext_flush();

// Records of any 6-byte record file (the line index, the work index).
int put_index_rec(int handle, long i, const IndexRec& r);
IndexRec get_index_rec(int handle, long i);
// The header of a version as its 40 characters, and their decoding (false
// when a character is not a lower-case hexadecimal digit).
std::string make_header(const HelpWindow& w, int msg);
bool parse_header(const char* h, HelpWindow& w, int& msg);
// Creates the line index exclusively in TMP (or the current directory).
int create_line_index();
// The offset of the header at or after offset: characters before its first
// digit (a line end left by an edit outside the program) are skipped.
long find_header(long offset);
// Rewrites record 0 so that the index is newer than the text file after a
// change of a header (the current record is kept).
void help_touch_index();

// Work files of help (help_workfiles.cpp): the name of the editor's text
// for this process ("PH" and its process number in six letters), and the
// removal, at help_init, of the line indexes, compaction files and editor
// texts that killed programs left.
std::string editor_text_name();
void help_sweep_work_files(const std::string& base);
