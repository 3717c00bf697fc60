/*
 * Implements the shared lookups over the session's connection. Each lookup builds one SQL
 * statement with values quoted through s() or sqlContains, opens a local db::Dataset (or the
 * caller's dataset, for the rent and deposit readers), and reports outcomes through the session's
 * message boxes. Party and vehicle lookups fill QTreeWidget rows whose column 0 is the number or
 * plate. JoinPlates and SplitPlates turn those rows into the slash-separated plate text and back,
 * and that text is also how 车辆出租 holds a rental's plates. Rent estimates run EstimateRent →
 * VehicleRates → RentFor on integer money units, and MoneyToChinese writes an amount in capital
 * numerals through capitalWhole and capitalBelowTenThousand; the list-view helpers touch no
 * database.
 */
#include "data/lookups.h"

#include <QComboBox>
#include <QHeaderView>
#include <QStringListModel>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>
#include <optional>

#include "data/session.h"
#include "data/sqltext.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/db/fieldtype.h"

namespace {

constexpr int kMaxPlates = 100;
constexpr int kMaxSplitItems = 255;

// Divides n by d (d > 0), rounding half away from zero.
qint64 divideRounded(__int128 n, __int128 d) {
    // Adding d to twice |n| before dividing by 2d rounds the magnitude half up, and the sign is
    // put back afterwards, so halves move away from zero. For n = 5 and d = 2, (10 + 2) / 4 = 3,
    // and n = -5 gives -3. For n = 4 and d = 3, 11 / 6 = 1.
    const __int128 q = (n < 0 ? -n : n) * 2 + d;
    const __int128 r = q / (2 * d);
    return static_cast<qint64>(n < 0 ? -r : r);
}

// Reads field from the current row as money. An empty result or a null field gives a default
// db::Money, which is how an unknown plate or a null price counts as 0.
db::Money moneyOf(db::Dataset& query, const QString& field) {
    if (query.isEmpty()) return {};
    db::Field f = query.fieldByName(field);
    return f.isNull() ? db::Money() : f.asMoney();
}

}  // namespace

// Every value spliced into a statement in this file goes through this or through sqlContains;
// table and column names do not.
QString Lookups::s(const QString& value) const {
    return sqlString(session_, value);
}

bool Lookups::LookupParty(QTreeWidget* list, const QString& number, bool exact, bool member) {
    // A blank number returns false before any query, leaving the list as it is.
    if (number.trimmed().isEmpty()) return false;
    const QString table = member ? QStringLiteral("会员档案") : QStringLiteral("客户档案");
    const QString key = member ? QStringLiteral("会员编号") : QStringLiteral("客户编号");
    const QString head = QStringLiteral("select * from [") + table + QStringLiteral("] where [") + key;
    db::Dataset query(&session_.connection());
    // Exact mode compares with =; otherwise a like built by sqlContains matches the number
    // anywhere in the key.
    query.open(exact ? head + QStringLiteral("] =") + s(number)
                     : head + QStringLiteral("] like ") + sqlContains(session_, number));
    if (query.isEmpty()) {
        session_.messages().error(
            member ? QStringLiteral("没有符合该编号的会员存在，请您核准会员编号是否填写正确！")
                   : QStringLiteral("没有符合该编号的客户存在，请您核准客户编号是否填写正确！"));
        // Returns true with nothing added: the message settles the entry, so the caller opens no
        // picker.
        return true;
    }
    // Several matches return before the blacklist check and before the list is cleared, so the
    // caller's picker starts from an unchanged list.
    if (query.recordCount() > 1) return false;
    query.first();
    if (query.fieldByName(QStringLiteral("黑名单")).asBoolean()) {
        session_.messages().error(member ? QStringLiteral("该会员已被列入黑名单！")
                                         : QStringLiteral("该客户已被列入黑名单！"));
        return false;
    }
    // The list is cleared only once a single party that is not blacklisted is certain. Its one row
    // holds the key in column 0 and the four personal fields in columns 1 to 4.
    list->clear();
    auto* item = new QTreeWidgetItem(list);
    item->setText(0, query.fieldByName(key).asString());
    int column = 1;
    for (const char* name : {"姓名", "性别", "证件", "证件号码"})
        item->setText(column++, query.fieldByName(QString::fromUtf8(name)).asString());
    return true;
}

QStringList Lookups::SplitPlates(const QString& plates) {
    QStringList out;
    // QString::split keeps empty pieces, and they are skipped here: "京A1/ /京B2/" gives 京A1 and
    // 京B2. The cap is tested before appending, so the 101st plate ends the scan.
    for (const QString& piece : plates.split(QLatin1Char('/'))) {
        const QString plate = piece.trimmed();
        if (plate.isEmpty()) continue;
        if (out.size() == kMaxPlates) break;
        out << plate;
    }
    return out;
}

QStringList Lookups::SplitSlashList(const QString& text) {
    QStringList items = text.split(QLatin1Char('/'));
    // split keeps the empty piece after a final "/", and it is dropped here: "a//b/" gives a, an
    // empty piece and b. An empty text splits into one empty piece, which is dropped as well,
    // giving no items.
    if (text.endsWith(QLatin1Char('/')) || text.isEmpty()) items.removeLast();
    if (items.size() > kMaxSplitItems) items = items.mid(0, kMaxSplitItems);
    return items;
}

bool Lookups::LookupVehicles(QTreeWidget* list, const QString& plates, bool search, QStringList* added) {
    // search chooses both the substring match and the status checks; false means an exact plate
    // without status checks.
    return LookupVehicles(list, plates, search ? PlateMatch::Contains : PlateMatch::Exact, search, added);
}

bool Lookups::LookupVehicles(QTreeWidget* list, const QString& plates, PlateMatch match, bool statusChecks,
                             QStringList* added) {
    // Each plate runs its own query. Rows added for earlier plates stay in the list when a later
    // plate ends the call with an early return.
    for (const QString& plate : SplitPlates(plates)) {
        db::Dataset query(&session_.connection());
        if (match == PlateMatch::Contains)
            query.open(QStringLiteral("select * from [车辆档案] where [车牌号] like ") +
                       sqlContains(session_, plate.trimmed()));
        else
            query.open(QStringLiteral("select * from [车辆档案] where [车牌号]=") + s(plate));
        if (query.isEmpty()) {
            session_.messages().error(
                QStringLiteral("没有符合该牌号的车辆存在，请您核准车牌号是否填写正确！"));
            // A plate with no vehicle ends the scan, and the plates after it are not looked up.
            return true;
        }
        if (query.recordCount() > 1) return false;
        query.first();
        const QString found = query.fieldByName(QStringLiteral("车牌号")).asString();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == found) return true;
        if (statusChecks) {
            const QString status = query.fieldByName(QStringLiteral("状态")).asString().trimmed();
            // A reserved vehicle needs the operator's confirmation, and declining ends the whole
            // scan. A rented vehicle is only skipped, and the next plate is tried.
            if (status == QStringLiteral("预租") &&
                !session_.messages().confirm(
                    QStringLiteral("该车已经被预租，您确信要选择此车吗？这样有可能导致客户租车冲突！")))
                return true;
            if (status == QStringLiteral("租出")) {
                session_.messages().error(QStringLiteral("该车已经租出，请您选择其他车辆！"));
                continue;
            }
        }
        auto* item = new QTreeWidgetItem(list);
        item->setText(0, found);
        int column = 1;
        for (const char* name : {"车型", "车名", "里程", "日限里程"})
            item->setText(column++, query.fieldByName(QString::fromUtf8(name)).asString());
        // Only vehicles actually appended reach *added, in the order they were added.
        if (added) *added << found;
    }
    return true;
}

void Lookups::setVehicleStatus(const QString& plate, const QString& status) {
    // The plate is trimmed here; the status is quoted as given.
    session_.connection().execute(QStringLiteral("update 车辆档案 set 状态=") + s(status) +
                                  QStringLiteral(" where 车牌号=") + s(plate.trimmed()));
}

void Lookups::SetStatusOfListed(QTreeWidget* list, const QString& status) {
    std::optional<db::Transaction> transaction;
    // A transaction is opened only when the caller holds none, so these updates join the caller's
    // transaction instead. The commit runs only after every update has returned.
    if (!session_.connection().inTransaction()) transaction.emplace(session_.connection());
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        setVehicleStatus(list->topLevelItem(i)->text(0), status);
    if (transaction) transaction->commit();
}

bool Lookups::SetStatusOfContract(const QString& contract, const QString& status) {
    db::Dataset query(&session_.connection());
    // Only the first row's 车牌号 is read. SplitPlates reads it as the rental's slash-separated
    // plates.
    query.open(QStringLiteral("select 车牌号 from 车辆出租 where 合同号=") + s(contract.trimmed()));
    if (query.isEmpty()) {
        session_.messages().error(QStringLiteral("车辆状态更新失败!"));
        return false;
    }
    query.first();
    const QStringList plates = SplitPlates(query.fieldByName(QStringLiteral("车牌号")).asString());
    std::optional<db::Transaction> transaction;
    if (!session_.connection().inTransaction()) transaction.emplace(session_.connection());
    // An empty stored plate list updates nothing and still returns true.
    for (const QString& plate : plates) setVehicleStatus(plate, status);
    if (transaction) transaction->commit();
    return true;
}

QString Lookups::JoinPlates(const QTreeWidget* list) {
    QString out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out += list->topLevelItem(i)->text(0) + QLatin1Char('/');
    return out;
}

bool Lookups::ValueAbsent(const QString& table, const QString& column, const QString& value) {
    db::Dataset query(&session_.connection());
    // Only value is quoted. table and column go into the statement as given after trimming, so
    // they have to be names in the database.
    query.open(QStringLiteral("select ") + column.trimmed() + QStringLiteral(" from ") + table.trimmed() +
               QStringLiteral(" where ") + column.trimmed() + QStringLiteral("=") + s(value.trimmed()));
    return query.isEmpty();
}

bool Lookups::CheckNumberUnique(const QString& number, bool customer) {
    db::Dataset query(&session_.connection());
    query.open(customer ? QStringLiteral("select * from 客户档案 where 客户编号=") + s(number)
                        : QStringLiteral("select * from 会员档案 where 会员编号=") + s(number));
    if (query.isEmpty()) return true;
    session_.messages().warning(QStringLiteral("该编号已存在,系统将重新生成一个编号,请您重新保存数据!"));
    return false;
}

double Lookups::HoursBetween(const QDateTime& a, const QDateTime& b) {
    // msecsTo is negative when b comes first, and the absolute value makes the order irrelevant.
    // For 90 minutes: 5,400,000 ms / 3,600,000 = 1.5.
    return std::abs(static_cast<double>(a.msecsTo(b))) / 3600000.0;
}

void Lookups::FillPlateList(QComboBox* box) {
    db::Dataset query(&session_.connection());
    query.open(QStringLiteral("select 车牌号 from 车辆档案 order by 车牌号"));
    QStringList plates;
    plates.reserve(query.recordCount());
    for (int row = 0; row < query.recordCount(); ++row) plates << query.text(row, 0);
    // The whole list in one model: 100,000 plates fill in a moment, where adding them one by one takes a
    // second.
    box->clear();
    // A QStringListModel the box already uses is reused; otherwise a new one, parented to the box,
    // replaces the box's model.
    auto* model = qobject_cast<QStringListModel*>(box->model());
    if (!model) {
        model = new QStringListModel(box);
        box->setModel(model);
    }
    model->setStringList(plates);
}

Lookups::RentRates Lookups::VehicleRates(const QString& plate, db::Dataset& query) {
    // Whatever the caller's dataset held is closed, and the dataset is bound to the session's
    // connection. It is left open on the vehicle's row for the caller.
    query.close();
    query.setConnection(&session_.connection());
    query.open(QStringLiteral("select * from [车辆档案] where [车牌号]=") + s(plate));
    query.first();
    return {moneyOf(query, QStringLiteral("时租价格")), moneyOf(query, QStringLiteral("日租价格")),
            moneyOf(query, QStringLiteral("月租价格")), moneyOf(query, QStringLiteral("年租价格"))};
}

db::Money Lookups::RentFor(const QString& kind, const RentRates& rates, const QDateTime& start,
                           const QDateTime& end) {
    // Whole seconds from start to end; when end is earlier this is negative, and so is the rent.
    const qint64 seconds = start.secsTo(end);
    // The product of price units and seconds is formed in 128 bits, divided by the seconds of one
    // rate unit, and rounded by divideRounded. Example: a daily price of 200 yuan (2,000,000
    // units) over 36 hours gives 2,000,000 × 129,600 / 86,400 = 3,000,000 units, which is 300
    // yuan.
    auto times = [seconds](db::Money price, qint64 secondsPerUnit) {
        return db::Money::fromUnits(
            divideRounded(static_cast<__int128>(price.units()) * seconds, secondsPerUnit));
    };
    if (kind == QStringLiteral("时租")) return times(rates.hourly, 3600);
    if (kind == QStringLiteral("日租")) return times(rates.daily, 86400);
    // 月租 and 年租 also divide by 86400, so their prices are multiplied by days, as 日租 is.
    if (kind == QStringLiteral("月租")) return times(rates.monthly, 86400);
    if (kind == QStringLiteral("年租")) return times(rates.yearly, 86400);
    return {};
}

db::Money Lookups::EstimateRent(const QString& plate, const QString& kind, db::Dataset& query,
                                const QString& end, const QString& start) {
    // The rates are read first. The query is therefore on the vehicle's row, and a database error
    // is thrown before either date is checked.
    const RentRates rates = VehicleRates(plate, query);
    const QDateTime to = db::datetext::parse(end.trimmed());
    const QDateTime from = db::datetext::parse(start.trimmed());
    // end is checked before start, so when both texts are bad the error names end.
    if (!to.isValid()) throw LookupError(QStringLiteral("不是有效的日期时间: ") + end);
    if (!from.isValid()) throw LookupError(QStringLiteral("不是有效的日期时间: ") + start);
    return RentFor(kind, rates, from, to);
}

db::Money Lookups::VehicleDeposit(const QString& plate, db::Dataset& query) {
    query.close();
    query.setConnection(&session_.connection());
    query.open(QStringLiteral("select * from [车辆档案] where [车牌号]=") + s(plate));
    query.first();
    return moneyOf(query, QStringLiteral("租车押金"));
}

namespace {

// Index i is the capital numeral of digit i. Index 0, 零, also fills zero gaps.
const QString kCapitalDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");

// A whole number below 10,000 in capital numerals: 1005 -> 壹仟零伍, 1050 -> 壹仟零伍拾. The zeros
// inside collapse to one 零; zeros at its end are not written.
QString capitalBelowTenThousand(std::int64_t n) {
    static const QString units[] = {QString(), QStringLiteral("拾"), QStringLiteral("佰"),
                                    QStringLiteral("仟")};
    QString out;
    bool zero = false;
    // Digits run from the thousands place down. A zero sets the gap flag only after something has
    // been written, so leading zeros vanish: 105 gives 壹佰零伍. A gap is written only before a later
    // nonzero digit. 0 gives the empty text, a case the callers avoid.
    for (int place = 3; place >= 0; --place) {
        std::int64_t power = 1;
        for (int i = 0; i < place; ++i) power *= 10;
        const auto digit = static_cast<int>(n / power % 10);
        if (digit == 0) {
            zero = !out.isEmpty();
            continue;
        }
        if (zero) out += kCapitalDigits.at(0);
        zero = false;
        out += kCapitalDigits.at(digit) + units[place];
    }
    return out;
}

// A whole number above zero in capital numerals, in sections of 亿 and 万: 100010000 -> 壹亿零壹万. A
// section that starts with zeros after a higher one gets one 零.
QString capitalWhole(std::int64_t n) {
    static constexpr std::int64_t kWan = 10000;
    static constexpr std::int64_t kYi = kWan * kWan;
    // Below 万 no section is needed. Otherwise the number splits at 亿 once it reaches 100,000,000,
    // and at 万 below that. high is written recursively, so it can carry its own 万.
    if (n < kWan) return capitalBelowTenThousand(n);
    const bool yi = n >= kYi;
    const std::int64_t section = yi ? kYi : kWan;
    const std::int64_t high = n / section;
    const std::int64_t low = n % section;
    QString out = capitalWhole(high) + (yi ? QStringLiteral("亿") : QStringLiteral("万"));
    if (low == 0) return out;
    // A low part smaller than a tenth of the section starts with zeros, which
    // capitalBelowTenThousand drops, so one 零 is written here. For 20500 this gives 贰万, then 零,
    // then 伍佰.
    if (low < section / 10) out += kCapitalDigits.at(0);
    return out + capitalWhole(low);
}

}  // namespace

QString Lookups::MoneyToChinese(db::Money amount) {
    const bool negative = amount.isNegative();
    // Rounded to the fen, half away from zero: receipts show yuan, jiao and fen.
    const std::int64_t units = negative ? -amount.units() : amount.units();
    // A fen is 100 units, so adding 50 before dividing rounds the magnitude. For 10.015 yuan:
    // 100150 units give 1002 fen, that is 10 yuan, 0 jiao and 2 fen, written 壹拾圆零贰分.
    const std::int64_t fen = (units + 50) / 100;
    const std::int64_t whole = fen / 100;
    const auto jiao = static_cast<int>(fen / 10 % 10);
    const auto cents = static_cast<int>(fen % 10);

    // 负 is written only when something is left after rounding. A negative amount below half a fen
    // therefore reads 零圆整.
    QString out = negative && fen != 0 ? QStringLiteral("负") : QString();
    if (jiao == 0 && cents == 0)
        return out + (whole == 0 ? QStringLiteral("零") : capitalWhole(whole)) + QStringLiteral("圆整");
    if (whole > 0) out += capitalWhole(whole) + QStringLiteral("圆");
    if (jiao > 0) out += kCapitalDigits.at(jiao) + QStringLiteral("角");
    if (cents > 0) {
        // A zero 角 between the yuan and the 分 becomes 零. With no yuan part nothing comes before 分.
        if (jiao == 0 && whole > 0) out += kCapitalDigits.at(0);
        out += kCapitalDigits.at(cents) + QStringLiteral("分");
    }
    return out;
}

QString Lookups::RentalRemark(const QString& contract) {
    // A remark that cannot be read is an error, never an empty remark: a screen that adds to the remark and
    // stores it would otherwise wipe out what is there.
    db::Dataset query(&session_.connection());
    query.open(QStringLiteral("select 备注 from 车辆出租 where 合同号=") + s(contract.trimmed()));
    // When no rental row exists, the result is the empty text. A failing query is not caught here.
    if (query.isEmpty()) return QString();
    query.first();
    // Only the first row's remark is returned.
    return query.field(0).asString();
}

bool Lookups::SetRentalRemark(const QString& contract, const QString& remark) {
    const QString failed = QStringLiteral("备注存储失败！");
    try {
        // execute returns the count of changed rows. 0 means no rental has this number, and it is
        // reported without a database reason.
        const qint64 changed =
            session_.connection().execute(QStringLiteral("update 车辆出租 set 备注=") + s(remark.trimmed()) +
                                          QStringLiteral(" where 合同号=") + s(contract.trimmed()));
        if (changed > 0) return true;
        session_.messages().error(failed);
    } catch (const db::DbError& e) {
        // A failing statement is reported with the database's message on a second line. Both
        // failure paths end at false.
        session_.messages().error(failed + QLatin1Char('\n') + e.message());
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------
// List-view conveniences

void Lookups::PlaceEditorOverColumn(const QTreeWidget* list, QWidget* editor, int column) {
    // A hidden editor is left where it is. Only x and width change; the editor keeps its own y and
    // height.
    if (!editor->isVisible()) return;
    // The column's left edge from the header is in viewport coordinates. It goes through global
    // coordinates into the editor's parent, or stays global for an editor with no parent.
    const QPoint global =
        list->viewport()->mapToGlobal(QPoint(list->header()->sectionViewportPosition(column), 0));
    const int left = editor->parentWidget() ? editor->parentWidget()->mapFromGlobal(global).x() : global.x();
    editor->setGeometry(left, editor->y(), list->columnWidth(column), editor->height());
}

bool Lookups::PlaceEditorOverItem(const QTreeWidget* list, QWidget* editor, int column) {
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    // Only the first selected row is used. With no selection the editor is hidden, and false tells
    // the caller there is no cell to edit.
    if (selected.isEmpty()) {
        editor->hide();
        return false;
    }
    // Exactly over the cell: the row's rectangle in the viewport, the column's section, mapped to the
    // editor's parent.
    const QRect row = list->visualItemRect(selected.first());
    const QRect cell(list->header()->sectionViewportPosition(column), row.top(), list->columnWidth(column),
                     row.height());
    const QPoint global = list->viewport()->mapToGlobal(cell.topLeft());
    const QPoint topLeft = editor->parentWidget() ? editor->parentWidget()->mapFromGlobal(global) : global;
    editor->setGeometry(QRect(topLeft, cell.size()));
    // show and raise put the sibling editor above the list view so that it covers the cell.
    editor->show();
    editor->raise();
    return true;
}

bool Lookups::SetSubItemAt(QTreeWidget* list, const QPoint& point, int subItem, const QString& text,
                           const QString& fallback) {
    QTreeWidgetItem* item = list->itemAt(point);
    // A point that hits no row sets nothing.
    if (!item) return false;
    // Sub-items count from column 1, column 0 being the caption: subItem 0 sets column 1.
    item->setText(subItem + 1, text.isEmpty() ? fallback : text);
    return true;
}

bool Lookups::HitsCheckBox(int x, int y, const QTreeWidget* list) {
    const QPoint point(x, y);
    QTreeWidgetItem* item = list->itemAt(point);
    // A row shows a check box only once its check state is set.
    if (!item || !item->data(0, Qt::CheckStateRole).isValid()) return false;
    // The style option imitates how the list draws column 0 of this row, with a check indicator
    // and text. The style then reports the indicator's rectangle where the list paints it, limited
    // to column 0's width, and the point hits when it lies inside.
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.rect = list->visualItemRect(item);
    option.rect.setWidth(list->columnWidth(0));
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = item->text(0);
    option.checkState = item->checkState(0);
    const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
    return box.contains(point);
}
