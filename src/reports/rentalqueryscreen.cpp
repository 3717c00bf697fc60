/*
 * The shared base of the rental list screens. It provides configuration helpers for the lease and
 * reservation lists, and a details panel under the grid (customer, vehicles with a photo, drivers)
 * that follows the current row once listOpened has run. buildReport prints each record as label
 * and value pairs in blocks: the screen's own values, the party read per record, and optionally
 * the guarantor. The party reads for a report are cached for each type and number.
 */
#include "reports/rentalqueryscreen.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPixmap>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <optional>

#include "data/session.h"
#include "data/sqltext.h"
#include "money/rentalpanels.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "rental/screenparts.h"

namespace {

using PrintedValue = RentalQueryScreen::PrintedValue;

// A value of a record as the report prints it; empty for null.
QString printedText(const db::Dataset& q, int row, const PrintedValue& value) {
    // A field missing from the dataset prints empty, just like a null value.
    const int column = q.fieldIndex(value.field);
    if (column < 0 || q.isNull(row, column)) return QString();
    switch (value.format) {
        case report::Format::Money:
            return q.money(row, column).toString(2);
        case report::Format::Date:
            // Dates print as year-month-day; date-times go through minuteText.
            return q.value(row, column).toDateTime().toString(QStringLiteral("yyyy-MM-dd"));
        case report::Format::DateTime:
            return rental::minuteText(q.value(row, column).toDateTime());
        default:
            return q.text(row, column);
    }
}

// The party of each record, each party read once.
class PartyCache {
  public:
    // The cache lives for one buildReport call only, so it never serves data from an earlier
    // report.
    explicit PartyCache(Session& session) : session_(session) {}
    const rental::PartyRecord& of(const QString& type, const QString& number) {
        // The type is trimmed and the number is not: types "个人 " and "个人" share an entry, while
        // numbers "A1" and "A1 " are read separately.
        const QString key = type.trimmed() + QLatin1Char('\n') + number;
        auto it = parties_.find(key);
        if (it == parties_.end()) {
            std::optional<rental::PartyRecord> party;
            try {
                // A failed read or an absent party is stored as an empty record, so later rows of
                // the same party do not retry the read.
                party = rental::readParty(session_, type, number);
            } catch (const db::DbError&) {
                // A party that cannot be read prints empty.
            }
            it = parties_.insert(key, party.value_or(rental::PartyRecord()));
        }
        return *it;
    }

  private:
    Session& session_;
    QHash<QString, rental::PartyRecord> parties_;
};

// The columns of both reservation lists, with their day column (登记日期 or 撤消日期).
std::vector<ui::GridColumn> reservationColumns(const char* dayField) {
    using money::gridColumn;
    using ui::ColumnKind;
    // The two reservation lists differ only in the date column passed in.
    return {gridColumn("合同号"),
            gridColumn("客户编号", ColumnKind::Text, false),
            gridColumn("客户类型", ColumnKind::Text, false),
            gridColumn("车牌号", ColumnKind::Text, false),
            gridColumn("租赁类型"),
            gridColumn("租赁模式"),
            gridColumn(dayField, ColumnKind::Date),
            gridColumn("租车时间", ColumnKind::DateTime),
            gridColumn("还车时间", ColumnKind::DateTime),
            gridColumn("押金", ColumnKind::Currency),
            gridColumn("操作员"),
            gridColumn("经手人"),
            gridColumn("司机"),
            gridColumn("ID", ColumnKind::Text, false)};
}

}  // namespace

// The newest contracts come first, because of the descending order.
QString RentalQueryScreen::listSql(const QString& table) {
    return QStringLiteral("select * from [") + table + QStringLiteral("] order by [合同号] desc");
}

// Show and show-all use the same statement, and searches go over this one table with ID as the
// query field.
ListScreenConfig RentalQueryScreen::baseConfig(const QString& table, const QString& caption,
                                               const QString& bandCaption, const QString& exportTitle) {
    ListScreenConfig c;
    c.caption = caption;
    c.showSql = listSql(table);
    c.showAllSql = c.showSql;
    c.queryTables = table;
    c.queryFields = QStringLiteral("ID");
    c.exportTitle = exportTitle;
    c.bandCaption = bandCaption;
    return c;
}

// Thirteen values in all; the 车牌号 field is printed under the label 预租车辆.
std::vector<PrintedValue> RentalQueryScreen::leaseValues(const QString& dayField) {
    using report::Format;
    auto v = [](const char* label, const char* field, Format format = Format::Text) {
        return PrintedValue{QString::fromUtf8(label), QString::fromUtf8(field), format};
    };
    return {v("合同号", "合同号"),
            v("客户编号", "客户编号"),
            v("客户类型", "客户类型"),
            v("预租车辆", "车牌号"),
            v("租赁类型", "租赁类型"),
            v("租赁模式", "租赁模式"),
            PrintedValue{dayField, dayField, Format::Date},
            v("租车时间", "租车时间", Format::DateTime),
            v("还车时间", "还车时间", Format::DateTime),
            v("押金", "押金", Format::Money),
            v("经手人", "经手人"),
            v("司机", "司机"),
            v("操作员", "操作员")};
}

// The reservation footer counts contracts and sums deposits.
ListScreenConfig RentalQueryScreen::reservationConfig(const QString& table, const QString& caption,
                                                      const QString& exportTitle, const char* dayField) {
    ListScreenConfig c = baseConfig(table, caption, QStringLiteral("预租车辆列表"), exportTitle);
    c.columns = reservationColumns(dayField);
    c.footer = {{QStringLiteral("合同号"), ui::FooterItem::Kind::Count, QStringLiteral("总计: 0条")},
                {QStringLiteral("押金"), ui::FooterItem::Kind::Sum, QStringLiteral("总计: 0.00元")}};
    return c;
}

// Reservation records print without the guarantor block.
RentalQueryScreen::PrintedRecord RentalQueryScreen::reservationRecord(const char* dayField) {
    return {QStringLiteral("预租信息"), leaseValues(QString::fromUtf8(dayField)), false};
}

RentalQueryScreen::RentalQueryScreen(Session& session, ListScreenConfig config, QString table,
                                     PrintedRecord printed, QWidget* parent)
    : ListScreen(session, std::move(config), parent), table_(std::move(table)), printed_(std::move(printed)) {
    money::CustomerInfoBox::Options party;
    party.title = QStringLiteral("顾客信息");
    party.contact = true;
    customerBox = new money::CustomerInfoBox(party, this);

    auto* vehicles = new QGroupBox(QStringLiteral("车辆信息"), this);
    vehicleList =
        rental::makeList(vehicles, {QStringLiteral("车牌号"), QStringLiteral("类型"), QStringLiteral("名称"),
                                    QStringLiteral("颜色"), QStringLiteral("状态")});
    (new QVBoxLayout(vehicles))->addWidget(vehicleList);

    auto* photoGroup = new QGroupBox(QStringLiteral("车辆照片"), this);
    photo = new QLabel(photoGroup);
    photo->setAlignment(Qt::AlignCenter);
    photo->setMinimumSize(160, 120);
    (new QVBoxLayout(photoGroup))->addWidget(photo);

    driverList = rental::makeList(this, {QStringLiteral("司机姓名")});

    // The record list over the details, each part sized in proportion to the window.
    auto* details = new QHBoxLayout;
    // The details share their line in the proportions 3:4:2:1, and below the grid and details
    // share the height 3:2.
    details->addWidget(customerBox, 3);
    details->addWidget(vehicles, 4);
    details->addWidget(photoGroup, 2);
    details->addWidget(driverList, 1);
    auto* outer = qobject_cast<QVBoxLayout*>(layout());
    outer->setStretchFactor(grid(), 3);
    outer->addLayout(details, 2);

    // following_ is set only in listOpened, so row changes during the initial load do not read
    // details.
    connect(&query(), &db::Dataset::currentRowChanged, this, [this] {
        if (following_) showDetails();
    });
    connect(vehicleList, &QTreeWidget::itemClicked, this, &RentalQueryScreen::VehicleListClick);
    showPhoto(QString());
}

RentalQueryScreen::~RentalQueryScreen() = default;

// A preset that names a contract has its SQL replaced by a single-contract query on this screen's
// table; any other preset passes through unchanged.
void RentalQueryScreen::applyPreset(const ScreenPreset& preset) {
    ScreenPreset p = preset;
    if (!preset.choice.contract.isEmpty())
        p.sql = QStringLiteral("select * from [") + table_ + QStringLiteral("] where [合同号]=") +
                sqlString(session(), preset.choice.contract) + QStringLiteral(" order by [合同号] desc");
    ListScreen::applyPreset(p);
}

// A record counts as current only when the dataset is open, not empty, and positioned on a row.
bool RentalQueryScreen::hasRecords() {
    return query().isOpen() && !query().isEmpty() && query().recNo() >= 0;
}

// The result is empty when there is no current record or the field is missing, so callers can trim
// and test with isEmpty.
QString RentalQueryScreen::currentText(const QString& field) {
    if (!hasRecords()) return QString();
    const int column = query().fieldIndex(field);
    return column < 0 ? QString() : query().field(column).asString();
}

// If the list opens with no current row, it moves to the first row so the details show a record.
void RentalQueryScreen::listOpened() {
    following_ = true;
    if (query().isOpen() && !query().isEmpty() && query().recNo() < 0) query().first();
    showDetails();
}

void RentalQueryScreen::clearDetails() {
    customerBox->clear();
    vehicleList->clear();
    driverList->clear();
    vehicles_.clear();
    showPhoto(QString());
}

// Each read failure clears only its own part: the party box, or the vehicle list and photo. The
// drivers always come from the row's 司机 text.
void RentalQueryScreen::showDetails() {
    if (!hasRecords()) {
        clearDetails();
        return;
    }
    try {
        customerBox->showParty(session(), currentText(QStringLiteral("客户类型")),
                               currentText(QStringLiteral("客户编号")));
    } catch (const db::DbError&) {
        customerBox->clear();  // a party that cannot be read leaves its fields empty
    }
    try {
        // platesOf splits the combined 车牌号 text into separate plates before the vehicles are read.
        vehicles_ = rental::readVehicles(session(), rental::platesOf(currentText(QStringLiteral("车牌号"))));
    } catch (const db::DbError&) {
        vehicles_.clear();
    }
    rental::showVehicles(vehicleList, vehicles_);
    showPhoto(vehicles_.empty() ? QString() : vehicles_.front().picture);
    driverList->clear();
    for (const QString& name : rental::platesOf(currentText(QStringLiteral("司机"))))
        new QTreeWidgetItem(driverList, {name});
}

// An item whose index has no matching entry in vehicles_ is ignored.
void RentalQueryScreen::VehicleListClick(QTreeWidgetItem* item) {
    const int row = vehicleList->indexOfTopLevelItem(item);
    if (row < 0 || row >= static_cast<int>(vehicles_.size())) return;
    showPhoto(vehicles_[static_cast<size_t>(row)].picture);
}

// photoPath_ is cleared first and set again only after a successful load, so it never names a
// picture that failed to load.
void RentalQueryScreen::showPhoto(const QString& path) {
    photoPath_.clear();
    QPixmap picture;
    if (path.isEmpty() || !picture.load(path)) {
        photo->clear();
        photo->hide();
        return;
    }
    photoPath_ = path;
    // The picture is scaled to fit within 240×180 with its aspect ratio kept.
    photo->setPixmap(picture.scaled(QSize(240, 180), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    photo->show();
}

std::unique_ptr<report::ListReport> RentalQueryScreen::buildReport() {
    // Each record in three blocks: its own values, its party, its guarantor. A heading takes a line of its
    // own (its second cell stays empty), as does an odd value at a block's end.
    struct Cell {
        PrintedValue value;
        bool party = false;  // value.field names a column of the party's record
    };
    std::vector<report::LabelledValue> labels;
    std::vector<Cell> cells;
    // labels and cells grow in step, so the i-th row text lines up with the i-th label. A block
    // with six values takes 2+6 cells; one with five takes 2+5+1.
    auto block = [&](const QString& heading, const std::vector<PrintedValue>& values, bool party) {
        labels.push_back({heading, QString()});
        labels.push_back({QString(), QString()});
        cells.resize(cells.size() + 2);
        for (const PrintedValue& v : values) {
            labels.push_back({v.label, v.field, v.format});
            cells.push_back({v, party});
        }
        if (values.size() % 2 != 0) {
            labels.push_back({QString(), QString()});
            cells.emplace_back();
        }
    };
    auto same = [](const char* name) {
        return PrintedValue{QString::fromUtf8(name), QString::fromUtf8(name)};
    };
    block(printed_.heading, printed_.values, false);
    block(QStringLiteral("客户信息"),
          {same("姓名"), same("性别"), same("证件"), same("证件号码"),
           PrintedValue{QStringLiteral("电子邮箱"), QStringLiteral("电子信箱")}, same("联系电话")},
          true);
    if (printed_.guarantor)
        block(QStringLiteral("担保人信息"),
              {same("担保人"), same("证件"), same("证件号码"), same("联系电话"), same("所属单位")}, false);

    std::vector<QStringList> rows;
    db::Dataset& q = query();
    if (q.isOpen()) {
        // The parties are read lazily as rows are printed, once for each distinct type and number.
        PartyCache parties(session());
        const int typeColumn = q.fieldIndex(QStringLiteral("客户类型"));
        const int numberColumn = q.fieldIndex(QStringLiteral("客户编号"));
        for (int row = 0; row < q.recordCount(); ++row) {
            // A list without 客户类型 or 客户编号 columns looks up empty strings, which gives the cached
            // empty party.
            const rental::PartyRecord& p =
                parties.of(typeColumn < 0 ? QString() : q.text(row, typeColumn),
                           numberColumn < 0 ? QString() : q.text(row, numberColumn));
            const QHash<QString, QString> partyValues = {
                {QStringLiteral("姓名"), p.name},     {QStringLiteral("性别"), p.sex},
                {QStringLiteral("证件"), p.idKind},   {QStringLiteral("证件号码"), p.idNumber},
                {QStringLiteral("电子信箱"), p.mail}, {QStringLiteral("联系电话"), p.phone}};
            QStringList texts;
            // Party cells take the value from the party record, and every other cell is formatted
            // from the row itself.
            for (const Cell& c : cells)
                texts << (c.party ? partyValues.value(c.value.field) : printedText(q, row, c.value));
            rows.push_back(texts);
        }
    }

    auto list = std::make_unique<report::ListReport>(config().reportTitle);
    list->setPrintDate(session().clock().today(), config().reportDateLabel);
    list->setPageFooter(config().reportFooter);
    // The labels are laid out two cells per line, which is why each block is padded to an even
    // count.
    list->setRecordStyle(std::move(labels), 2);
    list->setRows(std::move(rows));
    return list;
}
