/*
 * Vehicle list screen built on ListScreen from config(). A tree on the left filters the list by
 * type, name or colour, and the current row's picture is shown above it. Adding and modifying go
 * through the modal Tfrmcarinstocka editor, which reloads kListSql afterwards. "校验状态" walks the
 * listed vehicles and sets 待租 where no open rental or reservation still names the plate. "损伤记录"
 * hands the current plate to the command registry once setCommands has supplied one.
 */
#include "carinstockdlg.h"

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>
#include <vector>

#include "data/commandregistry.h"
#include "data/session.h"
#include "data/sqltext.h"
#include "fleet/carinstockadlg.h"
#include "platform/db/connection.h"

namespace {

const QString kAll = QStringLiteral("所有车辆");
const QString kRented = QStringLiteral("租出");
const QString kReserved = QStringLiteral("预租");
const QString kAvailable = QStringLiteral("待租");
// Top-level "所有车辆" stores an empty string, and group nodes store nothing.
constexpr int kColumnRole = Qt::UserRole;  // tree children: the vehicle column they filter on

// The small always-on-top window shown while the statuses are checked.
class CheckProgress : public QDialog {
  public:
    // Shown at once, and pending events except user input are processed so the window paints
    // before the blocking check starts.
    CheckProgress(int rows, QWidget* parent) : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("正在校验中，请稍候......"), this));
        bar_ = new QProgressBar(this);
        bar_->setRange(0, rows);
        bar_->setValue(0);
        layout->addWidget(bar_);
        setFixedSize(300, 80);
        show();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    void step() {
        bar_->setValue(bar_->value() + 1);
        // Repaints every 200 vehicles rather than on each one.
        if (bar_->value() % 200 == 0) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

  private:
    QProgressBar* bar_;
};

}  // namespace

// Serves both as the normal and the "刷新" query, and as the list the editor reloads after a save.
const QString Tfrmcarinstock::kListSql = QStringLiteral("select * from [车辆档案] order by [车辆编号]");

ListScreenConfig Tfrmcarinstock::config() {
    ListScreenConfig c;
    c.caption = QStringLiteral("车辆入库");
    c.showSql = kListSql;
    c.showAllSql = kListSql;
    c.showAllCaption = QStringLiteral("刷新");
    c.addCaption = QStringLiteral("  添加  ");
    c.queryTables = QStringLiteral("车辆档案");
    c.queryFields = QStringLiteral("图片路径");
    c.exportTitle = QStringLiteral("在库车辆档案一览表");
    c.bandCaption = QStringLiteral("车辆档案列表");

    using ui::ColumnKind;
    // Kind defaults to Auto and visible to true; only 图片路径 is hidden, since it is only used for
    // the picture.
    auto col = [](const char* field, ColumnKind kind = ColumnKind::Auto, bool visible = true) {
        ui::GridColumn g;
        g.field = QString::fromUtf8(field);
        g.kind = kind;
        g.visible = visible;
        return g;
    };
    c.columns = {col("车辆编号"),
                 col("车牌号"),
                 col("行驶证号"),
                 col("发动机号"),
                 col("车型"),
                 col("车名"),
                 col("颜色"),
                 col("出厂日期", ColumnKind::Date),
                 col("经销商"),
                 col("里程"),
                 col("保单号"),
                 col("营运号"),
                 col("燃油类型"),
                 col("上次验车", ColumnKind::Date),
                 col("下次验车", ColumnKind::Date),
                 col("图片路径", ColumnKind::Text, false),
                 col("登记日期", ColumnKind::Date),
                 col("租车押金", ColumnKind::Currency),
                 col("日租价格", ColumnKind::Currency),
                 col("月租价格", ColumnKind::Currency),
                 col("年租价格", ColumnKind::Currency),
                 col("违规次数"),
                 col("出险次数"),
                 col("状态"),
                 col("备注", ColumnKind::Memo)};
    c.footer = {{QStringLiteral("车辆编号"), ui::FooterItem::Kind::Count, QStringLiteral("车辆总数:0")}};

    c.reportTitle = QStringLiteral("车辆档案");
    c.reportDateLabel = QStringLiteral("打印日期：");
    c.reportFooter = QStringLiteral("第%1页");
    using report::Format;
    auto value = [](const char* field, Format format = Format::Text) {
        return report::LabelledValue{QString::fromUtf8(field), QString::fromUtf8(field), format};
    };
    c.reportRecord = {value("车辆编号"),
                      value("车牌号"),
                      value("发动机号"),
                      value("车型"),
                      value("车名"),
                      value("颜色"),
                      value("出厂日期", Format::Date),
                      value("里程"),
                      value("保单号"),
                      value("营运号"),
                      value("燃油类型"),
                      value("上次验车", Format::Date),
                      value("备注"),
                      value("登记日期", Format::Date),
                      value("租车押金", Format::Money),
                      value("时租价格", Format::Money),
                      value("日租价格", Format::Money),
                      value("月租价格", Format::Money),
                      value("年租价格", Format::Money),
                      value("状态"),
                      value("行驶证号"),
                      value("违规次数"),
                      value("出险次数")};
    c.reportPictureField = QStringLiteral("图片路径");
    c.reportPictureLabel = QStringLiteral("车辆照片");
    return c;
}

// Both buttons are placed before the Excel button. "损伤记录" stays disabled until setCommands gives
// it a registry.
Tfrmcarinstock::Tfrmcarinstock(Session& session, QWidget* parent) : ListScreen(session, config(), parent) {
    checkButton = insertButton(QStringLiteral("校验状态"), excelButton);
    connect(checkButton, &QPushButton::clicked, this, &Tfrmcarinstock::CheckStatusClick);
    damageButton = insertButton(QStringLiteral("损伤记录"), excelButton);
    damageButton->setEnabled(false);
    connect(damageButton, &QPushButton::clicked, this, &Tfrmcarinstock::DamageRecordClick);

    // The picture and the tree on the left, a fifth of the width; the grid on the right.
    auto* outer = qobject_cast<QVBoxLayout*>(layout());
    outer->removeWidget(grid());
    auto* bodyLayout = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    pictureColumn_ = left;
    Image1 = new QLabel(this);
    Image1->setAlignment(Qt::AlignCenter);
    // The picture is fitted to the column (fitPicture): its size never pushes the tree aside.
    Image1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    Image1->hide();
    left->addWidget(Image1);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setHeaderHidden(true);
    TreeView1->setMinimumHeight(8 * TreeView1->fontMetrics().height());
    left->addWidget(TreeView1, 1);
    bodyLayout->addLayout(left, 1);
    bodyLayout->addWidget(grid(), 4);
    outer->addLayout(bodyLayout, 1);

    connect(TreeView1, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { TreeView1Click(item); });
    // Each move to another row reloads the picture.
    connect(&query(), &db::Dataset::currentRowChanged, this, [this] { showPicture(); });
}

Tfrmcarinstock::~Tfrmcarinstock() = default;

// Example: "京A1/京A12" names "京a12", since the match ignores case and spaces, but "京A123" does not
// name "京A12". A blank plate never matches.
bool Tfrmcarinstock::plateListNames(const QString& plates, const QString& plate) {
    const QString wanted = plate.trimmed();
    if (wanted.isEmpty()) return false;
    const QStringList pieces = plates.split(QLatin1Char('/'));
    for (const QString& piece : pieces)
        if (piece.trimmed().compare(wanted, Qt::CaseInsensitive) == 0) return true;
    return false;
}

void Tfrmcarinstock::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void Tfrmcarinstock::resizeEvent(QResizeEvent* event) {
    ListScreen::resizeEvent(event);
    fitPicture();
}

// Example: a 200×300 column gives a 200×100 box, and a 4:3 picture is scaled to 133×100.
void Tfrmcarinstock::fitPicture() {
    if (picture_.isNull()) return;
    // At most the column's width and a third of its height, never larger than 240 x 180.
    const QRect column = pictureColumn_->geometry();
    const QSize room(std::min(240, column.width()), std::min(180, column.height() / 3));
    const QPixmap fitted = picture_.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    Image1->setFixedHeight(fitted.height());
    Image1->setPixmap(fitted);
}

// Tree loading is guarded, so a failing lookup table does not stop the list from showing.
void Tfrmcarinstock::FormShow() {
    ListScreen::FormShow();
    guarded([this] { rebuildTree(); });
}

// The three groups list the lookup values in ID order, and each child records the vehicle column
// it filters.
void Tfrmcarinstock::rebuildTree() {
    TreeView1->clear();
    auto* all = new QTreeWidgetItem(TreeView1, {kAll});
    all->setData(0, kColumnRole, QString());
    const struct {
        const char* group;
        const char* table;
        const char* value;
        const char* vehicleColumn;
    } groups[] = {
        {"车辆类型", "车辆类型", "类型", "车型"},
        {"车辆名称", "车辆名称", "名称", "车名"},
        {"车辆颜色", "车辆颜色", "颜色", "颜色"},
    };
    for (const auto& g : groups) {
        auto* node = new QTreeWidgetItem(TreeView1, {QString::fromUtf8(g.group)});
        db::Dataset lookup(&session().connection());
        lookup.open(QStringLiteral("select * from [") + QString::fromUtf8(g.table) +
                    QStringLiteral("] order by [ID]"));
        const int column = lookup.fieldIndex(QString::fromUtf8(g.value));
        for (int r = 0; r < lookup.recordCount(); ++r) {
            auto* child = new QTreeWidgetItem(node, {lookup.text(r, column)});
            child->setData(0, kColumnRole, QString::fromUtf8(g.vehicleColumn));
        }
    }
    TreeView1->expandAll();
}

// Only "所有车辆" among top-level items reloads the list. A child filters on its column equal to its
// trimmed text, with no order by.
void Tfrmcarinstock::TreeView1Click(QTreeWidgetItem* item) {
    if (!item) return;
    if (!item->parent()) {
        // The group nodes leave the list as it is.
        if (item->text(0) == kAll) reopen(kListSql);
        return;
    }
    const QString column = item->data(0, kColumnRole).toString();
    reopen(QStringLiteral("select * from [车辆档案] where [") + column + QStringLiteral("]=") +
           sqlString(session(), item->text(0).trimmed()));
}

// Makes sure an opened, non-empty list has a current row, so the picture and the edit commands
// have one to use.
void Tfrmcarinstock::listOpened() {
    if (query().isOpen() && !query().isEmpty() && query().recNo() < 0) query().first();
    showPicture();
}

void Tfrmcarinstock::showPicture() {
    picturePath_.clear();
    db::Dataset& q = query();
    QString path;
    if (q.isOpen() && q.recNo() >= 0) path = q.fieldByName(QStringLiteral("图片路径")).asString().trimmed();
    picture_ = QPixmap();
    // The pixmap is reset before loading so a failed load never leaves the previous vehicle's
    // picture.
    if (path.isEmpty() || !picture_.load(path)) {
        // No picture, or a file that is missing or unreadable: the box is hidden.
        picture_ = QPixmap();
        Image1->clear();
        Image1->hide();
        return;
    }
    picturePath_ = path;
    fitPicture();
    Image1->show();
}

// The editor is modal and on the stack, so it is gone once exec returns.
void Tfrmcarinstock::addRecord() {
    Tfrmcarinstocka editor(session(), this);
    editor.setListToReload(this, kListSql);
    editor.openAppend(QStringLiteral("select * from [车辆档案]"));
    session().modal().exec(editor);
}

// Rented or reserved vehicles are refused. Otherwise the editor reopens the record by its number,
// not by the list's row.
void Tfrmcarinstock::modifyRecord() {
    const QString status = query().fieldByName(QStringLiteral("状态")).asString().trimmed();
    if (status == kRented) {
        session().messages().error(QStringLiteral("该车处于租出状态，暂时无法修改！"));
        return;
    }
    if (status == kReserved) {
        session().messages().error(QStringLiteral("该车处于预租状态，暂时无法修改！"));
        return;
    }
    const qint64 key = query().fieldByName(QStringLiteral("车辆编号")).asInteger();
    Tfrmcarinstocka editor(session(), this);
    editor.setListToReload(this, kListSql);
    editor.openEdit(QStringLiteral("select * from [车辆档案] where [车辆编号]=") + QString::number(key),
                    QStringLiteral("车辆档案修改"));
    session().modal().exec(editor);
}

bool Tfrmcarinstock::canDelete() {
    const QString status = query().fieldByName(QStringLiteral("状态")).asString().trimmed();
    if (status == kRented) {
        session().messages().error(QStringLiteral("该车处于租出状态，无法删除！"));
        return false;
    }
    if (status == kReserved) {
        session().messages().error(QStringLiteral("该车处于预租状态，无法删除！"));
        return false;
    }
    return true;
}

void Tfrmcarinstock::CheckStatusClick() {
    if (!query().isOpen() || query().isEmpty()) {
        session().messages().error(QStringLiteral("数据为空，没有可以校验的对象！"));
        return;
    }
    // On failure guarded has already reported the error, so neither the completion message nor the
    // refresh happens.
    if (!guarded([this] { checkStatuses(); })) return;
    session().messages().information(QStringLiteral("校验完成！"));
    refreshList();
}

// Plates and statuses are copied first, so the updates below do not run while the list dataset is
// being read. Only rented and reserved vehicles can be freed. Every update runs inside one
// transaction, committed after the last vehicle, and the count of freed vehicles is returned.
int Tfrmcarinstock::checkStatuses() {
    // The vehicles as listed now (filtered or not), in list order.
    db::Dataset& list = query();
    const int plateColumn = list.fieldIndex(QStringLiteral("车牌号"));
    const int statusColumn = list.fieldIndex(QStringLiteral("状态"));
    std::vector<std::pair<QString, QString>> vehicles;
    vehicles.reserve(static_cast<size_t>(list.recordCount()));
    for (int row = 0; row < list.recordCount(); ++row)
        vehicles.emplace_back(list.text(row, plateColumn).trimmed(), list.text(row, statusColumn).trimmed());

    CheckProgress progress(static_cast<int>(vehicles.size()), this);
    db::Connection& connection = session().connection();
    db::Transaction transaction(connection);
    int freed = 0;
    for (const auto& [plate, status] : vehicles) {
        // The like clause finds the plate lists that may name the vehicle; each is then split into its
        // plates and compared plate by plate, so a rental of "京A12" does not count for "京A1".
        const QString like = sqlString(session(), QStringLiteral("%") + plate + QStringLiteral("%"));
        bool stale = false;
        // A rented vehicle stays rented only while a rental that is 未结算 or 部分结算 names it.
        if (status == kRented) {
            db::Dataset rentals(&connection);
            rentals.open(QStringLiteral("select 车牌号 from 车辆出租 where 车牌号 like ") + like +
                         QStringLiteral(" and (状态=") + sqlString(session(), QStringLiteral("未结算")) +
                         QStringLiteral(" or 状态=") + sqlString(session(), QStringLiteral("部分结算")) +
                         QStringLiteral(")"));
            stale = true;
            for (int r = 0; r < rentals.recordCount() && stale; ++r)
                if (plateListNames(rentals.text(r, 0), plate)) stale = false;
        } else if (status == kReserved) {
            db::Dataset reservations(&connection);
            reservations.open(QStringLiteral("select * from 车辆预租 where 车牌号 like") + like);
            const int column = reservations.fieldIndex(QStringLiteral("车牌号"));
            stale = true;
            for (int r = 0; r < reservations.recordCount() && stale; ++r)
                if (plateListNames(reservations.text(r, column), plate)) stale = false;
        }
        if (stale) {
            connection.execute(QStringLiteral("update 车辆档案 set 状态=") +
                               sqlString(session(), kAvailable) + QStringLiteral(" where 车牌号=") +
                               sqlString(session(), plate));
            ++freed;
        }
        progress.step();
    }
    transaction.commit();
    return freed;
}

// A preset that names plates replaces its query with the first plate only.
void Tfrmcarinstock::applyPreset(const ScreenPreset& preset) {
    ScreenPreset p = preset;
    if (!preset.choice.plates.isEmpty())
        p.sql = QStringLiteral("select * from [车辆档案] where [车牌号]=") +
                sqlString(session(), preset.choice.plates.first()) + QStringLiteral(" order by [车辆编号]");
    ListScreen::applyPreset(p);
}

void Tfrmcarinstock::setCommands(CommandRegistry* commands) {
    commands_ = commands;
    damageButton->setEnabled(commands_ != nullptr);
}

// Does nothing without a registry or a current row, and passes only the current vehicle's plate.
void Tfrmcarinstock::DamageRecordClick() {
    if (!commands_ || !query().isOpen() || query().isEmpty()) return;
    ScreenChoice choice;
    choice.plates = {query().fieldByName(QStringLiteral("车牌号")).asString()};
    commands_->run(QStringLiteral("车辆损伤记录"), choice);
}
