// Key expressions: the compiler (text against the table's fields, into a
// small stack program with its result type and key length) and the
// evaluator that runs the program on a record.
#include "kit/ndx/build.h"
#include "kit/ndx/keyform.h"
#include "kit/ndx/ndx.h"

#include <cctype>
#include <cstring>
#include <strings.h>

namespace ndx {

namespace {

// Turns the text of a key expression into a list of stack steps in postfix order, then runs that
// list on the raw bytes of a record to make a key. compile() reads one token ahead and descends
// through the grammar, adding steps while it tracks the type and width of the value being built.
// Type and width rules are settled there, so eval_into() works on its stack without testing them
// again. It therefore needs the steps as compile() left them and a record laid out like the fields
// given to compile().
constexpr int kMaxKey = 100;    // longest character key
constexpr int kMaxText = 100;   // longest expression text

Op make_op(Op::Code code, int a = 0, int b = 0) {
    Op op;
    op.code = code;
    op.a = a;
    op.b = b;
    return op;
}

enum Tok { TEnd, TName, TNumber, TString, TOpen, TClose, TComma, TPlus, TBad };

// Holds references to the text, the fields and the step list, so it must not outlive them. tok,
// word and number describe the token at hand, and pos stands just past it. A parse function that
// succeeds leaves tok on the first token it did not use.
struct Parser {
    Parser(const std::string& text, const std::vector<FieldInfo>& f, std::vector<Op>& out)
        : s(text), fields(f), code(out) {}
    const std::string& s;
    const std::vector<FieldInfo>& fields;
    std::vector<Op>& code;
    std::string err;
    size_t pos = 0;
    Tok tok = TEnd;
    std::string word;   // name (upper case), number digits or string contents
    long number = 0;

    // One value on the compile-time stack: its type and width.
    struct Type { char type; int width; };

    void lex() {
        while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t')) ++pos;
        word.clear();
        if (pos >= s.size()) { tok = TEnd; return; }
        char c = s[pos];
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            while (pos < s.size() && (std::isalnum(static_cast<unsigned char>(s[pos])) || s[pos] == '_'))
                word += static_cast<char>(std::toupper(static_cast<unsigned char>(s[pos++])));
            tok = TName;
        } else if (c >= '0' && c <= '9') {
            number = 0;
            while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
                word += s[pos];
                // Growth stops once the value reaches 100000, so it peaks at 999999 and a long run
                // of digits cannot overflow. That is still far above the limits tested later, so
                // the range checks work as if the full number were there.
                if (number < 100000) number = number * 10 + (s[pos] - '0');
                ++pos;
            }
            tok = TNumber;
        } else if (c == '"' || c == '\'') {
            // There is no escape character: text ends at the next quote of the same kind. The
            // other kind may stand inside, as in "it's".
            size_t close = s.find(c, pos + 1);
            if (close == std::string::npos) { tok = TBad; err = "unterminated text in quotes"; return; }
            word = s.substr(pos + 1, close - pos - 1);
            pos = close + 1;
            tok = TString;
        } else {
            ++pos;
            tok = c == '(' ? TOpen : c == ')' ? TClose : c == ',' ? TComma : c == '+' ? TPlus : TBad;
            if (tok == TBad) err = std::string("unexpected character '") + c + "'";
        }
    }

    // The first message wins. An exact one from lex() thus survives the general one a parse
    // function raises when it meets TBad.
    bool fail(const std::string& m) {
        if (err.empty()) err = m;
        return false;
    }

    bool expect(Tok t, const char* what) {
        if (tok != t) return fail(std::string("expected ") + what);
        lex();
        return true;
    }

    bool int_arg(long& v, const char* fn) {
        if (tok != TComma) return fail(std::string(fn) + "(): missing argument");
        lex();
        if (tok != TNumber) return fail(std::string(fn) + "(): a number was expected");
        // Copied before lex(), which overwrites number when the next token is a number too.
        v = number;
        lex();
        return true;
    }

    // expr := term { "+" term }
    bool expr(Type& t) {
        if (!term(t)) return false;
        while (tok == TPlus) {
            lex();
            Type r;
            if (!term(r)) return false;
            if (t.type != 'C' || r.type != 'C') return fail("\"+\" joins character values only");
            // The limit holds for joined values inside a function as well: two fields of 60 give
            // 120 and are refused, even where SUBSTR() would cut the result to 10.
            t.width += r.width;
            if (t.width > kMaxKey) return fail("the key is longer than 100 characters");
            // Added after both operands' steps, so at run time the right value lies on top of the
            // left. A+B+C becomes A, B, Concat, C, Concat.
            code.push_back(make_op(Op::Concat));
        }
        return true;
    }

    bool term(Type& t) {
        if (tok == TString) {
            if (word.empty()) return fail("empty text in quotes");
            Op op = make_op(Op::Literal);
            op.text = word;
            code.push_back(op);
            t = {'C', static_cast<int>(word.size())};
            if (t.width > kMaxKey) return fail("the key is longer than 100 characters");
            lex();
            return true;
        }
        if (tok == TOpen) {
            // Parentheses add no step, as the order of the steps already expresses the grouping.
            // Nesting depth is bounded by the text limit in compile().
            lex();
            return expr(t) && expect(TClose, "\")\"");
        }
        if (tok != TName) return fail(tok == TEnd ? "the expression ends too early" : "a field name was expected");
        // lex() reuses word, so the name is saved before looking for the "(" that tells a function
        // from a field.
        std::string name = word;
        lex();
        if (tok == TOpen) return function(name, t);
        for (const FieldInfo& f : fields) {
            if (strcasecmp(f.name.c_str(), name.c_str()) != 0) continue;
            char type = static_cast<char>(std::toupper(static_cast<unsigned char>(f.type)));
            // From here on F and N are one type, and the evaluator only has to know C, N and D.
            if (type == 'F') type = 'N';
            if (type != 'C' && type != 'N' && type != 'D')
                return fail("field " + name + " cannot be part of a key (type " + std::string(1, f.type) + ")");
            // The date helpers read exactly 8 bytes, so a date field of another width must not get
            // through.
            if (f.width < 1 || (type == 'D' && f.width != 8)) return fail("field " + name + " has a wrong width");
            Op op = make_op(Op::Field, f.offset, f.width);
            op.type = type;
            code.push_back(op);
            t = {type, f.width};
            return true;
        }
        return fail("unknown field " + name);
    }

    // Entered with tok on "(". The argument's steps are added first, then the function's own,
    // which changes the value on top of the stack in place.
    bool function(const std::string& name, Type& t) {
        lex();  // past "("
        if (name == "UPPER" || name == "DTOS") {
            if (!expr(t)) return false;
            if (name == "UPPER") {
                if (t.type != 'C') return fail("UPPER() needs a character value");
                code.push_back(make_op(Op::Upper));
            } else {
                if (t.type != 'D') return fail("DTOS() needs a date value");
                code.push_back(make_op(Op::Dtos));
                t = {'C', 8};
            }
            return expect(TClose, "\")\"");
        }
        if (name == "SUBSTR") {
            if (!expr(t)) return false;
            if (t.type != 'C') return fail("SUBSTR() needs a character value");
            long start = 0, len = 0;
            if (!int_arg(start, "SUBSTR")) return false;
            // With the start inside the value, the rest is at least one character long. For a
            // width of 10 and start 8, len is 3, and a requested length of 5 is cut to 3.
            if (start < 1 || start > t.width) return fail("SUBSTR(): the start lies outside the value");
            len = t.width - start + 1;
            if (tok == TComma) {
                long l = 0;
                if (!int_arg(l, "SUBSTR")) return false;
                if (l < 1) return fail("SUBSTR(): the length must be at least 1");
                if (l < len) len = l;
            }
            // The step counts from 0: SUBSTR(X,8) on a width of 10 is stored as a = 7, b = 3.
            code.push_back(make_op(Op::Substr, static_cast<int>(start - 1), static_cast<int>(len)));
            t = {'C', static_cast<int>(len)};
            return expect(TClose, "\")\"");
        }
        if (name == "STR") {
            if (!expr(t)) return false;
            if (t.type != 'N') return fail("STR() needs a numeric value");
            long width = 10, dec = 0;
            if (tok == TComma) {
                if (!int_arg(width, "STR")) return false;
                if (tok == TComma && !int_arg(dec, "STR")) return false;
            }
            if (width < 1 || width > kMaxKey) return fail("STR(): the width must be 1 to 100");
            // Decimals need two more columns, for the point and one digit before it: width 5 takes
            // 3 decimals, width 4 does not.
            if (dec > 15 || (dec > 0 && dec + 2 > width)) return fail("STR(): the decimals do not fit the width");
            code.push_back(make_op(Op::Str, static_cast<int>(width), static_cast<int>(dec)));
            t = {'C', static_cast<int>(width)};
            return expect(TClose, "\")\"");
        }
        return fail("unknown function " + name + "()");
    }
};

}  // namespace

bool compile(const std::string& text, const std::vector<FieldInfo>& fields, Expr& out, std::string& err) {
    // Built in a local so that out keeps its old contents when compilation fails.
    Expr e;
    e.text = text;
    err.clear();
    if (text.size() > static_cast<size_t>(kMaxText)) {
        err = "the expression is longer than 100 characters";
        return false;
    }
    if (text.find('\0') != std::string::npos) {
        err = "the expression holds a NUL byte";
        return false;
    }
    Parser p(text, fields, e.code);
    // The parse functions expect a token at hand, so the first one is read before expr() is
    // called.
    p.lex();
    Parser::Type t{'C', 0};
    bool ok = p.err.empty() && p.expr(t);
    // expr() stops without complaint at a token it cannot use, so leftovers such as a stray ")"
    // are caught only here.
    if (ok && p.tok != TEnd) ok = p.fail(p.tok == TBad ? p.err : "unexpected text after the expression");
    // term() lets a wide field pass because SUBSTR() may shorten it. A field of 120 characters is
    // therefore refused here when it is the whole key.
    if (ok && t.type == 'C' && t.width > kMaxKey) ok = p.fail("the key is longer than 100 characters");
    if (!ok) {
        err = p.err;
        return false;
    }
    e.result = t.type;
    e.key_type = t.type == 'C' ? 0 : 1;
    e.key_len = t.type == 'C' ? t.width : 8;
    out = std::move(e);
    return true;
}

void eval_into(const Expr& e, const char* record, EvalStack& st, std::string& out) {
    // The values in use are st.values[0, top); their strings keep their
    // room from record to record.
    size_t top = 0;
    // A reused slot still holds the text of an earlier value, so each caller assigns the string
    // before anything reads it.
    auto push = [&st, &top](char type) -> std::string& {
        if (top == st.values.size()) st.values.emplace_back();
        EvalStack::Value& v = st.values[top++];
        v.type = type;
        return v.s;
    };
    for (const Op& op : e.code) {
        switch (op.code) {
        case Op::Field: {
            std::string& s = push(op.type);
            s.assign(record + op.a, static_cast<size_t>(op.b));
            if (op.type == 'C') {
                // Trailing NULs are padding, as blanks are.
                size_t n = s.size();
                while (n > 0 && s[n - 1] == '\0') s[--n] = ' ';
            }
            break;
        }
        case Op::Literal:
            push('C').assign(op.text);
            break;
        case Op::Concat:
            st.values[top - 2].s += st.values[top - 1].s;
            --top;
            break;
        case Op::Upper:
            for (char& c : st.values[top - 1].s)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            break;
        case Op::Substr: {
            std::string& s = st.values[top - 1].s;
            if (static_cast<size_t>(op.a) < s.size())
                s.erase(0, static_cast<size_t>(op.a));
            else
                s.clear();
            // The result has exactly b characters, as compile() counted: "ABCDEFGH" with a = 2 and
            // b = 3 gives "CDE".
            s.resize(static_cast<size_t>(op.b), ' ');
            break;
        }
        case Op::Str: {
            EvalStack::Value& v = st.values[top - 1];
            v.s = detail::format_str(detail::parse_decimal(v.s.data(), v.s.size()), op.a, op.b);
            // The type must change along with the text, because the last value's type decides the
            // key form below.
            v.type = 'C';
            break;
        }
        case Op::Dtos: {
            EvalStack::Value& v = st.values[top - 1];
            v.s = detail::date_text(v.s.c_str());
            v.type = 'C';
            break;
        }
        }
    }
    // Reached when the expression has no steps, as in an Expr that was never compiled: the key is
    // all blanks.
    if (top == 0) {
        out.assign(static_cast<size_t>(e.key_len), ' ');
        return;
    }
    const EvalStack::Value& v = st.values[top - 1];
    if (v.type == 'N') {
        out = detail::double_key(detail::decimal_value(detail::parse_decimal(v.s.data(), v.s.size())));
    } else if (v.type == 'D') {
        // fit() sets date_as_text to suit the open file. Without it the date becomes a day number,
        // and an empty or invalid date becomes 0.
        out = e.date_as_text ? detail::date_text(v.s.c_str())
                             : detail::double_key(static_cast<double>(julian_day(v.s.c_str())));
    } else {
        out.assign(v.s);
        out.resize(static_cast<size_t>(e.key_len), ' ');
    }
}

// Convenience for a single key. For many records, calling eval_into() with one EvalStack reuses
// the strings instead of building them each time.
std::string eval(const Expr& e, const char* record) {
    EvalStack st;
    st.values.reserve(4);
    std::string out;
    eval_into(e, record, st, out);
    return out;
}

}  // namespace ndx
