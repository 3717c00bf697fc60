/*
 * Keeps the vehicle handover sheets of a rental: the rent-out (出车) and return (收车) inspections of
 * each vehicle, with their damage marks, accessories, fuel, signature and photos. startSheet
 * builds a fresh sheet from the vehicle record, the accessory list, the vehicle's open damage and,
 * for a return, the rent-out sheet; storeSheet writes it once, inside a transaction, with new
 * damage rows, link rows and photos; loadSheet reads back the latest stored sheet. compareSheets
 * turns a rent-out and a return sheet into the differences shown to the operator. Lists are kept
 * as text joined by '、', and pictures and signatures as base64 text.
 */
#include "rental/handover.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>

#include "data/session.h"
#include "data/sqltext.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"

namespace rental {

namespace {

// Table names used by openForAppend; the queries spell the same names inline, so a rename must
// change both.
const QString kSheets = QStringLiteral("车辆交验单");
const QString kDamage = QStringLiteral("车辆损伤");
const QString kSheetMarks = QStringLiteral("交验损伤");
const QString kPhotos = QStringLiteral("交验照片");
// Separator of the accessory list columns; a name that contains it would come back from listOf as
// two names.
const QChar kListSeparator = u'、';

QString listText(const QStringList& items) {
    return items.join(kListSeparator);
}
// SkipEmptyParts makes an empty column an empty list, and "A、、B" gives {"A","B"}.
QStringList listOf(const QString& text) {
    return text.split(kListSeparator, Qt::SkipEmptyParts);
}

// Ids are integers, so they go into the SQL as bare numbers with no quoting.
QString idLiteral(qint64 id) {
    return QString::number(id);
}

// The always-false condition opens the table's columns without fetching a row, so the appended row
// can be filled by field name and posted.
void openForAppend(db::Dataset& row, const QString& table) {
    row.open(QStringLiteral("select * from [") + table + QStringLiteral("] where 1=0"));
    row.append();
}

// Latin-1 is enough because base64 output is plain ASCII.
QString base64(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64());
}
QByteArray fromBase64(const QString& text) {
    return QByteArray::fromBase64(text.toLatin1());
}

// Reads the dataset's current row; a 部位 text that matches no view falls back to the top view.
// isNew and storedPhotos are left at their defaults for the caller to set.
DamageMark markFromRow(db::Dataset& q) {
    DamageMark m;
    m.id = q.fieldByName(QStringLiteral("ID")).asInteger();
    m.view = vehicleViewFromText(q.fieldByName(QStringLiteral("部位")).asString()).value_or(VehicleView::Top);
    m.x = q.fieldByName(QStringLiteral("X")).asFloat();
    m.y = q.fieldByName(QStringLiteral("Y")).asFloat();
    m.kind = q.fieldByName(QStringLiteral("损伤类型")).asString();
    m.size = q.fieldByName(QStringLiteral("大小")).asString();
    m.note = q.fieldByName(QStringLiteral("备注")).asString();
    return m;
}

// The number of stored photos of each mark.
void countPhotos(Session& session, std::vector<DamageMark>& marks) {
    // An empty list returns early, since it would leave an empty "in ()" list in the SQL.
    if (marks.empty()) return;
    QStringList ids;
    for (const DamageMark& m : marks) ids << idLiteral(m.id);
    db::Dataset q(&session.connection());
    q.open(QStringLiteral("select [车损编号], count(*) as n from [交验照片] where [车损编号] in (") +
           ids.join(u',') + QStringLiteral(") group by [车损编号]"));
    // One grouped query serves all marks; a mark with no photo row gets no result row and keeps
    // its storedPhotos value.
    for (q.first(); !q.eof(); q.next()) {
        const qint64 id = q.field(0).asInteger();
        for (DamageMark& m : marks)
            if (m.id == id) m.storedPhotos = static_cast<int>(q.field(1).asInteger());
    }
}

// Several sheets of one contract, plate and kind are resolved to the newest: ids are sorted
// descending and the first row is taken.
std::optional<qint64> sheetId(Session& session, const QString& contract, const QString& plate,
                              HandoverKind kind) {
    db::Dataset q(&session.connection());
    q.open(QStringLiteral("select [ID] from [车辆交验单] where [合同号]=") + sqlString(session, contract) +
           QStringLiteral(" and [车牌号]=") + sqlString(session, plate) + QStringLiteral(" and [交验类型]=") +
           sqlString(session, handoverKindText(kind)) + QStringLiteral(" order by [ID] desc"));
    if (q.isEmpty()) return std::nullopt;
    q.first();
    return q.field(0).asInteger();
}

// Each new JPEG becomes one row holding a thumbnail reduced to kThumbnailSide and the full bytes;
// afterwards newPhotos is moved into the storedPhotos count, so storing the mark again adds no
// duplicates.
void storePhotos(Session& session, qint64 markId, qint64 sheetId, DamageMark& mark) {
    for (const QByteArray& jpeg : mark.newPhotos) {
        QImage image;
        image.loadFromData(jpeg);
        db::Dataset row(&session.connection());
        openForAppend(row, kPhotos);
        row.fieldByName(QStringLiteral("车损编号")).setInteger(markId);
        row.fieldByName(QStringLiteral("交验单")).setInteger(sheetId);
        row.fieldByName(QStringLiteral("缩略图")).setString(base64(reducedPicture(image, kThumbnailSide)));
        row.fieldByName(QStringLiteral("图片")).setString(base64(jpeg));
        row.post();
    }
    mark.storedPhotos += static_cast<int>(mark.newPhotos.size());
    mark.newPhotos.clear();
}

}  // namespace

// Every kind other than Out reads 收车; sheetHistory and contractSheets map stored text back by
// comparing with the In text, so any other text is read as Out.
QString handoverKindText(HandoverKind kind) {
    return kind == HandoverKind::Out ? QStringLiteral("出车") : QStringLiteral("收车");
}

QString vehicleViewText(VehicleView view) {
    switch (view) {
        case VehicleView::Top:
            return QStringLiteral("俯视");
        case VehicleView::Left:
            return QStringLiteral("左侧");
        case VehicleView::Right:
            return QStringLiteral("右侧");
    }
    // Reached only for a value outside the three views; the empty text maps back to no view.
    return QString();
}

// Inverse of vehicleViewText; text matching none of the three views gives nullopt.
std::optional<VehicleView> vehicleViewFromText(const QString& text) {
    for (VehicleView v : {VehicleView::Top, VehicleView::Left, VehicleView::Right})
        if (vehicleViewText(v) == text) return v;
    return std::nullopt;
}

// Built once on the first call and handed out by reference.
const QStringList& damageKinds() {
    static const QStringList kinds{QStringLiteral("划痕"), QStringLiteral("凹陷"), QStringLiteral("裂纹"),
                                   QStringLiteral("缺失"), QStringLiteral("其他")};
    return kinds;
}

const QStringList& damageSizes() {
    static const QStringList sizes{QStringLiteral("小（5厘米以下）"), QStringLiteral("中（5-20厘米）"),
                                   QStringLiteral("大（20厘米以上）")};
    return sizes;
}

// Fuel is in eighths of a tank: 3 gives "3/8", kFullTank or more gives 满箱, zero or less gives 空箱.
QString fuelText(int eighths) {
    if (eighths >= kFullTank) return QStringLiteral("满箱");
    if (eighths <= 0) return QStringLiteral("空箱");
    return QStringLiteral("%1/8").arg(eighths);
}

QStringList HandoverSheet::missingAccessories() const {
    QStringList missing;
    for (const AccessoryCheck& a : accessories)
        if (!a.present) missing << a.name;
    return missing;
}

// One text line per difference, in this order: new damage, fuel shortfall, missing accessories.
QStringList HandoverDifferences::lines() const {
    QStringList result;
    for (const DamageMark& m : newDamage)
        result << QStringLiteral("新增损伤：%1 %2 %3").arg(vehicleViewText(m.view), m.kind, m.size);
    if (fuelLower())
        result << QStringLiteral("油量不足：出车%1，收车%2").arg(fuelText(fuelOut), fuelText(fuelIn));
    for (const QString& a : missingAccessories) result << QStringLiteral("缺少附件：") + a;
    return result;
}

// Only return-sheet marks flagged isNew count as new damage. An accessory already missing at
// rent-out is not charged to the return: out missing {jack}, in missing {jack, triangle} gives
// only triangle.
HandoverDifferences compareSheets(const HandoverSheet& out, const HandoverSheet& in) {
    HandoverDifferences d;
    d.fuelOut = out.fuel;
    d.fuelIn = in.fuel;
    for (const DamageMark& m : in.marks)
        if (m.isNew) d.newDamage.push_back(m);
    const QStringList missingOut = out.missingAccessories();
    for (const QString& a : in.missingAccessories())
        if (!missingOut.contains(a)) d.missingAccessories << a;
    return d;
}

// Scales down only when the longer side exceeds maxSide, keeping the aspect ratio: 4000x3000 with
// maxSide 200 becomes 200x150, while smaller images keep their size. A null image gives empty
// bytes; otherwise the image is converted to RGB32 and saved as JPEG at quality 80.
QByteArray reducedPicture(const QImage& image, int maxSide) {
    if (image.isNull()) return {};
    QImage scaled = image;
    if (std::max(image.width(), image.height()) > maxSide)
        scaled = image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    scaled.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", 80);
    return bytes;
}

// Keeps the QString as well, besides the std::string that what() reports.
HandoverRefused::HandoverRefused(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

// Names are trimmed, and empty or repeated names are dropped; the table's ID order is kept.
QStringList accessoryList(Session& session) {
    db::Dataset q(&session.connection());
    q.open(QStringLiteral("select [附件] from [随车附件] order by [ID]"));
    QStringList names;
    for (q.first(); !q.eof(); q.next()) {
        const QString name = q.field(0).asString().trimmed();
        if (!name.isEmpty() && !names.contains(name)) names << name;
    }
    return names;
}

// Only damage not yet repaired ([已修复]=0), in ID order, with photo counts filled in.
std::vector<DamageMark> currentDamage(Session& session, const QString& plate) {
    db::Dataset q(&session.connection());
    q.open(QStringLiteral("select * from [车辆损伤] where [车牌号]=") + sqlString(session, plate) +
           QStringLiteral(" and [已修复]=0 order by [ID]"));
    std::vector<DamageMark> marks;
    for (q.first(); !q.eof(); q.next()) marks.push_back(markFromRow(q));
    countPhotos(session, marks);
    return marks;
}

// The sheet starts with the current time and operator, every listed accessory marked present, and
// the vehicle's unrepaired damage.
HandoverSheet startSheet(Session& session, const QString& contract, const QString& plate, HandoverKind kind) {
    HandoverSheet sheet;
    sheet.contract = contract;
    sheet.plate = plate;
    sheet.kind = kind;
    sheet.time = session.clock().now();
    sheet.operatorName = session.OperatorName;
    for (const QString& name : accessoryList(session)) sheet.accessories.push_back({name, true});
    sheet.marks = currentDamage(session, plate);
    if (kind == HandoverKind::Out) {
        // The odometer as the rent-out entered it on the vehicle: entered once.
        db::Dataset car(&session.connection());
        car.open(QStringLiteral("select [里程] from [车辆档案] where [车牌号]=") + sqlString(session, plate));
        if (!car.isEmpty() && !car.field(0).isNull()) sheet.mileage = car.field(0).asInteger();
    }
    if (kind == HandoverKind::In) {
        // With no stored rent-out sheet, a return sheet keeps the default fuel and all accessories
        // present.
        if (std::optional<HandoverSheet> out = loadSheet(session, contract, plate, HandoverKind::Out)) {
            sheet.fuel = out->fuel;
            // The accessories as they were handed out, and any the list has gained since.
            std::vector<AccessoryCheck> checks = out->accessories;
            // Keeps the rent-out sheet's entries and flags, and appends list names the rent-out
            // sheet lacks; names dropped from the list since rent-out stay on the sheet.
            for (const AccessoryCheck& a : sheet.accessories) {
                bool listed = false;
                for (const AccessoryCheck& c : checks) listed = listed || c.name == a.name;
                if (!listed) checks.push_back(a);
            }
            sheet.accessories = checks;
        }
    }
    return sheet;
}

// Returns nullopt when no sheet of that kind exists. Accessories come back as the present ones
// first and then the missing ones, so the order they were checked in is not kept.
std::optional<HandoverSheet> loadSheet(Session& session, const QString& contract, const QString& plate,
                                       HandoverKind kind) {
    const std::optional<qint64> id = sheetId(session, contract, plate, kind);
    if (!id) return std::nullopt;
    db::Dataset q(&session.connection());
    q.open(QStringLiteral("select * from [车辆交验单] where [ID]=") + idLiteral(*id));
    q.first();
    HandoverSheet s;
    s.id = *id;
    s.contract = q.fieldByName(QStringLiteral("合同号")).asString();
    s.plate = q.fieldByName(QStringLiteral("车牌号")).asString();
    s.kind = kind;
    s.time = q.fieldByName(QStringLiteral("交验时间")).asDateTime();
    s.operatorName = q.fieldByName(QStringLiteral("操作员")).asString();
    const db::Field mileage = q.fieldByName(QStringLiteral("里程"));
    if (!mileage.isNull()) s.mileage = mileage.asInteger();
    // Fuel is stored already clamped by storeSheetIn.
    s.fuel = static_cast<int>(q.fieldByName(QStringLiteral("油量")).asInteger());
    for (const QString& a : listOf(q.fieldByName(QStringLiteral("附件")).asString()))
        s.accessories.push_back({a, true});
    for (const QString& a : listOf(q.fieldByName(QStringLiteral("缺少附件")).asString()))
        s.accessories.push_back({a, false});
    s.notes = q.fieldByName(QStringLiteral("备注")).asString();
    // A sheet saved with no signature has a null column, and this decodes to empty bytes.
    s.signature = fromBase64(q.fieldByName(QStringLiteral("签名")).asString());
    s.damageCharge = q.fieldByName(QStringLiteral("损伤费")).asMoney();
    s.refuelCharge = q.fieldByName(QStringLiteral("加油费")).asMoney();

    // Marks come through the link table in their 序号 order, each carrying the sheet's 新增 flag.
    db::Dataset marks(&session.connection());
    marks.open(QStringLiteral(
                   "select d.*, s.[新增] from [交验损伤] s inner join [车辆损伤] d on d.[ID]=s.[车损编号] "
                   "where s.[交验单]=") +
               idLiteral(*id) + QStringLiteral(" order by s.[序号]"));
    for (marks.first(); !marks.eof(); marks.next()) {
        DamageMark m = markFromRow(marks);
        m.isNew = marks.fieldByName(QStringLiteral("新增")).asBoolean();
        s.marks.push_back(m);
    }
    countPhotos(session, s.marks);
    return s;
}

// Opens no transaction of its own; storeSheet supplies it. All writes go to the copy, and the
// caller's sheet is replaced only at the end, so an exception leaves it unchanged.
void storeSheetIn(Session& session, HandoverSheet& sheet) {
    db::Connection& connection = session.connection();
    HandoverSheet stored = sheet;
    // A contract, plate and kind that already have a sheet are refused, so each inspection is
    // stored once.
    if (sheetId(session, sheet.contract, sheet.plate, sheet.kind))
        throw HandoverRefused(QStringLiteral("车辆[") + sheet.plate + QStringLiteral("]的") +
                              handoverKindText(sheet.kind) +
                              QStringLiteral("交验单已经保存，不能再次保存！"));
    QStringList present;
    for (const AccessoryCheck& a : sheet.accessories)
        if (a.present) present << a.name;
    db::Dataset row(&connection);
    openForAppend(row, kSheets);
    row.fieldByName(QStringLiteral("合同号")).setString(sheet.contract);
    row.fieldByName(QStringLiteral("车牌号")).setString(sheet.plate);
    row.fieldByName(QStringLiteral("交验类型")).setString(handoverKindText(sheet.kind));
    row.fieldByName(QStringLiteral("交验时间")).setDateTime(sheet.time);
    row.fieldByName(QStringLiteral("操作员")).setString(sheet.operatorName);
    if (sheet.mileage) row.fieldByName(QStringLiteral("里程")).setInteger(*sheet.mileage);
    // Fuel is clamped into 0..kFullTank here, and mark positions into 0..1 below.
    row.fieldByName(QStringLiteral("油量")).setInteger(std::clamp(sheet.fuel, 0, kFullTank));
    row.fieldByName(QStringLiteral("附件")).setString(listText(present));
    row.fieldByName(QStringLiteral("缺少附件")).setString(listText(sheet.missingAccessories()));
    row.fieldByName(QStringLiteral("备注")).setString(sheet.notes);
    if (!sheet.signature.isEmpty())
        row.fieldByName(QStringLiteral("签名")).setString(base64(sheet.signature));
    row.fieldByName(QStringLiteral("损伤费")).setMoney(sheet.damageCharge);
    row.fieldByName(QStringLiteral("加油费")).setMoney(sheet.refuelCharge);
    row.post();
    // The new sheet's id is read back from the posted row; the mark and photo rows below need it.
    stored.id = row.fieldByName(QStringLiteral("ID")).asInteger();

    // Numbers the links 1, 2, 3 in the marks' order, which loadSheet uses to restore that order.
    int number = 0;
    for (DamageMark& m : stored.marks) {
        // Id 0 means the mark is not yet in 车辆损伤. It is inserted there, tied to this sheet as the
        // one that found it, and flagged new. Marks that already exist keep the isNew flag they
        // carry.
        if (m.id == 0) {
            db::Dataset mark(&connection);
            openForAppend(mark, kDamage);
            mark.fieldByName(QStringLiteral("车牌号")).setString(sheet.plate);
            mark.fieldByName(QStringLiteral("部位")).setString(vehicleViewText(m.view));
            mark.fieldByName(QStringLiteral("X")).setValue(std::clamp(m.x, 0.0, 1.0));
            mark.fieldByName(QStringLiteral("Y")).setValue(std::clamp(m.y, 0.0, 1.0));
            mark.fieldByName(QStringLiteral("损伤类型")).setString(m.kind);
            mark.fieldByName(QStringLiteral("大小")).setString(m.size);
            mark.fieldByName(QStringLiteral("备注")).setString(m.note);
            mark.fieldByName(QStringLiteral("发现交验单")).setInteger(stored.id);
            mark.fieldByName(QStringLiteral("发现时间")).setDateTime(sheet.time);
            mark.post();
            m.id = mark.fieldByName(QStringLiteral("ID")).asInteger();
            m.isNew = true;
        }
        // Every mark on the sheet, old or new, gets a link row, so the sheet records the full
        // state of the vehicle.
        connection.execute(
            QStringLiteral("insert into [交验损伤] ([交验单],[车损编号],[序号],[新增]) values (") +
            idLiteral(stored.id) + u',' + idLiteral(m.id) + u',' + QString::number(++number) + u',' +
            (m.isNew ? QStringLiteral("1") : QStringLiteral("0")) + u')');
        storePhotos(session, m.id, stored.id, m);
    }
    sheet = std::move(stored);
}

// The commit runs only when storeSheetIn returns. After it, the caller's sheet holds the stored
// ids and has its newPhotos emptied.
void storeSheet(Session& session, HandoverSheet& sheet) {
    HandoverSheet stored = sheet;
    db::Transaction transaction(session.connection());
    storeSheetIn(session, stored);
    transaction.commit();
    sheet = std::move(stored);
}

db::Money HandoverSheet::charges() const {
    return damageCharge + refuelCharge;
}

// Thumbnails only, in ID order; photo() fetches one full picture.
std::vector<StoredPhoto> photoThumbnails(Session& session, qint64 markId) {
    db::Dataset q(&session.connection());
    q.open(QStringLiteral("select [ID], [缩略图] from [交验照片] where [车损编号]=") + idLiteral(markId) +
           QStringLiteral(" order by [ID]"));
    std::vector<StoredPhoto> photos;
    for (q.first(); !q.eof(); q.next()) {
        StoredPhoto p;
        p.id = q.field(0).asInteger();
        p.thumbnail.loadFromData(fromBase64(q.field(1).asString()));
        photos.push_back(p);
    }
    return photos;
}

// An unknown id or data that cannot be decoded gives a null image.
QImage photo(Session& session, qint64 photoId) {
    db::Dataset q(&session.connection());
    q.open(QStringLiteral("select [图片] from [交验照片] where [ID]=") + idLiteral(photoId));
    QImage image;
    if (!q.isEmpty()) {
        q.first();
        image.loadFromData(fromBase64(q.field(0).asString()));
    }
    return image;
}

// One update in a transaction sets every listed mark as repaired on that day and ties it to the
// repair record; an empty list writes nothing.
void clearDamage(Session& session, const std::vector<qint64>& markIds, const QDate& day, qint64 repairId) {
    if (markIds.empty()) return;
    QStringList ids;
    for (qint64 id : markIds) ids << idLiteral(id);
    db::Transaction transaction(session.connection());
    session.connection().execute(QStringLiteral("update [车辆损伤] set [已修复]=1, [修复日期]=") +
                                 sqlDate(session, day) + QStringLiteral(", [维修登记]=") +
                                 idLiteral(repairId) + QStringLiteral(" where [ID] in (") + ids.join(u',') +
                                 u')');
    transaction.commit();
}

// One summary per sheet of the plate, newest first, with ID as the tie-break. The left join keeps
// sheets that have no marks; 标记 counts the links and 新增 sums their new flags.
std::vector<SheetSummary> sheetHistory(Session& session, const QString& plate) {
    db::Dataset q(&session.connection());
    q.open(
        QStringLiteral("select s.[ID], s.[合同号], s.[交验类型], s.[交验时间], count(m.[ID]) as 标记, "
                       "sum(m.[新增]) as 新增 from [车辆交验单] s left join [交验损伤] m on "
                       "m.[交验单]=s.[ID] where s.[车牌号]=") +
        sqlString(session, plate) +
        QStringLiteral(" group by s.[ID], s.[合同号], s.[交验类型], s.[交验时间] order by s.[交验时间] desc, "
                       "s.[ID] desc"));
    std::vector<SheetSummary> result;
    for (q.first(); !q.eof(); q.next()) {
        SheetSummary s;
        s.id = q.field(0).asInteger();
        s.contract = q.field(1).asString();
        s.kind = q.field(2).asString() == handoverKindText(HandoverKind::In) ? HandoverKind::In
                                                                             : HandoverKind::Out;
        s.time = q.field(3).asDateTime();
        s.marks = static_cast<int>(q.field(4).asInteger());
        s.newMarks = static_cast<int>(q.field(5).asInteger());
        result.push_back(s);
    }
    return result;
}

// The plates and kinds are read and the dataset closed before loadSheet runs its own queries for
// each one.
std::vector<HandoverSheet> contractSheets(Session& session, const QString& contract) {
    db::Dataset q(&session.connection());
    q.open(QStringLiteral("select [车牌号],[交验类型] from [车辆交验单] where [合同号]=") +
           sqlString(session, contract) + QStringLiteral(" order by [ID]"));
    std::vector<std::pair<QString, HandoverKind>> keys;
    for (q.first(); !q.eof(); q.next())
        keys.emplace_back(q.field(0).asString(), q.field(1).asString() == handoverKindText(HandoverKind::In)
                                                     ? HandoverKind::In
                                                     : HandoverKind::Out);
    q.close();
    std::vector<HandoverSheet> sheets;
    for (const auto& [plate, kind] : keys)
        if (auto sheet = loadSheet(session, contract, plate, kind)) sheets.push_back(std::move(*sheet));
    return sheets;
}

// A where-condition for other queries that keeps contracts with no rent-out sheet stored.
QString withoutSheetsCondition(Session& session) {
    return QStringLiteral("[合同号] not in (select [合同号] from [车辆交验单] where [交验类型]=") +
           sqlString(session, handoverKindText(HandoverKind::Out)) + u')';
}

// An empty input returns at once, with no query. Otherwise the input order is kept and only
// contracts with no rent-out sheet are returned.
QStringList contractsWithoutSheets(Session& session, const QStringList& contracts) {
    if (contracts.isEmpty()) return {};
    QStringList literals;
    for (const QString& c : contracts) literals << sqlString(session, c);
    db::Dataset q(&session.connection());
    q.open(QStringLiteral("select distinct [合同号] from [车辆交验单] where [交验类型]=") +
           sqlString(session, handoverKindText(HandoverKind::Out)) + QStringLiteral(" and [合同号] in (") +
           literals.join(u',') + u')');
    QStringList with;
    for (q.first(); !q.eof(); q.next()) with << q.field(0).asString();
    QStringList without;
    for (const QString& c : contracts)
        if (!with.contains(c)) without << c;
    return without;
}

}  // namespace rental
