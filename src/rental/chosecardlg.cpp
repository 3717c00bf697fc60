/*
 * Builds and runs the vehicle picker over 车辆档案. The constructor lays out three filter boxes joined
 * by two relation boxes. formShow fills those boxes from the type, name and colour tables and
 * opens the list narrowed by the caller's plate text. FilterClick and RefreshClick reopen the list
 * with a built condition or with every vehicle, and each reopening or row change updates the
 * current vehicle's picture. ChooseClick hands the plate to the caller only when the vehicle is
 * not rented, and asks first when it is reserved.
 */
#include "rental/chosecardlg.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>

#include "data/session.h"
#include "data/sqltext.h"
#include "rental/pickercaller.h"
#include "rental/pickerfilter.h"
#include "rental/rentalstate.h"

namespace {

const QString kAllVehicles = QStringLiteral("select * from [车辆档案] order by [车牌号]");

// Refills the box from scratch. An empty first item lets the operator leave that filter out,
// followed by the column's value from every row in query order.
void fillFromTable(Session& session, QComboBox* box, const QString& sql, const QString& column) {
    db::Dataset query(&session.connection());
    query.open(sql);
    box->clear();
    box->addItem(QString());
    const int c = query.fieldIndex(column);
    for (int row = 0; row < query.recordCount(); ++row) box->addItem(query.text(row, c));
}

// Editable, so the operator can type text that is not in the list; FilterClick matches it with
// like.
QComboBox* editableBox(QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    return box;
}

}  // namespace

Tfrmchosecar::Tfrmchosecar(Session& session, PickerCaller& caller, const QString& filter, QWidget* parent)
    : PickerDialog(session, caller, filter, parent) {
    setWindowTitle(QStringLiteral("选择车辆"));
    auto* filters = new QHBoxLayout;
    typeBox = editableBox(this);
    relation1Box = new QComboBox(this);
    nameBox = editableBox(this);
    relation2Box = new QComboBox(this);
    colorBox = editableBox(this);
    rental::fillRelationBox(relation1Box);
    rental::fillRelationBox(relation2Box);
    filters->addWidget(new QLabel(QStringLiteral("车型"), this));
    filters->addWidget(typeBox);
    filters->addWidget(relation1Box);
    filters->addWidget(new QLabel(QStringLiteral("车名"), this));
    filters->addWidget(nameBox);
    filters->addWidget(relation2Box);
    filters->addWidget(new QLabel(QStringLiteral("颜色"), this));
    filters->addWidget(colorBox);
    // Stays hidden until a vehicle with a picture that loads is current. The picture is scaled
    // into the fixed 200 by 150 size.
    picture_ = new QLabel(this);
    picture_->setFixedSize(200, 150);
    picture_->setScaledContents(true);
    picture_->hide();
    std::vector<ui::GridColumn> columns;
    for (const char* field : {"车牌号", "车型", "车名", "颜色", "状态"}) {
        ui::GridColumn c;
        c.field = QString::fromUtf8(field);
        columns.push_back(c);
    }
    layOut(filters, columns, QStringLiteral("车牌号"), QStringLiteral("总计: 0辆"), picture_);
    resize(760, 460);
    // Moving to another row reloads the picture for that row.
    connect(query_.get(), &db::Dataset::currentRowChanged, this, [this](int) { showPicture(); });
}

// The lookup boxes are refilled on every show, so entries added elsewhere appear. The first list
// applies the caller's filter text to the plate only.
void Tfrmchosecar::formShow() {
    fillFromTable(session_, typeBox, QStringLiteral("select * from [车辆类型] order by [ID]"),
                  QStringLiteral("类型"));
    fillFromTable(session_, nameBox, QStringLiteral("select * from [车辆名称] order by [ID]"),
                  QStringLiteral("名称"));
    fillFromTable(session_, colorBox, QStringLiteral("select * from [车辆颜色] order by [ID]"),
                  QStringLiteral("颜色"));
    QString sql = QStringLiteral("select * from [车辆档案] ");
    if (!filter_.trimmed().isEmpty())
        sql += QStringLiteral("where 车牌号 like ") + like(filter_) + QStringLiteral(" ");
    openList(sql + QStringLiteral("order by [车牌号]"));
    showPicture();
}

bool Tfrmchosecar::pictureShown() const {
    return !picture_->isHidden() && !picture_->pixmap().isNull();
}

// Trims the path in 图片路径 before loading. With no current row, or a file that does not load, the
// label is cleared and hidden, which pictureShown reports as false.
void Tfrmchosecar::showPicture() {
    QPixmap pixmap;
    const bool loaded =
        hasCurrent() && pixmap.load(query_->fieldByName(QStringLiteral("图片路径")).asString().trimmed());
    if (!loaded) {
        picture_->clear();
        picture_->hide();
        return;
    }
    picture_->setPixmap(pixmap);
    picture_->show();
}

void Tfrmchosecar::FilterClick() {
    const QString type = typeBox->currentText().trimmed();
    const QString name = nameBox->currentText().trimmed();
    const QString color = colorBox->currentText().trimmed();
    // At least one of the three filters must be filled in.
    if (type.isEmpty() && name.isEmpty() && color.isEmpty()) {
        session_.messages().error(QStringLiteral("请您选择正确的字段！"));
        return;
    }
    QString condition;
    if (!type.isEmpty()) condition = QStringLiteral(" [车型] like ") + like(type);
    if (!name.isEmpty()) {
        const QString clause = QStringLiteral(" [车名] like ") + like(name);
        condition = rental::joinClause(condition, rental::relationWord(relation1Box), clause, clause);
    }
    if (!color.isEmpty())
        condition = rental::joinClause(condition, rental::relationWord(relation2Box),
                                       QStringLiteral(" [颜色] like ") + like(color),
                                       QStringLiteral(" [颜色]like ") + like(color));
    if (condition.trimmed().isEmpty()) {
        session_.messages().error(QStringLiteral("请您输入完整的查询条件！"));
        return;
    }
    openList(QStringLiteral("select * from [车辆档案] where") + condition +
             QStringLiteral("order by [车牌号]"));
    showPicture();
    // An empty result still replaces the list; the warning only tells the operator.
    if (query_->isEmpty()) session_.messages().warning(QStringLiteral("没有符合条件的车辆！"));
}

void Tfrmchosecar::RefreshClick() {
    for (QComboBox* box : {typeBox, nameBox, colorBox}) box->setEditText(QString());
    relation1Box->setCurrentIndex(0);
    relation2Box->setCurrentIndex(0);
    // Unlike formShow, this lists every vehicle and ignores the caller's filter text.
    openList(kAllVehicles);
    showPicture();
}

void Tfrmchosecar::ChooseClick() {
    if (!hasCurrent()) return;  // nothing listed, nothing to choose
    const QString plate = query_->fieldByName(QStringLiteral("车牌号")).asString();
    const QString status = query_->fieldByName(QStringLiteral("状态")).asString().trimmed();
    // Status is compared trimmed. A rented vehicle is refused outright; a reserved one is taken
    // only after the operator confirms.
    if (status == rental::vehicleRented()) {
        session_.messages().error(QStringLiteral("该车已经租出，请您选择其他车辆！"));
        return;
    }
    if (status == rental::vehicleReserved() &&
        !session_.messages().confirm(
            QStringLiteral("该车已经被预租，您确信要选择此车吗？这样有可能导致客户租车冲突！")))
        return;
    caller_.vehicleChosen(plate);
    accept();
}
