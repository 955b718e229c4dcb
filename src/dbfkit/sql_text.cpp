// Quoting and column types of the SQL that dbfkit sql writes.
#include "dbfkit/sql_text.h"

#include "dbfkit/export_values.h"

#include <algorithm>

std::string sql_identifier(std::string_view utf8) {
    std::string out = "\"";
    for (char c : utf8) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string sql_string(Dialect d, std::string_view utf8) {
    std::string out;
    sql_append_string(d, out, utf8);
    return out;
}

void sql_append_string(Dialect d, std::string& out, std::string_view utf8) {
    const char* cr = d == Dialect::Sqlite ? "'||char(13)||'" : "'||chr(13)||'";
    const size_t start = out.size();
    out += '\'';
    for (size_t i = 0;;) {
        size_t j = utf8.find_first_of("\r'", i);
        if (j == std::string_view::npos) {
            out.append(utf8.substr(i));
            break;
        }
        out.append(utf8.substr(i, j - i));
        out += utf8[j] == '\'' ? "''" : cr;
        i = j + 1;
    }
    out += '\'';
    // A text that begins or ends with a CR has an empty literal to spare.
    if (out.compare(start, 4, "''||") == 0) out.erase(start, 4);
    if (out.size() - start > 4 && out.compare(out.size() - 4, 4, "||''") == 0) out.resize(out.size() - 4);
}

std::string sql_bytes(Dialect d, std::string_view raw) {
    const std::string hex = hex_bytes(raw, true);
    if (d == Dialect::Sqlite) return "X'" + hex + "'";
    return "'\\x" + hex + "'::bytea";
}

std::string sql_bool(Dialect d, bool value) {
    if (d == Dialect::Sqlite) return value ? "1" : "0";
    return value ? "TRUE" : "FALSE";
}

std::string sql_type(Dialect d, char type, int width, int decimals) {
    bool pg = d == Dialect::Postgresql;
    switch (type) {
    case 'C':
        return pg ? "VARCHAR(" + std::to_string(std::max(width, 1)) + ")" : "TEXT";
    case 'N':
        if (decimals > 0) {
            // The width counts sign and point, so it always covers the digits.
            int precision = std::max(width, decimals);
            return "NUMERIC(" + std::to_string(precision) + "," + std::to_string(decimals) + ")";
        }
        // Whole numbers: the widest integer type that every value of the
        // width fits; beyond 18 digits only NUMERIC holds them exactly.
        if (width <= 9) return "INTEGER";
        if (width <= 18) return pg ? "BIGINT" : "INTEGER";
        return pg ? "NUMERIC(" + std::to_string(width) + ")" : "NUMERIC";
    case 'F':
        return pg ? "DOUBLE PRECISION" : "REAL";
    case 'D':
        return "DATE";
    case 'L':
        return "BOOLEAN";
    case 'M':
        return "TEXT";
    // The binary fields of Visual FoxPro.
    case 'I':
        if (width == 4) return "INTEGER";
        break;
    case 'B':
        if (width == 8) return pg ? "DOUBLE PRECISION" : "REAL";
        break;
    case 'Y':
        if (width == 8) return "NUMERIC(19,4)";
        break;
    case 'T':
        if (width == 8) return "TIMESTAMP";
        break;
    default:
        break;
    }
    return pg ? "BYTEA" : "BLOB";
}

std::string sql_begin(Dialect d) {
    if (d == Dialect::Sqlite) return "BEGIN TRANSACTION;\n";
    // Strings are written with doubled quotes only, so backslashes must be
    // taken as they stand whatever the server's default.
    return "SET client_encoding = 'UTF8';\nSET standard_conforming_strings = on;\nBEGIN;\n";
}

std::string sql_commit(Dialect) { return "COMMIT;\n"; }
