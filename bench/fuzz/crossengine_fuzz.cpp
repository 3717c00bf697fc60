// fuzz_crossengine: random statements of the program's own forms, run on a fresh embedded database and a
// fresh server database through the database layer, and compared.
//
//   fuzz_crossengine [--seconds N] [--seed S] [--log FILE]
//
// Each statement is written twice, as the program writes it: Jet text (string delimiter ", date delimiter #,
// True/False, iif/isnull/CDate(Format(...))) for the file kind and T-SQL (', isnull(x,y), CONVERT(varchar,
// x, 23)) for the server kind. The forms are those of the screens: inserts with amounts, dates, plates and
// states; updates that add to amounts, count up and move states; deletes; lists filtered on amounts, dates,
// texts and flags; the statistics' null-safe sums and counts by group, bounded by day, with HAVING on the
// sums; averages and divisions; texts joined by "+" and texts meeting numbers, under bracketed keywords as
// names. Values include the edges: amounts with a fifth decimal, 10^15, amounts of more digits than a
// double holds, integers just beyond the column's range, invalid dates and dates in forms that are not
// dates (hour 24, second 60, fractions, zones, numbers), NaN and infinity as texts and as expressions that
// overflow, exponents for integers, zero divisors, quotes inside texts.
//
// Two outcomes agree when both kinds refused the statement, or both gave the same rows (compared as sorted
// lists of the texts an operator reads). Rows of statements that average or divide, or that read floating
// point columns, may differ in the last digits (the server's numeric against the embedded kind's double);
// such values agree when they are within 10^-9 relative. Everything else is a disagreement and is written
// out with both outcomes. The server is the test server of KARTOVIA_TEST_PG_SERVER ("host,port").
//
// Exit code: 0 when no statement disagreed, 1 otherwise, 2 for wrong arguments or a failed set-up.

#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTextStream>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <random>

#include "data/bast.h"
#include "data/sqltext.h"
#include "platform/db/connection.h"
#include "platform/db/connectionstring.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/ui/services.h"
#include "schema/schema.h"

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// ---- the program's dialect ------------------------------------------------------------------------------

// The pieces come from TBast and the literal helpers, exactly as the screens take them; today is 2008-05-10.
class FixedClock : public ui::Clock {
  public:
    QDateTime now() const override { return QDateTime(QDate(2008, 5, 10), QTime(9, 0)); }
};

class Dialect {
  public:
    explicit Dialect(TDBObject kind) : bast_(&clock_, nullptr) { bast_.SetDBObject(kind); }
    Dialect(const Dialect&) = delete;
    Dialect& operator=(const Dialect&) = delete;

    QString s(const QString& value) const { return sqlString(bast_.StrDelimiter(), value); }
    QString d(const QString& value) const { return sqlDate(bast_.DateDelimiter(), value); }
    QString truth(bool value) const { return *(value ? bast_.TrueLiteral() : bast_.FalseLiteral()); }
    QString nullSum(const QString& x) const { return bast_.NullSum(x); }
    QString nullCount(const QString& x) const { return bast_.NullCount(x); }
    QString nullNumber(const QString& x) const { return bast_.NullNumber(x); }
    QString nullText(const QString& x) const { return *bast_.NullSafe(x, QStringLiteral("str")); }
    QString dateOnly(const QString& x) const { return bast_.DateOnly(x); }

  private:
    FixedClock clock_;
    TBast bast_;
};

// A statement as a function of the dialect, and whether its numbers may differ in their last digits.
struct Statement {
    std::function<QString(const Dialect&)> text;
    bool approximate = false;
    const char* form = "";
};

// ---- the tables the statements use ----------------------------------------------------------------------

enum class Kind { Money, Date, DateTime, Int, Bool, Text, Float };

struct Column {
    const char* name;
    Kind kind;
    QStringList words;  // texts: the values drawn (few, so that groups and filters meet)
};

struct Table {
    const char* name;
    std::vector<Column> columns;
    std::vector<const char*> groups;  // text columns to group by
};

const QStringList kPlates = {"京A10001/", "京A10002/", "京B20003/", "京A10001/京B20003/", ""};
const QStringList kPeople = {"张三", "李四", "it's", "say \"hi\"", "王五"};

std::vector<Table> tables() {
    return {
        {"额外收支",
         {{"日期", Kind::Date, {}},
          {"收支类型", Kind::Text, {"收入", "支出"}},
          {"金额", Kind::Money, {}},
          {"经手人", Kind::Text, kPeople},
          {"涉及车辆", Kind::Text, kPlates}},
         {"涉及车辆", "收支类型"}},
        {"车辆出租",
         {{"合同号", Kind::Text, {"2008050100001", "2008050100002", "2008051000003", "20080510000045"}},
          {"客户编号", Kind::Text, {"00001", "00002", "00003"}},
          {"客户类型", Kind::Text, {"普通", "会员"}},
          {"车牌号", Kind::Text, kPlates},
          {"租车时间", Kind::DateTime, {}},
          {"还车时间", Kind::DateTime, {}},
          {"实际还车时间", Kind::DateTime, {}},
          {"押金", Kind::Money, {}},
          {"租金总计", Kind::Money, {}},
          {"实收金额", Kind::Money, {}},
          {"分期结算", Kind::Bool, {}},
          {"状态", Kind::Text, {"未结算", "部分结算", "挂帐", "已结算"}}},
         {"状态", "客户类型", "车牌号"}},
        {"车辆档案",
         {{"车牌号", Kind::Text, kPlates},
          {"车型", Kind::Text, {"轿车", "越野车", "客车"}},
          {"里程", Kind::Int, {}},
          {"租车押金", Kind::Money, {}},
          {"日租价格", Kind::Money, {}},
          {"日限里程", Kind::Float, {}},
          {"状态", Kind::Text, {"待租", "预租", "租出"}},
          {"下次验车", Kind::Date, {}},
          {"违规次数", Kind::Int, {}}},
         {"车型", "状态"}},
        {"违章押金",
         {{"合同编号", Kind::Text, {"2008050100001", "2008050100002"}},
          {"交纳日期", Kind::Date, {}},
          {"交纳金额", Kind::Money, {}},
          {"扣除金额", Kind::Money, {}},
          {"已处理", Kind::Bool, {}},
          {"扣除原因", Kind::Text, {"超速", "闯红灯", ""}}},
         {"合同编号", "扣除原因"}},
    };
}

// ---- random values --------------------------------------------------------------------------------------

class Random {
  public:
    explicit Random(quint64 seed) : engine_(seed) {}
    int below(int n) { return static_cast<int>(engine_() % static_cast<quint64>(n)); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(engine_) < p; }
    template <typename T>
    const T& pick(const std::vector<T>& items) {
        return items[static_cast<size_t>(below(static_cast<int>(items.size())))];
    }
    QString pick(const QStringList& items) { return items[below(static_cast<int>(items.size()))]; }

    // An amount as the program writes it: plain decimal, mostly small, sometimes with a fifth decimal that
    // the columns round away, now and then (withEdges) at the edges of the column.
    QString amount(bool allowNegative = true, bool withEdges = true) {
        if (withEdges && chance(0.02)) {
            static const char* edges[] = {"999999999999999",  "1000000000000000", "-1000000000000000",
                                          "99999999999.9999", "0.00005",          "-0.00005"};
            return u(edges[below(6)]);
        }
        const qint64 whole = chance(0.7) ? below(1000) : below(2000000);
        const int decimals = below(6);  // 0..5
        QString text = QString::number(whole);
        if (decimals > 0) {
            QString fraction;
            for (int i = 0; i < decimals; ++i) fraction += QChar('0' + below(10));
            text += QLatin1Char('.') + fraction;
        }
        if (allowNegative && chance(0.1)) text = QLatin1Char('-') + text;
        return text;
    }
    QString integer() {
        if (chance(0.03)) {
            static const char* edges[] = {"2147483647", "2147483648", "-2147483648", "-2147483649"};
            return u(edges[below(4)]);
        }
        return QString::number(below(200000));
    }
    QString real() { return QString::number(below(1000)) + QLatin1Char('.') + QString::number(below(100)); }
    QDateTime moment() {
        const QDate day = QDate(2008, 1, 1).addDays(below(300));
        if (chance(0.5)) return QDateTime(day, QTime(0, 0));
        return QDateTime(day, QTime(below(24), below(60), chance(0.5) ? 0 : below(60)));
    }
    // A date literal: the date delimiter, or now and then a plain text in one of the forms operators type.
    // Mostly valid; sometimes a day that does not exist.
    static QString dateLiteral(const Dialect& x, const QDateTime& t, bool invalid, int form) {
        if (invalid) return form % 2 ? x.s(u("2007-02-29")) : x.s(u("2008-13-01"));
        const QDate day = t.date();
        const bool midnight = t.time() == QTime(0, 0);
        switch (form) {
            case 0:
                return x.s(QStringLiteral("%1-%2-%3").arg(day.year()).arg(day.month()).arg(day.day()));
            case 1:
                return x.s(day.toString(u("yyyy/M/d")) + (midnight ? QString() : t.toString(u(" h:mm:ss"))));
            default:
                return x.d(day.toString(u("yyyy-MM-dd")) +
                           (midnight ? QString() : t.toString(u(" hh:mm:ss"))));
        }
    }

  private:
    std::mt19937_64 engine_;
};

// The edges of a column's kind: values the two kinds once took differently (NaN and infinity, amounts of
// more digits than a double holds, hours 24 and seconds 60, fractions of seconds, zones, numbers for
// dates, exponents for integers), texts joined by "+", expressions that overflow. A piece "s:" is a text
// between the dialect's string delimiters; anything else is written as it stands.
const std::map<Kind, std::vector<QStringList>> kEdges = {
    {Kind::Money,
     {{"999999999999999.99"},
      {"9999999999999.9999"},
      {"123456789012.5"},
      {"99999999999.9999"},
      {"s:NaN"},
      {"s:Infinity"},
      {"s:-Infinity"},
      {"1e308*10"},
      {"1e308*10-1e308*10"},
      {"s:1", " + ", "s:2.00005"},
      {"s:12.5"},
      {"s: 7 "},
      {"s:1e3"},
      {"1.5e2"}}},
    {Kind::Float,
     {{"s:NaN"},
      {"s:Infinity"},
      {"s:-Infinity"},
      {"1e308*10-1e308*10"},
      {"1e3"},
      {"s:1e3"},
      {"s:300.5"},
      {"1e308+1e308"},
      {"0.12345678901234567"}}},
    {Kind::Int, {{"s:1e3"}, {"s: 250 "}, {"1e3"}, {"99999999999999999999"}, {"s:12"}, {"s:1.5"}}},
    {Kind::Date,
     {{"s:2008-02-03 24:00"},
      {"s:2008-02-03 23:59:60"},
      {"s:2008-02-03 10:00:00.5"},
      {"s:2008-02-03 10:00+08"},
      {"20080203"},
      {"s:02/03/2008"},
      {"s:10000-01-01"},
      {"s:20080203"},
      {"s:2008-2-29"},
      {"s:2008-02-29 10:30"}}},
    {Kind::Text,
     {{"s:甲", " + ", "s:乙"}, {"s:1", " + ", "s:2.00005"}, {"s:0", "+", "s:1"}, {"s:it's", "+", "s:"}}},
};

QString edgeText(const Dialect& x, const QStringList& pieces) {
    QString text;
    for (const QString& p : pieces) text += p.startsWith(u("s:")) ? x.s(p.mid(2)) : p;
    return text;
}

// A value for a column, as a function of the dialect (the same value on both kinds).
std::function<QString(const Dialect&)> valueFor(Random& r, const Column& c) {
    if (r.chance(0.05)) return [](const Dialect&) { return u("null"); };
    if (r.chance(0.04)) {
        const Kind kind = c.kind == Kind::DateTime ? Kind::Date : c.kind;
        const auto found = kEdges.find(kind);
        if (found != kEdges.end()) {
            const QStringList pieces = r.pick(found->second);
            return [pieces](const Dialect& x) { return edgeText(x, pieces); };
        }
    }
    switch (c.kind) {
        case Kind::Money: {
            const QString a = r.amount();
            return [a](const Dialect&) { return a; };
        }
        case Kind::Date:
        case Kind::DateTime: {
            const QDateTime t = r.moment();
            const bool invalid = r.chance(0.02);
            const int form = r.chance(0.8) ? 2 : r.below(2);
            return [t, invalid, form](const Dialect& x) { return Random::dateLiteral(x, t, invalid, form); };
        }
        case Kind::Int: {
            const QString i = r.integer();
            return [i](const Dialect&) { return i; };
        }
        case Kind::Bool: {
            const bool b = r.chance(0.5);
            return [b](const Dialect& x) { return x.truth(b); };
        }
        case Kind::Float: {
            const QString f = r.real();
            return [f](const Dialect&) { return f; };
        }
        case Kind::Text: {
            const QString w = r.pick(c.words);
            return [w](const Dialect& x) { return x.s(w); };
        }
    }
    return [](const Dialect&) { return u("null"); };
}

// A literal that a comparison with the column takes.
std::function<QString(const Dialect&)> literalFor(Random& r, const Column& c) {
    auto v = valueFor(r, c);
    if (c.kind == Kind::Money && r.chance(0.5)) {
        const QString a = r.amount();
        return [a](const Dialect&) { return a.startsWith(QLatin1Char('-')) ? u("(") + a + u(")") : a; };
    }
    return v;
}

const char* const kComparisons[] = {"=", "<>", ">", ">=", "<", "<="};

// One condition on a column of the table.
std::function<QString(const Dialect&)> condition(Random& r, const Table& t, bool* approximate) {
    const Column& c = r.pick(t.columns);
    const QString name = u(c.name);
    if (r.chance(0.08)) {
        const bool isNull = r.chance(0.5);
        return [name, isNull](const Dialect&) { return name + (isNull ? u(" is null") : u(" is not null")); };
    }
    switch (c.kind) {
        case Kind::Text:
            if (r.chance(0.3)) {
                const QString w = r.pick(c.words);
                const QString part = w.left(std::max<qsizetype>(1, w.size() / 2));
                return [name, part](const Dialect& x) {
                    return name + u(" like ") + x.s(u("%") + part + u("%"));
                };
            }
            break;
        case Kind::Money:
            if (r.chance(0.2)) {
                const QString a = r.amount(false), b = r.amount(false);
                return [name, a, b](const Dialect&) { return name + u(" between ") + a + u(" and ") + b; };
            }
            if (r.chance(0.15)) {
                // Amounts computed in the engine, compared with a literal.
                const QString a = r.amount(false);
                const int times = 1 + r.below(4);
                return [name, a, times](const Dialect&) {
                    return name + u("*") + QString::number(times) + u(">=") + a;
                };
            }
            break;
        case Kind::Date:
        case Kind::DateTime:
            if (r.chance(0.3)) {
                // The statistics' bound by day.
                const QDateTime t = r.moment();
                const char* op = r.chance(0.5) ? ">=" : "<=";
                return [name, t, op](const Dialect& x) {
                    return x.dateOnly(name) + u(op) + x.d(t.date().toString(u("yyyy-MM-dd")));
                };
            }
            break;
        case Kind::Float:
            *approximate = true;
            break;
        default:
            break;
    }
    const char* op = kComparisons[r.below(6)];
    if ((c.kind == Kind::Date || c.kind == Kind::DateTime) && r.chance(0.2)) {
        // A text literal for a date, in the forms operators type (and now and then not a date).
        const QDateTime t = r.moment();
        const bool invalid = r.chance(0.1);
        const int form = r.below(2);
        return [name, op, t, invalid, form](const Dialect& x) {
            return name + u(op) + Random::dateLiteral(x, t, invalid, form);
        };
    }
    if (c.kind == Kind::Money && r.chance(0.1)) {
        const QString a = r.amount(false);
        return [name, op, a](const Dialect& x) { return name + u(op) + x.s(a); };
    }
    if (c.kind == Kind::Date || c.kind == Kind::DateTime) {
        const QDateTime t = r.moment();
        return [name, op, t](const Dialect& x) {
            return name + u(op) +
                   x.d(t.toString(t.time() == QTime(0, 0) ? u("yyyy-MM-dd") : u("yyyy-MM-dd hh:mm:ss")));
        };
    }
    auto value = literalFor(r, c);
    if (c.kind == Kind::Bool) op = "=";
    return [name, op, value](const Dialect& x) { return name + u(op) + value(x); };
}

std::function<QString(const Dialect&)> filter(Random& r, const Table& t, bool* approximate) {
    auto first = condition(r, t, approximate);
    if (r.chance(0.5)) return first;
    auto second = condition(r, t, approximate);
    const char* join = r.chance(0.7) ? " and " : " or ";
    return [first, second, join](const Dialect& x) { return first(x) + u(join) + second(x); };
}

std::vector<const Column*> columnsOf(const Table& t, Kind kind) {
    std::vector<const Column*> result;
    for (const Column& c : t.columns)
        if (c.kind == kind) result.push_back(&c);
    return result;
}

// ---- the statement forms --------------------------------------------------------------------------------

Statement insertInto(Random& r, const Table& t) {
    std::vector<const Column*> chosen;
    for (const Column& c : t.columns)
        if (r.chance(0.6)) chosen.push_back(&c);
    if (chosen.empty()) chosen.push_back(&t.columns.front());
    QStringList names;
    std::vector<std::function<QString(const Dialect&)>> values;
    for (const Column* c : chosen) {
        names << u(c->name);
        values.push_back(valueFor(r, *c));
    }
    const QString table = u(t.name);
    return {[table, names, values](const Dialect& x) {
                QStringList v;
                for (const auto& value : values) v << value(x);
                return u("insert into ") + table + u(" (") + names.join(u(",")) + u(") values (") +
                       v.join(u(",")) + u(")");
            },
            false, "insert"};
}

Statement update(Random& r, const Table& t) {
    const Column& c = r.pick(t.columns);
    const QString name = u(c.name);
    std::function<QString(const Dialect&)> assignment;
    if (c.kind == Kind::Money && r.chance(0.7)) {
        // Amounts added, taken off or multiplied in the statement, as the money screens write them. The
        // edges stay out of the sums: a stored 999999999999999 minus 999999999999999 would bring back to the
        // exact range a fraction that the embedded kind's double could not hold on the way.
        const QString a = r.amount(true, false);
        const QString operand = a.startsWith(QLatin1Char('-')) ? u("(") + a + u(")") : a;
        const int how = r.below(4);
        assignment = [name, operand, how](const Dialect& x) {
            switch (how) {
                case 0:
                    return name + u("=") + x.nullNumber(name) + u("+") + operand;
                case 1:
                    return name + u("=") + name + u("-") + operand;
                case 2:
                    return name + u("=") + name + u("*3");
                default:
                    return name + u("=") + name + u("*1.5");
            }
        };
    } else if (c.kind == Kind::Int && r.chance(0.5)) {
        assignment = [name](const Dialect& x) { return name + u("=") + x.nullNumber(name) + u("+1"); };
    } else if (c.kind == Kind::Text && r.chance(0.4)) {
        // Texts joined by "+", as the dialect joins them (the remark screens append to a text).
        const QString w = r.pick(c.words);
        const int how = r.below(3);
        assignment = [name, w, how](const Dialect& x) {
            switch (how) {
                case 0:
                    return name + u("=") + name + u(" + ") + x.s(w);
                case 1:
                    return name + u("=") + x.s(w) + u("+") + name;
                default:
                    return name + u("=") + x.nullText(name) + u("+") + x.s(w.left(1));
            }
        };
    } else {
        auto value = valueFor(r, c);
        assignment = [name, value](const Dialect& x) { return name + u("=") + value(x); };
    }
    bool approximate = false;
    auto where = filter(r, t, &approximate);
    const QString table = u(t.name);
    return {[table, assignment, where](const Dialect& x) {
                return u("update ") + table + u(" set ") + assignment(x) + u(" where ") + where(x);
            },
            false, "update"};
}

Statement remove(Random& r, const Table& t) {
    bool approximate = false;
    auto where = filter(r, t, &approximate);
    const QString table = u(t.name);
    return {[table, where](const Dialect& x) { return u("delete from ") + table + u(" where ") + where(x); },
            false, "delete"};
}

Statement selectRows(Random& r, const Table& t) {
    QStringList names;
    bool approximate = false;
    for (const Column& c : t.columns)
        if (r.chance(0.5)) {
            names << u(c.name);
            approximate = approximate || c.kind == Kind::Float;
        }
    if (names.isEmpty()) names << u(t.columns.front().name);
    auto where = filter(r, t, &approximate);
    const QString table = u("[") + u(t.name) + u("]");
    return {[names, table, where](const Dialect& x) {
                return u("select ") + names.join(u(",")) + u(" from ") + table + u(" where ") + where(x);
            },
            approximate, "select rows"};
}

Statement selectFigures(Random& r, const Table& t) {
    const auto money = columnsOf(t, Kind::Money);
    const QString m = u(r.pick(money)->name);
    const QString other = u(r.pick(money)->name);
    const QString group = u(r.pick(t.groups));
    bool approximate = false;
    auto where = filter(r, t, &approximate);
    const bool grouped = r.chance(0.6);
    const int shape = r.below(5);
    std::function<QString(const Dialect&)> having;
    if (grouped && r.chance(0.4)) {
        const QString a = r.amount(false);
        const char* op = kComparisons[r.below(6)];
        having = [m, op, a](const Dialect& x) { return u(" having ") + x.nullSum(m) + u(op) + a; };
    }
    approximate = approximate || shape >= 3;
    const QString table = u(t.name);
    return {[=](const Dialect& x) {
                QStringList figures;
                switch (shape) {
                    case 0:
                        figures << x.nullSum(m) + u(" as tp") << x.nullCount(m) + u(" as n")
                                << u("count(*) as k");
                        break;
                    case 1:
                        figures << x.nullSum(m) + u("-") + x.nullSum(other) + u(" as d")
                                << u("max(") + m + u(") as hi") << u("min(") + m + u(") as lo");
                        break;
                    case 2:
                        figures << u("sum(") + m + u("*2) as twice")
                                << x.nullSum(x.nullNumber(m)) + u(" as safe");
                        break;
                    case 3:
                        figures << u("avg(") + m + u(") as mean");
                        break;
                    default:
                        figures << u("sum(") + m + u(")/count(*) as share") << u("count(*)/2 as half");
                }
                QString sql = u("select ") + (grouped ? group + u(",") : QString()) + figures.join(u(",")) +
                              u(" from ") + table + u(" where ") + where(x);
                if (grouped) sql += u(" group by ") + group + (having ? having(x) : QString());
                return sql;
            },
            approximate, grouped ? "select grouped figures" : "select figures"};
}

Statement selectNullSafe(Random& r, const Table& t) {
    const auto texts = columnsOf(t, Kind::Text);
    const QString text = u(r.pick(texts)->name);
    const auto dates =
        columnsOf(t, Kind::Date).empty() ? columnsOf(t, Kind::DateTime) : columnsOf(t, Kind::Date);
    const QString date = u(r.pick(dates)->name);
    bool approximate = false;
    auto where = filter(r, t, &approximate);
    const QString table = u(t.name);
    return {[=](const Dialect& x) {
                return u("select ") + x.nullText(text) + u(" as t, ") + x.dateOnly(date) +
                       u(" as day from ") + table + u(" where ") + where(x);
            },
            approximate, "select null-safe"};
}

// The vehicle cost statistics' shape: each vehicle with the null-safe sum of a derived table, left joined.
Statement selectJoined(Random& r, const std::vector<Table>& all) {
    const Table& expenses = all[0];
    bool approximate = false;
    auto where = filter(r, expenses, &approximate);
    const bool positive = r.chance(0.5);
    return {[=](const Dialect& x) {
                return u("select 车辆档案.车牌号,") + x.nullNumber(u("T.费用")) + u(" as 费用,") +
                       x.nullNumber(u("T.笔数")) + u(" as 笔数 from (车辆档案 left join (select 涉及车辆,") +
                       x.nullSum(u("金额")) + u(" as 费用,") + x.nullCount(u("金额")) +
                       u(" as 笔数 from 额外收支 where ") + where(x) + u(" group by 涉及车辆") +
                       (positive ? u(" having ") + x.nullSum(u("金额")) + u(">0") : QString()) +
                       u(") T on 车辆档案.车牌号=T.涉及车辆)");
            },
            approximate, "select joined"};
}

// The first rows of a list in an order (only the ordered column, so that ties cannot pick other rows).
Statement selectTop(Random& r, const Table& t) {
    const Column& c = r.pick(t.columns);
    const QString name = u(c.name);
    const int n = 1 + r.below(5);
    const bool descending = r.chance(0.5);
    bool approximate = c.kind == Kind::Float;
    auto where = filter(r, t, &approximate);
    const QString table = u(t.name);
    return {[=](const Dialect& x) {
                return u("select top ") + QString::number(n) + u(" ") + name + u(" from ") + table +
                       u(" where ") + where(x) + u(" order by ") + name +
                       (descending ? u(" desc") : QString());
            },
            approximate, "select top"};
}

// "+" between texts, and between texts and numbers (a text literal is a number there; a text column is
// not), under names that are keywords in brackets.
Statement selectJoinedTexts(Random& r, const Table& t) {
    const auto texts = columnsOf(t, Kind::Text);
    const QString a = u(r.pick(texts)->name), b = u(r.pick(texts)->name);
    const auto money = columnsOf(t, Kind::Money);
    const QString m = u(r.pick(money)->name);
    const QString word = r.pick(r.pick(texts)->words);
    const QString number = r.amount(false, false);
    const int shape = r.below(6);
    bool approximate = false;
    auto where = filter(r, t, &approximate);
    const QString table = u(t.name);
    return {[=](const Dialect& x) {
                QString figure;
                switch (shape) {
                    case 0:
                        figure = a + u(" + ") + b + u(" + ") + x.s(word) + u(" as [order]");
                        break;
                    case 1:
                        figure = x.s(word) + u("+") + a + u(" as [group]");
                        break;
                    case 2:
                        figure = m + u(" + ") + x.s(number) + u(" as [select]");
                        break;
                    case 3:
                        figure = x.s(number) + u(" - ") + m + u("*2 as [from]");
                        break;
                    case 4:
                        figure = a + u(" + 1 as [where]");
                        break;
                    default:
                        figure = x.s(number) + u(" + ") + x.s(word) + u(" as [values]");
                }
                return u("select [") + a + u("], ") + figure + u(" from ") + table + u(" where ") + where(x);
            },
            approximate, "select joined texts"};
}

Statement divideByZero(Random& r, const Table& t) {
    const QString m = u(r.pick(columnsOf(t, Kind::Money))->name);
    const int how = r.below(3);
    const QString table = u(t.name);
    return {[=](const Dialect&) {
                switch (how) {
                    case 0:
                        return u("select ") + m + u("/0 as x from ") + table;
                    case 1:
                        return u("select count(*)/(count(*)-count(*)) as x from ") + table;
                    default:
                        return u("select 9223372036854775807+count(*)+1 as x from ") + table;
                }
            },
            false, "select overflow"};
}

Statement next(Random& r, const std::vector<Table>& all) {
    const Table& t = r.pick(all);
    const int roll = r.below(100);
    if (roll < 25) return insertInto(r, t);
    if (roll < 40) return update(r, t);
    if (roll < 45) return remove(r, t);
    if (roll < 57) return selectRows(r, t);
    if (roll < 82) return selectFigures(r, t);
    if (roll < 87) return selectJoined(r, all);
    if (roll < 90) return selectTop(r, t);
    if (roll < 94) return selectNullSafe(r, t);
    if (roll < 97) return selectJoinedTexts(r, t);
    return divideByZero(r, t);
}

// ---- running and comparing ------------------------------------------------------------------------------

struct Outcome {
    bool failed = false;
    QString error;
    QStringList rows;
    qint64 changed = 0;
};

Outcome run(db::Connection& connection, const QString& sql) {
    Outcome outcome;
    try {
        if (!sql.startsWith(u("select"))) {
            outcome.changed = connection.execute(sql);
            return outcome;
        }
        db::Dataset ds(&connection);
        ds.open(sql);
        for (int row = 0; row < ds.recordCount(); ++row) {
            QStringList values;
            for (int c = 0; c < ds.fieldCount(); ++c) values << ds.text(row, c);
            outcome.rows << values.join(u("|"));
        }
        outcome.rows.sort();
    } catch (const db::DbError& e) {
        outcome.failed = true;
        outcome.error = e.message();
    }
    return outcome;
}

// Numbers within the relative tolerance.
bool closeNumbers(const QString& a, const QString& b, double tolerance) {
    bool okA = false, okB = false;
    const double x = a.toDouble(&okA), y = b.toDouble(&okB);
    if (!okA || !okB) return false;
    return std::fabs(x - y) <= tolerance * std::max({1.0, std::fabs(x), std::fabs(y)});
}

// The embedded kind keeps amounts as doubles: exact below 10^11, beyond that to the double's precision
// (about 15.9 significant digits). Two numbers of which one is that large and which agree to the double's
// precision differ for that reason alone.
bool beyondExactRange(const QString& a, const QString& b) {
    bool okA = false, okB = false;
    const double x = a.toDouble(&okA), y = b.toDouble(&okB);
    if (!okA || !okB || std::max(std::fabs(x), std::fabs(y)) < 1e11) return false;
    return closeNumbers(a, b, 1e-14);
}

// Pairs the rows of a and b (sorted texts) whose values are equal or match; false when some row has no
// partner.
bool pairRows(const QStringList& a, const QStringList& b,
              const std::function<bool(const QString&, const QString&)>& match) {
    // Sorted texts of close numbers may sort differently: pair the rows by their non-numeric values first.
    auto key = [](const QString& row) {
        QStringList parts = row.split(u("|"));
        for (QString& p : parts) {
            bool number = false;
            p.toDouble(&number);
            if (number) p.clear();
        }
        return parts.join(u("|"));
    };
    std::multimap<QString, QString> byKey;
    for (const QString& row : b) byKey.emplace(key(row), row);
    for (const QString& row : a) {
        auto range = byKey.equal_range(key(row));
        auto found = range.second;
        for (auto it = range.first; it != range.second; ++it) {
            const QStringList x = row.split(u("|")), y = it->second.split(u("|"));
            bool all = x.size() == y.size();
            for (int i = 0; all && i < x.size(); ++i) all = x[i] == y[i] || match(x[i], y[i]);
            if (all) {
                found = it;
                break;
            }
        }
        if (found == range.second) return false;
        byKey.erase(found);
    }
    return true;
}

// Same rows; rows whose numbers differ only in their last digits (approximate statements); a difference
// explained by a known limit (see beyondExactRange and below); or a disagreement.
enum class Agreement { Same, Close, Explained, Different };

Agreement compare(const Outcome& a, const Outcome& b, bool approximate) {
    if (a.failed || b.failed) {
        if (a.failed == b.failed) return Agreement::Same;
        // The server checks a constant against its column even when the statement changes no row (an
        // over-long contract number in an UPDATE whose WHERE matches nothing); the embedded kind's guards see
        // only the rows written.
        const Outcome& other = a.failed ? b : a;
        if (other.rows.isEmpty() && other.changed == 0) return Agreement::Explained;
        // Both kinds check a unique index row by row, each in the order it visits the rows: an UPDATE that
        // moves unique values onto each other ("车牌号=车牌号 + ...") can pass on one and fail on the other.
        const Outcome& refused = a.failed ? a : b;
        return other.changed > 0 && refused.error.contains(QStringLiteral("不能存入重复的值"))
                   ? Agreement::Explained
                   : Agreement::Different;
    }
    if (a.rows == b.rows) return Agreement::Same;
    if (a.rows.size() != b.rows.size()) return Agreement::Different;
    if (approximate &&
        pairRows(a.rows, b.rows, [](const QString& x, const QString& y) { return closeNumbers(x, y, 1e-9); }))
        return Agreement::Close;
    if (pairRows(a.rows, b.rows, beyondExactRange)) return Agreement::Explained;
    return Agreement::Different;
}

// Fresh databases of both kinds, created from the schema like the program's own.
class Databases {
  public:
    Databases() {
        dir_ = QDir::tempPath() + QStringLiteral("/kartovia-fuzz-") + QString::number(getpid());
        QDir().mkpath(dir_);
        const QString file = dir_ + QStringLiteral("/fuzz.mdb");
        QFile::remove(file);
        schema::createEmbeddedDatabase(file);
        lite.open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") +
                  db::quoteConnectionValue(file));
        lite.executeNative(QStringLiteral("pragma synchronous=off"));

        const QString server = qEnvironmentVariable("KARTOVIA_TEST_PG_SERVER");
        if (server.isEmpty()) throw db::DbError(u("KARTOVIA_TEST_PG_SERVER is not set"));
        const QString base =
            QStringLiteral(
                "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Data Source=") +
            server + QStringLiteral(";Initial Catalog=");
        name_ = QStringLiteral("kt_fuzz_") + QString::number(getpid());
        admin_.open(base + QStringLiteral("pubs"));
        admin_.executeNative(QStringLiteral("drop database if exists ") + name_);
        admin_.executeNative(QStringLiteral("create database ") + name_ +
                             QStringLiteral(" template template0 encoding 'UTF8'"));
        server_.open(base + name_);
        schema::createSchema(server_);
        schema::insertInitialData(server_);
    }
    ~Databases() {
        lite.close();
        server_.close();
        try {
            admin_.executeNative(QStringLiteral("drop database if exists ") + name_ +
                                 QStringLiteral(" with (force)"));
        } catch (const db::DbError&) {
        }
        QDir(dir_).removeRecursively();
    }
    db::Connection& server() { return server_; }
    db::Connection lite;

  private:
    QString dir_;
    QString name_;
    db::Connection admin_;
    db::Connection server_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    double seconds = 60;
    quint64 seed = static_cast<quint64>(QDateTime::currentMSecsSinceEpoch());
    QString logFile;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (i + 1 < args.size() && args[i] == u("--seconds")) {
            seconds = args[++i].toDouble();
        } else if (i + 1 < args.size() && args[i] == u("--seed")) {
            seed = args[++i].toULongLong();
        } else if (i + 1 < args.size() && args[i] == u("--log")) {
            logFile = args[++i];
        } else {
            std::fprintf(stderr, "usage: fuzz_crossengine [--seconds N] [--seed S] [--log FILE]\n");
            return 2;
        }
    }
    QFile log;
    if (!logFile.isEmpty()) {
        log.setFileName(logFile);
        log.open(QIODevice::WriteOnly | QIODevice::Truncate);
    } else {
        log.open(stderr, QIODevice::WriteOnly);
    }
    QTextStream out(&log);

    try {
        Databases dbs;
        const Dialect jetText(pAccess), tsqlText(pMSSQL);
        Random random(seed);
        const std::vector<Table> all = tables();
        std::map<QString, std::array<qint64, 5>> byForm;  // same, close, both refused, explained, different
        qint64 statements = 0, different = 0, explained = 0;
        QElapsedTimer clock;
        clock.start();
        out << "seed " << seed << "\n";
        while (clock.elapsed() < seconds * 1000) {
            if (statements % 3000 == 2999) {
                // Fresh tables now and then, so that amounts grown by repeated updates do not pile up.
                for (const Table& t : all) {
                    dbs.lite.execute(u("delete from ") + u(t.name));
                    dbs.server().execute(u("delete from ") + u(t.name));
                }
            }
            const Statement st = next(random, all);
            const QString jet = st.text(jetText);
            const QString tsql = st.text(tsqlText);
            // A write runs in a transaction on each kind, kept only where both agree, so that one difference
            // is counted once instead of leaving the tables apart for every statement after it.
            const bool write = !jet.startsWith(u("select"));
            if (write) {
                dbs.lite.beginTransaction();
                dbs.server().beginTransaction();
            }
            const Outcome lite = run(dbs.lite, jet);
            const Outcome server = run(dbs.server(), tsql);
            const Agreement agreement = compare(lite, server, st.approximate);
            if (write) {
                const bool keep = agreement == Agreement::Same && !lite.failed;
                for (db::Connection* c : {&dbs.lite, &dbs.server()}) keep ? c->commit() : c->rollback();
            }
            auto& counts = byForm[u(st.form)];
            ++statements;
            if (agreement == Agreement::Different || agreement == Agreement::Explained) {
                const bool unexplained = agreement == Agreement::Different;
                ++(unexplained ? different : explained);
                ++counts[unexplained ? 4 : 3];
                out << (unexplained ? "DISAGREEMENT (" : "explained (") << st.form << ")\n  Jet:   " << jet
                    << "\n  T-SQL: " << tsql << "\n  SQLite:     "
                    << (lite.failed ? u("refused: ") + lite.error : lite.rows.join(u(" ; ")).left(2000))
                    << "\n  PostgreSQL: "
                    << (server.failed ? u("refused: ") + server.error : server.rows.join(u(" ; ")).left(2000))
                    << "\n";
                out.flush();
            } else if (lite.failed) {
                ++counts[2];
            } else {
                ++counts[agreement == Agreement::Same ? 0 : 1];
            }
        }
        out << "\n"
            << statements << " statements in " << clock.elapsed() / 1000 << " s, " << different
            << " disagreements, " << explained << " explained differences\n";
        out << "form: same / close / both refused / explained / different\n";
        for (const auto& [form, c] : byForm)
            out << "  " << form << ": " << c[0] << " / " << c[1] << " / " << c[2] << " / " << c[3] << " / "
                << c[4] << "\n";
        out.flush();
        if (!logFile.isEmpty())
            std::printf("%lld statements, %lld disagreements, %lld explained differences (details in %s)\n",
                        static_cast<long long>(statements), static_cast<long long>(different),
                        static_cast<long long>(explained), qPrintable(logFile));
        return different == 0 ? 0 : 1;
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "set-up failed: %s\n", qPrintable(e.fullText()));
        return 2;
    }
}
