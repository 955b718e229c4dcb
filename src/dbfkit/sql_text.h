// The SQL text of dbfkit sql: quoted identifiers and strings, the column
// type of each dBASE field type, and value literals, for SQLite and
// PostgreSQL. Every name and every value is quoted as data.
#pragma once

#include <string>
#include <string_view>

enum class Dialect { Sqlite, Postgresql };

// "name" with every '"' doubled; the name is UTF-8.
std::string sql_identifier(std::string_view utf8);
// 'text' with every "'" doubled; the text is UTF-8. A carriage return is
// joined on as char(13) (chr(13) for PostgreSQL), because the sqlite3
// shell turns CR LF inside a literal into LF and memo lines end in CR LF.
std::string sql_string(Dialect d, std::string_view utf8);
// The same literal appended to out.
void sql_append_string(Dialect d, std::string& out, std::string_view utf8);
// X'0A1B' (SQLite) or '\x0a1b'::bytea (PostgreSQL) for raw bytes.
std::string sql_bytes(Dialect d, std::string_view raw);
// TRUE/FALSE for PostgreSQL, 1/0 for SQLite.
std::string sql_bool(Dialect d, bool value);

// The column type of a field: C, N with and without decimals, F, D, L, M;
// the binary I, B, Y and T of Visual FoxPro; other types hold raw bytes.
std::string sql_type(Dialect d, char type, int width, int decimals);

// Statements around the whole script.
std::string sql_begin(Dialect d);
std::string sql_commit(Dialect d);
