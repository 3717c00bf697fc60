#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "fieldtype.h"

namespace db {

// One statement of the program's dialect, made ready for the engine. The program writes Jet SQL for the
// embedded database (SQLite) and T-SQL for the server (PostgreSQL); the four database administration
// statements are not translated but recognised, and carried out by the connection as operations.
struct TranslatedStatement {
    enum class Kind {
        Plain,            // sql holds the engine's text
        UseDatabase,      // "use <database>"
        DropDatabase,     // "drop database <database>"
        BackupDatabase,   // "backup database <database> to disk='<file>'"
        RestoreDatabase,  // "restore database <database> from disk='<file>'"
    };
    Kind kind = Kind::Plain;
    QString sql;
    QString database;
    QString file;
};

// Translates from the program's dialect to the target engine:
//   - "[name]" becomes a plain name;
//   - Jet "text" becomes 'text' (an apostrophe inside is doubled); Jet #date# becomes the stored date text
//     'yyyy-MM-dd hh:mm:ss'; True/False become 1/0;
//   - iif(c,a,b): SQLite has it, PostgreSQL gets CASE WHEN c THEN a ELSE b END;
//   - isnull(x) with one argument becomes (x IS NULL); isnull(x,y) becomes coalesce(x,y), on PostgreSQL with
//     x cast to text when y is the empty string;
//   - CDate(Format(x,"yyyy-MM-dd")) and CONVERT(varchar, x, 23) become the engine's date-only value
//     (SQLite datetime(date(x)), PostgreSQL CAST(x AS date));
//   - "Top n" after select becomes "LIMIT n" at the end of the statement;
//   - on PostgreSQL each ORDER BY item gets NULLS FIRST (or NULLS LAST when descending): the program's
//     engines sort nulls below every value;
//   - LIKE becomes ILIKE on PostgreSQL (the original engines compare text without regard to letter case);
//   - on SQLite "a / b" and "a % b" become kt_div(a, b) and kt_mod(a, b), so that dividing by zero is an
//     error as on the server instead of a null.
// Comments ("--", "/*") and several statements in one text are refused: the program never writes them, and a
// "--" made by subtracting a negative number must not silently cut off a WHERE clause. So are NUL characters
// and parentheses nested more than 100 deep. Anything that cannot be translated throws DbError naming the
// statement.
//
// Numbers and texts mean the same on both engines:
//   - a number literal the embedded engine cannot hold exactly (an integer beyond 64 bits, a decimal of more
//     than 15 significant digits, a value beyond the double's range) is refused; on PostgreSQL a number in
//     exponent form is a double precision, as on SQLite;
//   - on SQLite "*" and binary "+" and "-" become kt_mul(a, b), kt_add(a, b, f) and kt_sub(a, b, f), which
//     refuse an overflow and a result that is not a finite number, and with which "+" joins two texts (the
//     server gets the operator "+" on texts from the schema); two text literals joined by "+" become one;
//   - with columns (the type class of a table's column, from the database's catalogue), a literal that is
//     compared with a column or written into one plainly must be a value of the column's kind: a text for a
//     date column is validated and written in the stored form, a text for a number column must be a plain
//     decimal (an integer for integer columns), a number for a date column is refused;
//   - "[name]" made of ASCII letters and digits is a quoted identifier (so [order] and [group] are names).
using ColumnTypeLookup = std::function<std::optional<FieldType>(const QString& table, const QString& column)>;

class SqlTranslator {
  public:
    static TranslatedStatement translate(const QString& programSql, EngineKind target,
                                         const ColumnTypeLookup& columns = {});
};

}  // namespace db
