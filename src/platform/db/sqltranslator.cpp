#include "sqltranslator.h"

#include <QRegularExpression>
#include <QStringList>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "dberror.h"
#include "sqlitefunctions.h"

// One pass of a tokenizer over the statement's characters into token spans, then a recursive writer over
// the spans that rewrites the dialect's functions with their parenthesised arguments. Nothing is copied
// out of the statement except into the result text.

namespace db {

namespace {

enum class Tk : quint8 {
    Word,    // identifier or keyword
    Number,  // 12, 3.5, 1e5
    String,  // '...' (and "..." in Jet text), delimiters included
    Date,    // Jet #...#, delimiters included
    Name,    // [name] (and T-SQL "name"), delimiters included
    Punct,   // one character of ( ) , . + - * / % = < > !
};

struct Token {
    int start;
    int len;
    int match;  // partner of a parenthesis
    Tk kind;
    bool space;  // blanks before the token
};

inline bool isBlank(char16_t c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}
inline bool isDigit(char16_t c) {
    return c >= '0' && c <= '9';
}
inline bool isAsciiLetter(char16_t c) {
    return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}
// Identifier characters: ASCII letters, digits and "_", and every character outside ASCII (CJK names).
inline bool isWordStart(char16_t c) {
    return isAsciiLetter(c) || c == '_' || c >= 0x80;
}
inline bool isWordChar(char16_t c) {
    return isWordStart(c) || isDigit(c);
}

inline char16_t lower(char16_t c) {
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

// Case-insensitive comparison of a span with a lower-case ASCII keyword.
template <int N>
inline bool spanIs(const QChar* p, int len, const char (&kw)[N]) {
    if (len != N - 1) return false;
    for (int i = 0; i < len; ++i)
        if (lower(p[i].unicode()) != static_cast<char16_t>(kw[i])) return false;
    return true;
}

// Deepest nesting of parentheses a statement may have; the program's deepest statements have five levels.
constexpr int kMaxNesting = 100;

class Translator {
  public:
    Translator(const QString& sql, EngineKind target, ColumnTypeLookup lookup)
        : sql_(sql),
          lookup_(std::move(lookup)),
          src_(sql.constData()),
          n_(static_cast<int>(sql.size())),
          target_(target),
          jet_(target == EngineKind::SQLite),
          pg_(target == EngineKind::PostgreSQL) {}

    TranslatedStatement run() {
        tokenize();
        if (toks_.isEmpty()) fail(QStringLiteral("语句为空"));
        TranslatedStatement result;
        if (administration(&result)) return result;
        if (lookup_) findTables();
        out_.reserve(2 * n_ + 16);  // date functions and guards lengthen the text
        emitRange(0, static_cast<int>(toks_.size()), true);
        result.sql = std::move(out_);
        return result;
    }

  private:
    [[noreturn]] void fail(const QString& reason) const {
        throw DbError(QStringLiteral("无法转换的SQL语句：") + reason, sql_);
    }
    QString text(int from, int to) const { return QString(src_ + from, to - from); }
    QString tokenText(int first, int last) const {
        return text(toks_[first].start, toks_[last].start + toks_[last].len);
    }

    // ---- tokenizer -----------------------------------------------------------------------------------

    // Index of the closing delimiter of a quoted span starting at pos (a doubled delimiter stands for one).
    int closeQuoted(int pos, char16_t close, const char* what) const {
        for (int j = pos + 1; j < n_; ++j) {
            const char16_t c = src_[j].unicode();
            if (c == close) {
                if (j + 1 < n_ && src_[j + 1].unicode() == close && close != '#') {
                    ++j;
                    continue;
                }
                return j;
            }
            if (c == 0) fail(QStringLiteral("语句中含有空字符"));
        }
        fail(QString::fromUtf8(what) + QStringLiteral("没有结束：") + text(pos, n_));
    }

    void tokenize() {
        QVarLengthArray<int, 32> open;
        bool space = false;
        int i = 0;
        while (i < n_) {
            const char16_t c = src_[i].unicode();
            if (isBlank(c)) {
                space = true;
                ++i;
                continue;
            }
            Token t{i, 1, -1, Tk::Punct, space};
            space = false;
            if (c == '\'' || c == '"') {
                t.kind = (c == '"' && !jet_) ? Tk::Name : Tk::String;
                t.len = closeQuoted(i, c, c == '"' && !jet_ ? "引号括起的名称" : "字符串") - i + 1;
            } else if (c == '[') {
                t.kind = Tk::Name;
                t.len = closeQuoted(i, ']', "方括号") - i + 1;
                if (t.len == 2) fail(QStringLiteral("空的方括号名称"));
            } else if (c == '#' && jet_) {
                t.kind = Tk::Date;
                t.len = closeQuoted(i, '#', "日期") - i + 1;
            } else if (isDigit(c) || (c == '.' && i + 1 < n_ && isDigit(src_[i + 1].unicode()) &&
                                      (i == 0 || (!isWordChar(src_[i - 1].unicode()) &&
                                                  src_[i - 1] != QLatin1Char(']'))))) {
                t.kind = Tk::Number;
                int j = i;
                while (j < n_ && isDigit(src_[j].unicode())) ++j;
                if (j < n_ && src_[j] == QLatin1Char('.')) {
                    ++j;
                    while (j < n_ && isDigit(src_[j].unicode())) ++j;
                }
                if (j + 1 < n_ && (src_[j] == QLatin1Char('e') || src_[j] == QLatin1Char('E'))) {
                    int k = j + 1;
                    if (k < n_ && (src_[k] == QLatin1Char('+') || src_[k] == QLatin1Char('-'))) ++k;
                    if (k < n_ && isDigit(src_[k].unicode())) {
                        while (k < n_ && isDigit(src_[k].unicode())) ++k;
                        j = k;
                    }
                }
                t.len = j - i;
            } else if (isWordStart(c)) {
                t.kind = Tk::Word;
                int j = i + 1;
                while (j < n_ && isWordChar(src_[j].unicode())) ++j;
                t.len = j - i;
            } else {
                const char16_t next = i + 1 < n_ ? src_[i + 1].unicode() : 0;
                switch (c) {
                    case '-':
                        if (next == '-') fail(QStringLiteral("语句中不能有注释（--）：") + text(i, n_));
                        break;
                    case '/':
                        if (next == '*') fail(QStringLiteral("语句中不能有注释（/*）：") + text(i, n_));
                        break;
                    case '(':
                        open.append(static_cast<int>(toks_.size()));
                        // The writer descends once per level: a statement nested beyond any the program
                        // writes is refused before it can exhaust the stack.
                        if (open.size() > kMaxNesting) fail(QStringLiteral("括号嵌套层次太多"));
                        break;
                    case ')':
                        if (open.isEmpty()) fail(QStringLiteral("括号不匹配"));
                        t.match = open.back();
                        toks_[open.back()].match = static_cast<int>(toks_.size());
                        open.removeLast();
                        break;
                    case ';':
                        for (int j = i + 1; j < n_; ++j)
                            if (!isBlank(src_[j].unicode()))
                                fail(QStringLiteral("一次只能执行一条语句：") + text(i + 1, n_).trimmed());
                        i = n_;
                        continue;
                    case ',':
                    case '.':
                    case '+':
                    case '*':
                    case '%':
                    case '=':
                    case '<':
                    case '>':
                    case '!':
                        break;
                    case 0:
                        fail(QStringLiteral("语句中含有空字符"));
                    default:
                        fail(QStringLiteral("无法识别的字符“") + QChar(c) + QStringLiteral("”：") +
                             text(i, n_));
                }
            }
            toks_.append(t);
            i += t.len;
        }
        if (!open.isEmpty()) fail(QStringLiteral("括号不匹配"));
    }

    // ---- helpers over tokens -------------------------------------------------------------------------

    const QChar* at(const Token& t) const { return src_ + t.start; }
    template <int N>
    bool is(int index, const char (&kw)[N]) const {
        const Token& t = toks_[index];
        return t.kind == Tk::Word && spanIs(at(t), t.len, kw);
    }
    bool isPunct(int index, char16_t c) const {
        return toks_[index].kind == Tk::Punct && src_[toks_[index].start].unicode() == c;
    }
    // A name as the administration statements take it: a word, or the content of [..] / "..".
    bool nameAt(int index, QString* name) const {
        const Token& t = toks_[index];
        if (t.kind == Tk::Word) {
            *name = QString(at(t), t.len);
            return true;
        }
        if (t.kind == Tk::Name) {
            *name = unquote(t);
            return true;
        }
        return false;
    }
    // The content of a quoted token with its doubled delimiters made single.
    QString unquote(const Token& t) const {
        const char16_t close = src_[t.start] == QLatin1Char('[') ? u']' : src_[t.start].unicode();
        QString value;
        value.reserve(t.len - 2);
        for (int j = t.start + 1; j < t.start + t.len - 1; ++j) {
            value += src_[j];
            if (src_[j].unicode() == close) ++j;
        }
        return value;
    }

    struct Range {
        int begin;
        int end;
    };
    using Args = QVarLengthArray<Range, 4>;
    // Arguments of the call whose "(" is at open, split at the commas outside nested parentheses.
    Args arguments(int open) const {
        Args args;
        const int close = toks_[open].match;
        int begin = open + 1;
        for (int j = open + 1; j < close; ++j) {
            if (isPunct(j, '(')) {
                j = toks_[j].match;
            } else if (isPunct(j, ',')) {
                args.append({begin, j});
                begin = j + 1;
            }
        }
        if (begin < close || !args.isEmpty()) args.append({begin, close});
        for (const Range& r : args)
            if (r.begin == r.end) args.clear();
        return args;
    }

    // The tables the statement names (after from, join, into, update), and the columns of an insert's
    // values, for the literals' types.
    void findTables() {
        const int count = static_cast<int>(toks_.size());
        auto tableAt = [&](int k) -> QString {
            while (k < count && isPunct(k, '(')) ++k;
            if (k >= count || !(toks_[k].kind == Tk::Word || toks_[k].kind == Tk::Name)) return QString();
            if (toks_[k].kind == Tk::Word && isKeyword(k, count)) return QString();
            return columnName(k);
        };
        for (int i = 0; i < count; ++i) {
            if (!(is(i, "from") || is(i, "join") || is(i, "into") || is(i, "update"))) continue;
            // "from a, b T, c": each table of the list, with or without its alias.
            for (int k = i + 1; k < count;) {
                while (k < count && isPunct(k, '(')) ++k;
                const QString name = tableAt(k);
                if (name.isEmpty()) break;
                if (!tables_.contains(name)) tables_ << name;
                ++k;
                if (k < count && isColumnToken(k)) ++k;  // the alias
                if (!is(i, "from") || k >= count || !isPunct(k, ',')) break;
                ++k;
            }
        }
        // insert into t (c1, c2) values (v1, v2)
        if (count < 8 || !is(0, "insert") || !is(1, "into") || !isPunct(3, '(')) return;
        insertTable_ = columnName(2);
        const Args names = arguments(3);
        const int values = toks_[3].match + 1;
        if (values + 1 >= count || !is(values, "values") || !isPunct(values + 1, '(')) return;
        const Args items = arguments(values + 1);
        if (items.size() != names.size()) return;
        for (qsizetype k = 0; k < items.size(); ++k) {
            const Range n = names[k], v = items[k];
            if (n.end - n.begin != 1 || !isColumnToken(n.begin)) continue;
            const bool single = v.end - v.begin == 1;
            const bool signedNumber = v.end - v.begin == 2 &&
                                      (isPunct(v.begin, '-') || isPunct(v.begin, '+')) &&
                                      toks_[v.begin + 1].kind == Tk::Number;
            if (single || signedNumber) insertValues_.append({v.begin, columnName(n.begin)});
        }
    }

    // ---- administration statements -------------------------------------------------------------------

    bool administration(TranslatedStatement* result) const {
        const int count = static_cast<int>(toks_.size());
        using Kind = TranslatedStatement::Kind;
        if (is(0, "use")) {
            if (count != 2 || !nameAt(1, &result->database)) fail(QStringLiteral("use 语句的格式不正确"));
            result->kind = Kind::UseDatabase;
            return true;
        }
        const bool drop = is(0, "drop");
        const bool backup = is(0, "backup");
        const bool restore = is(0, "restore");
        if (!drop && !backup && !restore) return false;
        if (drop && (count < 2 || !is(1, "database"))) return false;  // drop table and the like: plain SQL
        if (count < 3 || !is(1, "database") || !nameAt(2, &result->database))
            fail(QStringLiteral("数据库管理语句的格式不正确"));
        if (drop) {
            if (count != 3) fail(QStringLiteral("drop database 语句的格式不正确"));
            if (jet_) fail(QStringLiteral("单机版数据库不能删除数据库"));
            result->kind = Kind::DropDatabase;
            return true;
        }
        if (count != 7 || !(backup ? is(3, "to") : is(3, "from")) || !is(4, "disk") || !isPunct(5, '=') ||
            toks_[6].kind != Tk::String)
            fail(backup ? QStringLiteral("backup database 语句的格式不正确")
                        : QStringLiteral("restore database 语句的格式不正确"));
        result->file = unquote(toks_[6]);
        if (result->file.trimmed().isEmpty()) fail(QStringLiteral("没有指定备份文件"));
        result->kind = backup ? Kind::BackupDatabase : Kind::RestoreDatabase;
        return true;
    }

    // ---- writer --------------------------------------------------------------------------------------

    // Puts a blank where the source had one, and where two names would otherwise run together
    // ("[颜色]like" -> "颜色 like", "like'%x%'" -> "like '%x%'").
    void separate(bool space, bool joinsWords) {
        if (out_.isEmpty()) return;
        if (space || (joinsWords && isWordChar(out_.back().unicode()))) out_ += QLatin1Char(' ');
    }
    void append(const Token& t) { out_.append(at(t), t.len); }
    void appendLatin1(const char* s) { out_ += QLatin1String(s); }

    // On SQLite the arithmetic operators become calls: "a * b", "a / b" and "a % b" become kt_mul(a, b),
    // kt_div(a, b) and kt_mod(a, b), binary "a + b" and "a - b" kt_add(a, b, f) and kt_sub(a, b, f) (see
    // sqlitefunctions.h): they compute as the engine does, but refuse what the server refuses (a zero
    // divisor, an overflow, a result that is not a finite number) where the engine would give null or
    // infinity, and "+" joins texts as the program's dialect does. The left operand of "*", "/" and "%" is
    // the multiplicative term that ends at the operator: the writer keeps where in the output the current
    // term began (after a keyword, a comparison, a comma, "and", a binary + or -), and inserts the call
    // there. The left operand of "+" and "-" is the additive chain that ends there, kept the same way (a
    // binary + or
    // - does not end it). Each range (a parenthesis, a function's arguments) has its own terms.
    struct Term {
        qsizetype start = 0;        // output position where the current term began
        bool open = true;           // the next operand begins a new term
        bool afterOperand = false;  // the last token ended an operand (a + or - after it is binary)
        qsizetype sumStart = 0;     // output position where the current additive chain began
        bool sumOpen = true;        // the next operand begins a new chain
        int literalEnd = -1;        // the chain so far is one text literal ending at this token
        QString literal;            // its text
        int termFirst = -1;         // first token of the current term
        int sumFirst = -1;          // first token of the current chain
        int sumClass = -1;          // the chain's Operand class after a "+" or "-" (-1: not yet computed)
    };

    // Called before an operand is written: separates it and, at the beginning of a term, marks the term.
    void beginOperand(bool* space, bool joinsWords, int token = -1) {
        if (!term_.open) return;
        separate(*space, joinsWords);
        *space = false;
        term_.start = out_.size();
        term_.open = false;
        term_.termFirst = current_;
        if (!term_.sumOpen) return;
        term_.sumStart = term_.start;
        term_.sumOpen = false;
        term_.sumFirst = current_;
        term_.sumClass = -1;
        term_.literalEnd = -1;
        if (token >= 0 && toks_[token].kind == Tk::String) {
            term_.literalEnd = token;
            term_.literal = unquote(toks_[token]);
        }
    }

    // A comparison, a comma or a keyword: the next operand begins a new term and a new chain.
    void endChain() {
        term_.open = true;
        term_.sumOpen = true;
    }

    void emitRange(int begin, int end, bool dropSpace) {
        const Term outer = term_;
        const qsizetype outerCases = cases_.size();
        term_ = Term{out_.size(), true, false, out_.size(), true, -1, QString(), -1, -1, -1};
        int limit = -1;  // token of the "Top n" count of this select
        Ordering order;
        int i = begin;
        while (i < end) {
            const Token& t = toks_[i];
            current_ = i;
            bool space = t.space && !(dropSpace && i == begin);
            bool operand = true;
            switch (t.kind) {
                case Tk::Word: {
                    if (pg_) {
                        // The list ends where the rows' window begins ("offset 0 rows fetch next 7 rows").
                        if (order.active && (is(i, "offset") || is(i, "fetch") || is(i, "limit"))) {
                            endOrderItem(&order);
                            order.active = false;
                        }
                        noteOrdering(i, &order);
                    }
                    const bool keyword = isKeyword(i, end);
                    if (!keyword) {
                        beginOperand(&space, true);
                        i = emitWord(i, end, space, &limit);
                        term_.afterOperand = true;
                        continue;
                    }
                    if (is(i, "case")) {
                        beginOperand(&space, true);
                        cases_.append({term_.start, term_.sumStart});
                    }
                    i = emitWord(i, end, space, &limit);
                    if (is(i - 1, "end") && cases_.size() > outerCases) {
                        term_.start = cases_.back().first;
                        term_.sumStart = cases_.back().second;
                        cases_.removeLast();
                        term_.open = false;
                        term_.sumOpen = false;
                        term_.literalEnd = -1;
                        term_.afterOperand = true;
                    } else {
                        endChain();
                        term_.afterOperand = false;
                    }
                    continue;
                }
                case Tk::Number:
                    beginOperand(&space, true, i);
                    emitNumber(i, space);
                    break;
                case Tk::String:
                    beginOperand(&space, true, i);
                    emitTypedString(i, space);
                    break;
                case Tk::Date:
                    beginOperand(&space, true);
                    emitDate(t, space);
                    break;
                case Tk::Name:
                    beginOperand(&space, true);
                    emitName(t, space);
                    break;
                case Tk::Punct: {
                    const char16_t c = src_[t.start].unicode();
                    const bool multiplies = c == '/' || c == '%' || (c == '*' && term_.afterOperand);
                    if (pg_ && multiplies)
                        checkOperands(i, operandClass(term_.termFirst, i - 1),
                                      operandClass(i + 1, operandEnd(i + 1, end) - 1));
                    if (jet_ && multiplies) {
                        i = emitMultiplication(i, end);
                        term_.afterOperand = true;
                        continue;
                    }
                    const bool sign = c == '+' || c == '-';
                    if (sign && term_.afterOperand && (jet_ || joinsLiterals(i, end))) {
                        i = emitAddition(i, end);
                        term_.afterOperand = true;
                        continue;
                    }
                    if (c == ',') endOrderItem(&order);
                    if (c == '(' || (sign && !term_.afterOperand)) beginOperand(&space, false);
                    separate(space, false);
                    out_ += src_[t.start];
                    if (c == '(') {
                        emitRange(i + 1, t.match, false);
                        separate(toks_[t.match].space, false);
                        out_ += QLatin1Char(')');
                        i = t.match;
                    } else if (sign && term_.afterOperand) {
                        const int left =
                            term_.sumClass >= 0 ? term_.sumClass : operandClass(term_.sumFirst, i - 1);
                        term_.sumClass = checkOperands(i, left, operandClass(i + 1, termEnd(i + 1, end) - 1));
                        term_.open = true;  // a binary + or - ends the term (on the server)
                    } else if (c != '*' && c != '.' && !(sign && !term_.afterOperand)) {
                        endChain();  // a comparison or a comma
                    }
                    operand = c == '(';
                    break;
                }
            }
            term_.afterOperand = operand;
            ++i;
        }
        endOrderItem(&order);
        if (limit >= 0) {
            appendLatin1(" LIMIT ");
            append(toks_[limit]);
        }
        cases_.resize(outerCases);
        term_ = outer;
    }

    // The program's engines sort nulls below every value; PostgreSQL sorts them above. Each item of an
    // ORDER BY gets NULLS FIRST (ascending) or NULLS LAST (descending) on PostgreSQL, unless it says itself.
    // An item that is an auto-numbered key alone (of a statement without joins) gets nothing: the key is
    // never null, and the server's key index (which holds nulls last) then serves the order.
    struct Ordering {
        bool active = false;      // inside the ORDER BY list of this range
        bool descending = false;  // the current item
        bool stated = false;      // the current item names its nulls
        qsizetype itemStart = 0;  // where the current item begins in the output
    };

    void noteOrdering(int i, Ordering* order) const {
        if (is(i, "by") && i > 0 && is(i - 1, "order")) {
            *order = Ordering{true, false, false, out_.size() + 1 + toks_[i].len};  // after " by"
        } else if (order->active) {
            if (is(i, "desc")) order->descending = true;
            if (is(i, "asc")) order->descending = false;
            if (is(i, "nulls")) order->stated = true;
        }
    }

    void endOrderItem(Ordering* order) {
        if (!order->active) return;
        if (!order->stated && !isAutoKey(out_.mid(order->itemStart)))
            appendLatin1(order->descending ? " NULLS LAST" : " NULLS FIRST");
        order->descending = order->stated = false;
        order->itemStart = out_.size() + 1;  // after the comma that ends it
    }

    // An ORDER BY item (as written out) that is one auto-numbered column of the statement's tables.
    bool isAutoKey(QString item) const {
        // An outer join gives nulls for the keys of its rows without a partner.
        if (!lookup_ || sql_.contains(QLatin1String(" join "), Qt::CaseInsensitive)) return false;
        item = item.trimmed();
        for (const char* direction : {" asc", " desc"})
            if (item.endsWith(QLatin1String(direction), Qt::CaseInsensitive))
                item.chop(static_cast<qsizetype>(std::strlen(direction)));
        QStringList parts = item.trimmed().split(QLatin1Char('.'));
        if (parts.size() > 2) return false;
        for (QString& part : parts) {
            if (part.startsWith(QLatin1Char('"')) && part.endsWith(QLatin1Char('"')) && part.size() > 2)
                part = part.mid(1, part.size() - 2);
            if (part.isEmpty() || part.contains(QLatin1Char('"')) || part.contains(QLatin1Char(' ')) ||
                part.contains(QLatin1Char('(')))
                return false;
        }
        const auto autoIn = [&](const QString& table) {
            const auto type = lookup_(table, parts.back());
            return type && *type == FieldType::AutoInc;
        };
        if (parts.size() == 2) return autoIn(parts.front());
        int found = 0;
        for (const QString& t : tables_) {
            if (lookup_(t, parts.back())) {
                if (!autoIn(t)) return false;
                ++found;
            }
        }
        return found == 1;
    }

    // Words that are not operands: after one of them a new term begins. ("and (", "in (" are keywords;
    // "left(", "right(" are the functions.)
    bool isKeyword(int i, int end) const {
        const Token& t = toks_[i];
        const QChar* w = at(t);
        if (t.len < 2 || t.len > 9 || w->unicode() >= 0x80) return false;  // names of the schema are CJK
        if (i + 1 < end && isPunct(i + 1, '(') && (is(i, "left") || is(i, "right"))) return false;
        const int n = t.len;
        switch (n) {
            case 2:
                return spanIs(w, n, "as") || spanIs(w, n, "or") || spanIs(w, n, "on") || spanIs(w, n, "by") ||
                       spanIs(w, n, "in") || spanIs(w, n, "is");
            case 3:
                return spanIs(w, n, "and") || spanIs(w, n, "not") || spanIs(w, n, "all") ||
                       spanIs(w, n, "top") || spanIs(w, n, "asc") || spanIs(w, n, "end") ||
                       spanIs(w, n, "set");
            case 4:
                return spanIs(w, n, "from") || spanIs(w, n, "join") || spanIs(w, n, "left") ||
                       spanIs(w, n, "full") || spanIs(w, n, "desc") || spanIs(w, n, "like") ||
                       spanIs(w, n, "glob") || spanIs(w, n, "case") || spanIs(w, n, "when") ||
                       spanIs(w, n, "then") || spanIs(w, n, "else") || spanIs(w, n, "into") ||
                       spanIs(w, n, "with");
            case 5:
                return spanIs(w, n, "where") || spanIs(w, n, "right") || spanIs(w, n, "inner") ||
                       spanIs(w, n, "outer") || spanIs(w, n, "cross") || spanIs(w, n, "group") ||
                       spanIs(w, n, "order") || spanIs(w, n, "union") || spanIs(w, n, "limit") ||
                       spanIs(w, n, "using");
            case 6:
                return spanIs(w, n, "select") || spanIs(w, n, "having") || spanIs(w, n, "except") ||
                       spanIs(w, n, "exists") || spanIs(w, n, "values") || spanIs(w, n, "update") ||
                       spanIs(w, n, "delete") || spanIs(w, n, "insert") || spanIs(w, n, "offset") ||
                       spanIs(w, n, "escape");
            case 7:
                return spanIs(w, n, "between") || spanIs(w, n, "percent") || spanIs(w, n, "collate") ||
                       spanIs(w, n, "natural") || spanIs(w, n, "default");
            case 8:
                return spanIs(w, n, "distinct");
            case 9:
                return spanIs(w, n, "intersect") || spanIs(w, n, "returning");
            default:
                return false;
        }
    }

    // ---- literals -------------------------------------------------------------------------------------

    // A number literal is refused when the embedded engine cannot hold it exactly: an integer beyond 64
    // bits, a decimal of more than 15 significant digits (a double holds every decimal of 15), a value
    // beyond the double's range. On the server a number in exponent form is a double, as on the embedded
    // engine (so that 1e308*10 overflows on both).
    void emitNumber(int i, bool space) {
        const Token& t = toks_[i];
        const QStringView text(at(t), t.len);
        bool decimal = false;
        int significant = 0, pendingZeros = 0;
        bool leading = true;
        qsizetype k = 0;
        for (; k < text.size(); ++k) {
            const char16_t c = text[k].unicode();
            if (c == '.') {
                decimal = true;
                continue;
            }
            if (!isDigit(c)) break;
            if (c == '0') {
                if (!leading) ++pendingZeros;
                continue;
            }
            leading = false;
            significant += pendingZeros + 1;
            pendingZeros = 0;
        }
        const bool exponent = k < text.size();
        const QByteArray latin = text.toLatin1();
        if (!decimal && !exponent) {
            bool ok = false;
            latin.toLongLong(&ok);
            if (!ok) fail(QStringLiteral("整数超出范围：") + text.toString());
        } else {
            if (significant > 15) fail(QStringLiteral("数值的有效数字超过15位：") + text.toString());
            const double d = std::strtod(latin.constData(), nullptr);
            if (!std::isfinite(d) || (significant > 0 && std::fabs(d) < 2.2250738585072014e-308))
                fail(QStringLiteral("数值超出范围：") + text.toString());
        }
        if (lookup_) checkNumberInto(i);
        separate(space, true);
        if (pg_ && exponent) {
            appendLatin1("CAST(");
            append(t);
            appendLatin1(" AS double precision)");
            return;
        }
        append(t);
    }

    // The type class of a literal's column, where the statement compares the literal with a column or
    // writes it into one plainly: "col op lit", "lit op col", "col between lit and lit", "col in (lit, ...)",
    // "set col=lit", "insert into t (cols) values (lits)".
    enum class Want { None, Temporal, Integer, Decimal, Text };

    static Want want(FieldType type) {
        switch (type) {
            case FieldType::Date:
            case FieldType::DateTime:
                return Want::Temporal;
            case FieldType::Integer:
            case FieldType::AutoInc:
            case FieldType::Boolean:
                return Want::Integer;
            case FieldType::Money:
            case FieldType::Float:
                return Want::Decimal;
            case FieldType::Text:
            case FieldType::Memo:
                break;
        }
        return Want::Text;
    }

    bool isComparison(int index) const {
        if (index < 0 || index >= static_cast<int>(toks_.size())) return false;
        return isPunct(index, '=') || isPunct(index, '<') || isPunct(index, '>') || isPunct(index, '!');
    }
    bool isArithmetic(int index) const {
        if (index < 0 || index >= static_cast<int>(toks_.size())) return false;
        return isPunct(index, '+') || isPunct(index, '-') || isPunct(index, '*') || isPunct(index, '/') ||
               isPunct(index, '%') || isPunct(index, '.');
    }
    bool isColumnToken(int index) const {
        if (index < 0 || index >= static_cast<int>(toks_.size())) return false;
        const Token& t = toks_[index];
        if (t.kind == Tk::Name) return true;
        if (t.kind != Tk::Word || isKeyword(index, static_cast<int>(toks_.size()))) return false;
        return !is(index, "null") && !is(index, "true") && !is(index, "false");
    }
    // The name of a column reference ending at index and standing alone (no arithmetic before it).
    bool columnEndingAt(int index, QString* name) const {
        if (!isColumnToken(index)) return false;
        int first = index;
        while (first >= 2 && isPunct(first - 1, '.') && isColumnToken(first - 2)) first -= 2;
        if (isArithmetic(first - 1)) return false;
        *name = columnName(index);
        return true;
    }
    // The same for a reference beginning at index; *last is its last token.
    bool columnStartingAt(int index, QString* name) const {
        if (!isColumnToken(index) || isArithmetic(index - 1)) return false;
        const int count = static_cast<int>(toks_.size());
        int last = index;
        while (last + 2 < count && isPunct(last + 1, '.') && isColumnToken(last + 2)) last += 2;
        if (last + 1 < count && (isArithmetic(last + 1) || isPunct(last + 1, '('))) return false;
        *name = columnName(last);
        return true;
    }
    QString columnName(int index) const {
        const Token& t = toks_[index];
        return t.kind == Tk::Name ? unquote(t) : QString(at(t), t.len);
    }

    // The column the literal (or signed number) spanning [first, last] meets, if the statement says.
    bool literalColumn(int first, int last, QString* table, QString* column) const {
        for (const auto& v : insertValues_)
            if (v.first == first) {
                *table = insertTable_;
                *column = v.second;
                return true;
            }
        // col op lit
        int k = first - 1;
        if (isComparison(k)) {
            while (isComparison(k - 1)) --k;
            if (columnEndingAt(k - 1, column)) return true;
        }
        // lit op col
        k = last + 1;
        if (isComparison(k) && !isArithmetic(first - 1)) {
            while (isComparison(k + 1)) ++k;
            if (columnStartingAt(k + 1, column)) return true;
        }
        // col between lit and lit
        if (first >= 2 && is(first - 1, "between")) return columnEndingAt(first - 2, column);
        if (first >= 4 && is(first - 1, "and") && toks_[first - 2].kind == toks_[first].kind &&
            is(first - 3, "between"))
            return columnEndingAt(first - 4, column);
        // col in (lit, lit, ...)
        k = first - 1;
        while (k >= 1 && isPunct(k, ',') &&
               (toks_[k - 1].kind == Tk::String || toks_[k - 1].kind == Tk::Number ||
                toks_[k - 1].kind == Tk::Date))
            k -= 2;
        if (k >= 2 && isPunct(k, '(') && is(k - 1, "in")) return columnEndingAt(k - 2, column);
        return false;
    }

    // The type class of the literal's column (None when the statement does not say, or the tables it names
    // disagree on the name).
    Want literalWant(int first, int last) const {
        QString table, column;
        if (!literalColumn(first, last, &table, &column)) return Want::None;
        if (!table.isEmpty()) {
            const auto type = lookup_(table, column);
            return type ? want(*type) : Want::None;
        }
        Want found = Want::None;
        for (const QString& t : tables_) {
            const auto type = lookup_(t, column);
            if (!type) continue;
            const Want w = want(*type);
            if (found != Want::None && found != w) return Want::None;
            found = w;
        }
        return found;
    }

    // A number written into or compared with a date column is refused on both kinds (the server has no
    // such conversion; the embedded kind would take the digits for a date).
    void checkNumberInto(int i) {
        int first = i;
        if (i >= 1 && (isPunct(i - 1, '-') || isPunct(i - 1, '+')) &&
            !(i >= 2 && (toks_[i - 2].kind == Tk::Number || isColumnToken(i - 2) || isPunct(i - 2, ')'))))
            first = i - 1;
        if (literalWant(first, i) == Want::Temporal)
            fail(QStringLiteral("日期不能写成数值：") + tokenText(first, i));
    }

    // A text literal meeting a column of numbers or dates must be a value of that column's kind, written
    // plainly, and means the same on both kinds: a date is validated and written in the stored form (so that
    // "where 日期='2008-02-29'" finds the day on the embedded kind as on the server), a number must be a
    // plain decimal (no exponent, no NaN or Infinity), an integer whole.
    void emitTypedString(int i, bool space) {
        const Token& t = toks_[i];
        const Want w = lookup_ ? literalWant(i, i) : Want::None;
        if (w == Want::None || w == Want::Text) {
            emitString(t, space);
            return;
        }
        const QString value = unquote(t);
        if (w == Want::Temporal) {
            separate(space, true);
            out_ += QLatin1Char('\'');
            if (!datetext::appendStored(value, out_))
                fail(QStringLiteral("无效的日期：") + QString(at(t), t.len));
            out_ += QLatin1Char('\'');
            return;
        }
        const QString number = value.trimmed();
        int digits = 0, significant = 0, pendingZeros = 0;
        bool point = false, leading = true, ok = !number.isEmpty();
        for (qsizetype k = 0; ok && k < number.size(); ++k) {
            const char16_t c = number[k].unicode();
            if ((c == '+' || c == '-') && k == 0) continue;
            if (c == '.' && !point && w == Want::Decimal) {
                point = true;
                continue;
            }
            if (!isDigit(c)) {
                ok = false;
                break;
            }
            ++digits;
            if (c == '0') {
                if (!leading) ++pendingZeros;
                continue;
            }
            leading = false;
            significant += pendingZeros + 1;
            pendingZeros = 0;
        }
        if (!ok || digits == 0)
            fail((w == Want::Integer ? QStringLiteral("无效的整数：") : QStringLiteral("无效的数值：")) +
                 QString(at(t), t.len));
        if (w == Want::Decimal && significant > 15)
            fail(QStringLiteral("数值的有效数字超过15位：") + QString(at(t), t.len));
        separate(space, true);
        appendQuoted(number);
    }

    void emitString(const Token& t, bool space) {
        separate(space, true);
        if (src_[t.start] == QLatin1Char('\'')) {
            append(t);
            return;
        }
        // Jet "text": apostrophes doubled, doubled quotes made single.
        out_ += QLatin1Char('\'');
        const int last = t.start + t.len - 1;
        int from = t.start + 1;
        for (int j = from; j < last; ++j) {
            const char16_t c = src_[j].unicode();
            if (c == '\'') {
                out_.append(src_ + from, j + 1 - from);
                out_ += QLatin1Char('\'');
                from = j + 1;
            } else if (c == '"') {
                out_.append(src_ + from, j + 1 - from);
                from = j + 2;
                ++j;
            }
        }
        out_.append(src_ + from, last - from);
        out_ += QLatin1Char('\'');
    }

    void emitDate(const Token& t, bool space) {
        separate(space, true);
        out_ += QLatin1Char('\'');
        if (!datetext::appendStored(QStringView(at(t) + 1, t.len - 2), out_))
            fail(QStringLiteral("无效的日期：") + QString(at(t), t.len));
        out_ += QLatin1Char('\'');
    }

    void emitName(const Token& t, bool space) {
        separate(space, true);
        const QChar* p = at(t) + 1;
        const int len = t.len - 2;
        bool plain = !isDigit(p[0].unicode());
        bool ascii = true;
        for (int j = 0; plain && j < len; ++j) {
            plain = isWordChar(p[j].unicode());
            ascii = ascii && p[j].unicode() < 0x80;
        }
        if (plain && !ascii) {
            out_.append(p, len);
            return;
        }
        // Not a plain name (blanks, signs), or a name in ASCII letters, which may be a keyword of the engine
        // ([order], [group]): a quoted identifier. The server folds plain names to small letters, so a quoted
        // ASCII name is written so too, and names the same column as the plain one.
        QString name = unquote(t);
        if (plain && pg_) name = name.toLower();
        out_ += QLatin1Char('"');
        for (QChar c : name) {
            if (c == QLatin1Char('"')) out_ += QLatin1Char('"');
            out_ += c;
        }
        out_ += QLatin1Char('"');
    }

    // Writes the word at i (and whatever it rewrites) and returns the index of the next token to write.
    int emitWord(int i, int end, bool space, int* limit) {
        const Token& t = toks_[i];
        const QChar* w = at(t);
        const bool qualified = i > 0 && isPunct(i - 1, '.');
        const bool call = !qualified && i + 1 < end && isPunct(i + 1, '(');
        if (call) {
            if (spanIs(w, t.len, "isnull")) return emitIsNull(i, space);
            if (spanIs(w, t.len, "iif") && pg_) return emitIif(i, space);
            if (spanIs(w, t.len, "cdate")) return emitCDate(i, space);
            if (spanIs(w, t.len, "convert")) return emitConvert(i, space);
            if (spanIs(w, t.len, "format"))
                fail(QStringLiteral("不支持的函数形式：") + tokenText(i, toks_[i + 1].match));
        } else if (!qualified) {
            switch (t.len) {
                case 1:
                    // T-SQL N'text': the prefix only marks national characters.
                    if (pg_ && (w->unicode() | 0x20) == 'n' && i + 1 < end &&
                        toks_[i + 1].kind == Tk::String && !toks_[i + 1].space) {
                        emitString(toks_[i + 1], space);
                        return i + 2;
                    }
                    break;
                case 4:
                    if (spanIs(w, t.len, "true")) {
                        separate(space, true);
                        out_ += QLatin1Char('1');
                        return i + 1;
                    }
                    if (spanIs(w, t.len, "like") && pg_) return emitLike(i, end, space);
                    break;
                case 5:
                    if (spanIs(w, t.len, "false")) {
                        separate(space, true);
                        out_ += QLatin1Char('0');
                        return i + 1;
                    }
                    break;
                case 6:
                    if (spanIs(w, t.len, "select")) return emitSelect(i, end, space, limit);
                    break;
                default:
                    break;
            }
        }
        separate(space, true);
        append(t);
        return i + 1;
    }

    // The end of the operand that begins at j: signs, then a value, a name, a call, a parenthesis or a CASE.
    int operandEnd(int j, int end) const {
        while (j < end && (isPunct(j, '-') || isPunct(j, '+'))) ++j;
        if (j >= end) return j;
        const Token& t = toks_[j];
        if (isPunct(j, '(')) return t.match + 1;
        if (t.kind == Tk::Word && is(j, "case")) {
            int depth = 0;
            for (; j < end; ++j) {
                if (is(j, "case")) ++depth;
                if (is(j, "end") && --depth == 0) break;
            }
            return std::min(j + 1, end);
        }
        if (t.kind == Tk::Punct) return j;
        ++j;
        if (t.kind == Tk::Word || t.kind == Tk::Name) {
            while (j + 1 < end && isPunct(j, '.') &&
                   (toks_[j + 1].kind == Tk::Word || toks_[j + 1].kind == Tk::Name))
                j += 2;
            if (j < end && isPunct(j, '(')) j = toks_[j].match + 1;
        }
        return j;
    }

    // What the statement says an operand is, where it says so plainly: a text literal, a number literal, or a
    // column of the schema.
    enum Operand { Unknown, TextLiteral, NumberLiteral, TextColumn, NumberColumn, DateColumn };

    int operandClass(int first, int last) const {
        if (first < 0 || first > last) return Unknown;
        if (first == last && toks_[first].kind == Tk::String) return TextLiteral;
        if (toks_[last].kind == Tk::Number &&
            (first == last || (first + 1 == last && (isPunct(first, '-') || isPunct(first, '+')))))
            return NumberLiteral;
        if (!lookup_ || !isColumnToken(last)) return Unknown;
        int k = last;
        while (k >= 2 && isPunct(k - 1, '.') && isColumnToken(k - 2)) k -= 2;
        if (k != first) return Unknown;
        const QString column = columnName(last);
        Want found = Want::None;
        for (const QString& t : tables_) {
            const auto type = lookup_(t, column);
            if (!type) continue;
            const Want w = want(*type);
            if (found != Want::None && found != w) return Unknown;
            found = w;
        }
        switch (found) {
            case Want::Text:
                return TextColumn;
            case Want::Integer:
            case Want::Decimal:
                return NumberColumn;
            case Want::Temporal:
                return DateColumn;
            case Want::None:
                break;
        }
        return Unknown;
    }

    // Arithmetic the server refuses for the operands' types, whatever the rows (a text column and a number,
    // a date column and a number, texts taken from each other): refused on both kinds before it runs, so
    // that the embedded kind does not answer where no row holds a value.
    int checkOperands(int op, int left, int right) const {
        const bool plus = isPunct(op, '+');
        const bool textual = left == TextColumn || right == TextColumn;
        const bool numeric =
            left == NumberLiteral || left == NumberColumn || right == NumberLiteral || right == NumberColumn;
        const bool dated = left == DateColumn || right == DateColumn;
        if ((textual && numeric) || (dated && numeric) ||
            (!plus && textual && (left == TextColumn || left == TextLiteral) &&
             (right == TextColumn || right == TextLiteral)))
            fail(QStringLiteral("不能对这两种值做这种运算：") +
                 tokenText(std::max(0, op - 1), std::min<int>(op + 1, toks_.size() - 1)));
        if (!plus) return Unknown;
        if ((left == TextColumn || left == TextLiteral) && (right == TextColumn || right == TextLiteral))
            return TextColumn;
        if ((left == NumberColumn || left == NumberLiteral) &&
            (right == NumberColumn || right == NumberLiteral))
            return NumberColumn;
        return Unknown;
    }

    // "*", "/" or "%" at op: the current term becomes the first argument of kt_mul, kt_div or kt_mod, and the
    // operand that follows the second. Returns the index after it.
    int emitMultiplication(int op, int end) {
        const char16_t c = src_[toks_[op].start].unicode();
        checkOperands(op, operandClass(term_.termFirst, op - 1),
                      operandClass(op + 1, operandEnd(op + 1, end) - 1));
        out_.insert(term_.start, c == '%'   ? QLatin1String("kt_mod(")
                                 : c == '/' ? QLatin1String("kt_div(")
                                            : QLatin1String("kt_mul("));
        term_.open = false;
        term_.literalEnd = -1;
        out_ += QLatin1Char(',');
        const int j = operandEnd(op + 1, end);
        emitRange(op + 1, j, true);
        out_ += QLatin1Char(')');
        refuseFailingConstant(term_.start);
        return j;
    }

    // The end of the term that begins at j (operands joined by "*", "/", "%").
    int termEnd(int j, int end) const {
        j = operandEnd(j, end);
        while (j < end && (isPunct(j, '*') || isPunct(j, '/') || isPunct(j, '%'))) j = operandEnd(j + 1, end);
        return j;
    }
    // "+" at op joins two text literals.
    bool joinsLiterals(int op, int end) const {
        return isPunct(op, '+') && term_.literalEnd == op - 1 && op + 1 < end &&
               toks_[op + 1].kind == Tk::String && termEnd(op + 1, end) == op + 2;
    }

    // Binary "+" or "-" at op: the additive chain so far becomes the first argument of kt_add or kt_sub,
    // and the multiplicative term that follows the second; the third tells which of the two is a text
    // literal (1: the first, 2: the second), which the server takes as a number where the other operand is
    // one. Two text literals joined by "+" are one literal. Returns the index after the second operand.
    int emitAddition(int op, int end) {
        const bool add = isPunct(op, '+');
        const int j = termEnd(op + 1, end);
        const int left = term_.sumClass >= 0 ? term_.sumClass : operandClass(term_.sumFirst, op - 1);
        term_.sumClass = checkOperands(op, left, operandClass(op + 1, j - 1));
        const bool leftLiteral = term_.literalEnd == op - 1;
        const bool rightLiteral = j == op + 2 && toks_[op + 1].kind == Tk::String;
        if (add && leftLiteral && rightLiteral) {
            out_.truncate(term_.sumStart);
            term_.literal += unquote(toks_[op + 1]);
            appendQuoted(term_.literal);
            term_.literalEnd = op + 1;
            term_.open = true;
            return j;
        }
        out_.insert(term_.sumStart, add ? QLatin1String("kt_add(") : QLatin1String("kt_sub("));
        out_ += QLatin1Char(',');
        emitRange(op + 1, j, true);
        out_ += QLatin1Char(',');
        out_ += QChar(u'0' + (leftLiteral ? 1 : 0) + (rightLiteral ? 2 : 0));
        out_ += QLatin1Char(')');
        refuseFailingConstant(term_.sumStart);
        term_.literalEnd = -1;
        term_.open = true;
        return j;
    }

    // The server computes an expression of number literals alone once, before any row (1e308*10 is refused
    // even where no row would reach it); the embedded engine computes it only where a row needs it. Such an
    // expression is computed here once, so that both kinds refuse it alike.
    void refuseFailingConstant(qsizetype start) const {
        if (pg_) return;
        static const QRegularExpression constant(
            QStringLiteral("^(?:kt_(?:add|sub|mul|div|mod)\\(|[0-9.eE+\\-, ()])+$"));
        const QString expression = out_.mid(start);
        if (!constant.match(expression).hasMatch()) return;
        const QString error = constantExpressionError(expression);
        if (!error.isEmpty()) throw DbError(error, sql_);
    }

    void appendQuoted(const QString& value) {
        out_ += QLatin1Char('\'');
        for (QChar ch : value) {
            if (ch == QLatin1Char('\'')) out_ += QLatin1Char('\'');
            out_ += ch;
        }
        out_ += QLatin1Char('\'');
    }

    // select [distinct|all] Top n ...: the count moves to a LIMIT at the end of this select.
    int emitSelect(int i, int end, bool space, int* limit) {
        separate(space, true);
        append(toks_[i]);
        int j = i + 1;
        if (j < end && (is(j, "distinct") || is(j, "all"))) {
            separate(toks_[j].space, true);
            append(toks_[j]);
            ++j;
        }
        if (j >= end || !is(j, "top")) return j;
        const int count = j + 1;
        bool whole = count < end && toks_[count].kind == Tk::Number;
        for (int k = 0; whole && k < toks_[count].len; ++k)
            whole = isDigit(src_[toks_[count].start + k].unicode());
        if (!whole || (count + 1 < end && is(count + 1, "percent")) || *limit >= 0)
            fail(QStringLiteral("不支持的 Top 形式：") + tokenText(i, std::min(count + 1, end - 1)));
        *limit = count;
        if (count + 1 < end) toks_[count + 1].space = true;
        return count + 1;
    }

    // like -> ILIKE; a pattern holding a backslash gets an empty escape, because PostgreSQL's LIKE would
    // otherwise take the backslash as its escape character.
    int emitLike(int i, int end, bool space) {
        separate(space, true);
        appendLatin1("ILIKE");
        const int pattern = i + 1;
        if (pattern >= end || toks_[pattern].kind != Tk::String) return pattern;
        const Token& p = toks_[pattern];
        emitString(p, p.space);
        bool backslash = false;
        for (int j = p.start; j < p.start + p.len && !backslash; ++j)
            backslash = src_[j] == QLatin1Char('\\');
        if (backslash && !(pattern + 1 < end && is(pattern + 1, "escape"))) appendLatin1(" ESCAPE ''");
        return pattern + 1;
    }

    [[noreturn]] void failCall(int i) const {
        fail(QStringLiteral("不支持的函数形式：") + tokenText(i, toks_[i + 1].match));
    }

    // isnull(x) -> (x IS NULL); isnull(x,y) -> coalesce(x,y), on PostgreSQL coalesce(CAST(x AS text),'')
    // when y is the empty text (a null reads as "" whatever the column's type).
    int emitIsNull(int i, bool space) {
        const int open = i + 1;
        const Args args = arguments(open);
        separate(space, true);
        if (args.size() == 1) {
            out_ += QLatin1Char('(');
            emitRange(args[0].begin, args[0].end, true);
            appendLatin1(" IS NULL)");
        } else if (args.size() == 2) {
            appendLatin1("coalesce(");
            const Range y = args[1];
            const bool emptyText =
                y.end - y.begin == 1 && toks_[y.begin].kind == Tk::String && toks_[y.begin].len == 2;
            if (pg_ && emptyText) {
                appendLatin1("CAST(");
                emitRange(args[0].begin, args[0].end, true);
                appendLatin1(" AS text)");
            } else {
                emitRange(args[0].begin, args[0].end, false);
            }
            out_ += QLatin1Char(',');
            emitRange(y.begin, y.end, false);
            separate(toks_[toks_[open].match].space, false);
            out_ += QLatin1Char(')');
        } else {
            failCall(i);
        }
        return toks_[open].match + 1;
    }

    // iif(c,a,b) -> CASE WHEN c THEN a ELSE b END
    int emitIif(int i, bool space) {
        const Args args = arguments(i + 1);
        if (args.size() != 3) failCall(i);
        separate(space, true);
        appendLatin1("CASE WHEN ");
        emitRange(args[0].begin, args[0].end, true);
        appendLatin1(" THEN ");
        emitRange(args[1].begin, args[1].end, true);
        appendLatin1(" ELSE ");
        emitRange(args[2].begin, args[2].end, true);
        appendLatin1(" END");
        return toks_[i + 1].match + 1;
    }

    // The engine's date-only value of x.
    void emitDateOnly(Range x, bool space) {
        separate(space, true);
        appendLatin1(jet_ ? "datetime(date(" : "CAST(");
        emitRange(x.begin, x.end, true);
        appendLatin1(jet_ ? "))" : " AS date)");
    }

    // CDate(Format(x,"yyyy-MM-dd"))
    int emitCDate(int i, bool space) {
        const int open = i + 1;
        const int close = toks_[open].match;
        const int format = i + 2;
        if (!(format + 1 < close && is(format, "format") && isPunct(format + 1, '(') &&
              toks_[format + 1].match == close - 1))
            failCall(i);
        const Args args = arguments(format + 1);
        if (args.size() != 2 || args[1].end - args[1].begin != 1) failCall(i);
        const Token& pattern = toks_[args[1].begin];
        if (pattern.kind != Tk::String || !spanIs(at(pattern) + 1, pattern.len - 2, "yyyy-mm-dd"))
            failCall(i);
        emitDateOnly(args[0], space);
        return close + 1;
    }

    // CONVERT(varchar, x, 23)
    int emitConvert(int i, bool space) {
        const Args args = arguments(i + 1);
        if (args.size() != 3) failCall(i);
        const Range type = args[0];
        const int typeLen = type.end - type.begin;
        const bool textType = is(type.begin, "varchar") || is(type.begin, "nvarchar") ||
                              is(type.begin, "char") || is(type.begin, "nchar");
        const bool typeOk = textType && (typeLen == 1 || (typeLen == 4 && isPunct(type.begin + 1, '(') &&
                                                          toks_[type.begin + 2].kind == Tk::Number));
        const Range style = args[2];
        const bool styleOk = style.end - style.begin == 1 && toks_[style.begin].kind == Tk::Number &&
                             toks_[style.begin].len == 2 &&
                             src_[toks_[style.begin].start] == QLatin1Char('2') &&
                             src_[toks_[style.begin].start + 1] == QLatin1Char('3');
        if (!typeOk || !styleOk) failCall(i);
        emitDateOnly(args[1], space);
        return toks_[i + 1].match + 1;
    }

    const QString& sql_;
    ColumnTypeLookup lookup_;
    int current_ = 0;                                            // the token emitRange is at
    QStringList tables_;                                         // the tables the statement names
    QString insertTable_;                                        // insert into <table> (cols) values (...)
    QVarLengthArray<std::pair<int, QString>, 16> insertValues_;  // value token -> its column
    const QChar* src_;
    int n_;
    EngineKind target_;
    bool jet_;
    bool pg_;
    QVarLengthArray<Token, 128> toks_;
    QString out_;
    Term term_;
    QVarLengthArray<std::pair<qsizetype, qsizetype>, 4>
        cases_;  // where the open CASEs' terms and chains began
};

}  // namespace

TranslatedStatement SqlTranslator::translate(const QString& programSql, EngineKind target,
                                             const ColumnTypeLookup& columns) {
    return Translator(programSql, target, columns).run();
}

}  // namespace db
