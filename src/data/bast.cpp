/*
 * Builds SQL fragments for either Access or SQL Server, as chosen by SetDBObject, and numbers new
 * keys. The dialect kind and the date and string delimiters it sets are shared by every builder,
 * so SetDBObject must run before them; the date builders take today from the clock. NextKey and
 * NextDateSerial read a column's values through firstColumn and compute the next number as decimal
 * text of any length, so no integer size limits them.
 */
#include "bast.h"

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/ui/services.h"

namespace {

bool isDecimalNumber(const QString& text) {
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

QString withoutLeadingZeros(const QString& digits) {
    qsizetype i = 0;
    while (i + 1 < digits.size() && digits[i] == u'0') ++i;
    return digits.mid(i);
}

// Keeps in *largest the numerically larger of *largest and digits (both decimal digit strings, compared
// without limit of size).
void keepLarger(QString* largest, const QString& digits) {
    const QString candidate = withoutLeadingZeros(digits);
    // A longer string is larger, and equal lengths compare as text, which matches numeric order
    // for digits. Example: 100 beats 99.
    if (largest->isEmpty() || candidate.size() > largest->size() ||
        (candidate.size() == largest->size() && candidate > *largest))
        *largest = candidate;
}

QString incremented(const QString& digits) {
    QString result = digits;
    for (qsizetype i = result.size() - 1; i >= 0; --i) {
        if (result[i] != u'9') {
            result[i] = QChar(result[i].unicode() + 1);
            return result;
        }
        result[i] = u'0';
    }
    // All nines carry out: 99 becomes 00, then 100.
    return u'1' + result;
}

QString padded(const QString& number, int width) {
    // Never truncates: a number longer than width comes back whole.
    return number.size() >= width ? number : QString(width - number.size(), u'0') + number;
}

// Runs query on connection and returns the values of its first column (nulls left out).
QStringList firstColumn(db::Connection* connection, const QString& query) {
    // Callers see a missing connection as a DbError, just like a failing query.
    if (!connection) throw db::DbError(QStringLiteral("没有数据库连接"), query);
    db::Dataset dataset(connection);
    dataset.open(query);
    QStringList values;
    values.reserve(dataset.recordCount());
    for (int row = 0; row < dataset.recordCount(); ++row)
        if (!dataset.isNull(row, 0)) values << dataset.text(row, 0);
    return values;
}

}  // namespace

TBast::TBast(ui::Clock* clock, ui::MessageService* messages) : clock_(clock), messages_(messages) {}

void TBast::SetDBObject(TDBObject kind) {
    kind_ = kind;
    if (kind == pAccess) {
        dateDelimiter_ = QStringLiteral("#");
        strDelimiter_ = QStringLiteral("\"");
    } else if (kind == pMSSQL) {
        dateDelimiter_ = QStringLiteral("'");
        strDelimiter_ = QStringLiteral("'");
    }
}

std::optional<QString> TBast::TrueLiteral() const {
    if (kind_ == pAccess) return QStringLiteral("True");
    if (kind_ == pMSSQL) return QStringLiteral("1");
    // Other kinds have no literal; addOperator then falls back to 1 or 0.
    return std::nullopt;
}

std::optional<QString> TBast::FalseLiteral() const {
    if (kind_ == pAccess) return QStringLiteral("False");
    if (kind_ == pMSSQL) return QStringLiteral("0");
    return std::nullopt;
}

QString TBast::today() const {
    return clock_->today().toString(QStringLiteral("yyyy-MM-dd"));
}

QString TBast::NullSum(const QString& x) const {
    const QString e = x.trimmed();
    // Access's isnull takes one argument and only tests, so iif chooses between 0 and the repeated
    // expression.
    if (isAccess()) return "iif(isnull(sum(" + e + ")),0,sum(" + e + "))";
    return "isnull(sum(" + e + "),0)";
}

QString TBast::NullCount(const QString& x) const {
    const QString e = x.trimmed();
    if (isAccess()) return "iif(isnull(count(" + e + ")),0,count(" + e + "))";
    return "isnull(count(" + e + "),0)";
}

QString TBast::NullNumber(const QString& x) const {
    const QString e = x.trimmed();
    if (isAccess()) return "iif(isnull(" + e + "),0," + e + ")";
    return "isnull(" + e + ",0)";
}

QString TBast::DateOrToday(const QString& x) const {
    const QString e = x.trimmed();
    if (isAccess()) return "iif(isnull(" + e + "),#" + today() + "#," + e + ")";
    return "isnull(" + e + ",'" + today() + "')";
}

QString TBast::DateOnly(const QString& x) const {
    const QString d = DateOrToday(x);
    if (isAccess()) return "CDate(Format(" + d + ",\"yyyy-MM-dd\"))";
    // Style 23 of CONVERT gives yyyy-mm-dd, so both dialects drop the time of day.
    return "CONVERT(varchar, " + d + ",23)";
}

std::optional<QString> TBast::NullSafe(const QString& x, const QString& kind) const {
    if (kind == QLatin1String("sum")) return NullSum(x);
    if (kind == QLatin1String("count")) return NullCount(x);
    if (kind == QLatin1String("num")) return NullNumber(x);
    if (kind == QLatin1String("date")) return DateOrToday(x);
    if (kind == QLatin1String("str")) {
        const QString e = x.trimmed();
        // Two delimiters in a row form the dialect's empty string literal.
        const QString empty = strDelimiter_ + strDelimiter_;
        if (isAccess()) return "iif(isnull(" + e + ")," + empty + "," + e + ")";
        return "isnull(" + e + "," + empty + ")";
    }
    // Unknown kinds give no expression.
    return std::nullopt;
}

QString TBast::NextKey(const QString& table, const QString& column, int width) {
    const QString query = "select " + column + " from " + table + " order by " + column;
    QStringList values;
    try {
        values = firstColumn(connection_, query);
    } catch (const db::DbError&) {
        messages_->show(ui::MessageKind::Error, QStringLiteral("系统提示"),
                        QStringLiteral("SQL内容:") + query.trimmed() + QStringLiteral("参数有误！"));
        // After a reported failure the numbering starts again as if the column were empty, giving
        // 1 padded to width.
        values.clear();
    }
    // The largest value that is a whole number, whatever the text order puts last: "100000" follows
    // "99999", and a value typed by hand that is no number does not stop the numbering.
    QString largest;
    for (const QString& value : values) {
        const QString v = value.trimmed();
        if (isDecimalNumber(v)) keepLarger(&largest, v);
    }
    // Example: values 0098, 99999 and abc with width 6 give largest 99999 and result 100000; with
    // only 41 the result is 000042.
    return padded(largest.isEmpty() ? QStringLiteral("1") : incremented(largest), width);
}

QString TBast::NextDateSerial(const QString& table, const QString& column, int width) {
    const QString prefix = clock_->today().toString(QStringLiteral("yyyyMMdd"));
    const QString query = "select [" + column + "] from [" + table + "] where [" + column + "] like " +
                          strDelimiter_ + prefix + "%" + strDelimiter_ + " order by [" + column + "]";
    QString largest;
    // Unlike NextKey, a failing query here throws to the caller.
    for (const QString& value : firstColumn(connection_, query)) {
        const QString v = value.trimmed();
        if (!v.startsWith(prefix)) continue;
        // Example: today's prefix followed by 007 and by 012 gives counter 12, so width 3 yields
        // the prefix then 013.
        const QString counter = v.mid(prefix.size());
        if (isDecimalNumber(counter)) keepLarger(&largest, counter);
    }
    return (prefix + padded(largest.isEmpty() ? QStringLiteral("1") : incremented(largest), width)).trimmed();
}

int TBast::ShowQueryDialog(const QString& tables, const QString& fields, int mode, db::Dataset* dataset,
                           const QString& join) {
    // Without a dialog function set, the call does nothing and returns 0.
    return queryDialog_ ? queryDialog_(*this, tables, fields, mode, dataset, join) : 0;
}
