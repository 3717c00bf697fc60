/*
 * Builds a vehicle rental ranking on top of RankingScreen: its columns, summed footer and printed
 * layout, plus a choice between all vehicles and one plate. Showing the screen sets up the date
 * line and fills the plate box from 车辆档案. "开始统计" first deletes ranking rows with 出租次数 under 1. In
 * single-vehicle mode it then checks that the typed plate exists. Finally it runs the ranking SQL
 * and charts 租赁次数 by plate.
 */
#include "reports/showgradedlg.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "data/session.h"
#include "data/sqltext.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/ui/grid.h"
#include "reports/statsql.h"

namespace {

RankingScreen::Config vehicleRanking() {
    RankingScreen::Config c;
    c.caption = QStringLiteral("车辆租赁排名");
    c.chartTitle = QStringLiteral("车辆租赁排名图");
    // One money format shared by the rent column and its footer, so the grid and its sum read
    // alike; the part after ";" is the negative form.
    const QString money = QStringLiteral("￥,0.00;-￥,0.00");
    c.columns = {{QStringLiteral("车牌号")},
                 {QStringLiteral("租赁次数")},
                 // Hours to two places, as the footer sums them.
                 {QStringLiteral("租赁时长"), QStringLiteral("租赁时长(小时)"), 0, ui::ColumnKind::Auto,
                  QStringLiteral("0.00")},
                 {QStringLiteral("租金总计"), QString(), 0, ui::ColumnKind::Currency, money}};
    c.footer = {{QStringLiteral("租赁次数"), ui::FooterItem::Kind::Sum, QStringLiteral("0")},
                {QStringLiteral("租赁时长"), ui::FooterItem::Kind::Sum, QStringLiteral("0.00")},
                {QStringLiteral("租金总计"), ui::FooterItem::Kind::Sum, money}};
    c.reportTitle = QStringLiteral("车辆租赁排名");
    // The printed widths are 40, 30, 30 and 40; the three numeric columns are right-aligned, and
    // the rent is printed as money.
    c.reportColumns = {{QStringLiteral("车牌号"), QStringLiteral("车牌号"), 40},
                       {QStringLiteral("租赁次数"), QStringLiteral("租赁次数"), 30, report::Align::Right},
                       {QStringLiteral("租赁时长"), QStringLiteral("租赁时长"), 30, report::Align::Right},
                       {QStringLiteral("租金总计"), QStringLiteral("租金总计"), 40, report::Align::Right,
                        report::Format::Money}};
    return c;
}

}  // namespace

Tfrmshowgrade::Tfrmshowgrade(Session& session, QWidget* parent)
    : RankingScreen(session, vehicleRanking(), parent) {
    RadioButton1 = new QRadioButton(QStringLiteral("全部统计"), this);
    RadioButton2 = new QRadioButton(QStringLiteral("单车统计"), this);
    RadioButton1->setChecked(true);
    Label1 = new QLabel(QStringLiteral("输入车牌号码"), this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setEditable(true);
    ComboBox1->setMinimumWidth(120);
    // The plate box stays disabled until "单车统计" is clicked; "全部统计" disables it again.
    ComboBox1->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{RadioButton1, RadioButton2, Label1, ComboBox1})
        choiceLine()->addWidget(w);
    choiceLine()->addStretch(1);
    connect(RadioButton1, &QRadioButton::clicked, this, &Tfrmshowgrade::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &Tfrmshowgrade::RadioButton2Click);
}

void Tfrmshowgrade::FormShow() {
    // The base class sets up the date line for the period word first, then the plate list is
    // refilled. If opening the vehicle query fails, the error is shown and the old list stays.
    RankingScreen::FormShow();
    try {
        db::Dataset vehicles(&session().connection());
        vehicles.open(QStringLiteral("select * from [车辆档案] order by [车牌号]"));
        const int plate = vehicles.fieldIndex(QStringLiteral("车牌号"));
        QStringList plates;
        for (int row = 0; row < vehicles.recordCount(); ++row) plates << vehicles.text(row, plate);
        ComboBox1->clear();
        ComboBox1->addItems(plates);
        // The edit text is emptied so that no plate is preselected, although the list has items.
        ComboBox1->setEditText(QString());
    } catch (const db::DbError& e) {
        session().messages().error(e.fullText());
    }
}

// All vehicles: the plate is cleared and the dates too, also the hidden ones of a weekly or monthly ranking,
// which then counts all records.
void Tfrmshowgrade::RadioButton1Click() {
    ComboBox1->setEditText(QString());
    ComboBox1->setEnabled(false);
    period->clearDates();
}

void Tfrmshowgrade::RadioButton2Click() {
    ComboBox1->setEnabled(true);
}

void Tfrmshowgrade::Button1Click() {
    Session& s = session();
    try {
        // The cleanup runs before every count. If it fails, nothing else happens.
        s.connection().execute(reports::rankingCleanupSql());
    } catch (const db::DbError& e) {
        s.messages().error(e.fullText());
        return;
    }
    // An empty optional means all vehicles. A plate is passed on only after it is found in 车辆档案.
    // An empty or unknown plate stops the run and returns focus to the box, with the text selected
    // for retyping.
    std::optional<QString> plate;
    if (RadioButton2->isChecked()) {
        const QString text = ComboBox1->currentText().trimmed();
        if (text.isEmpty()) {
            s.messages().warning(QStringLiteral("请您输入车牌号！"));
            ComboBox1->setFocus();
            return;
        }
        bool known = false;
        try {
            db::Dataset vehicle(&s.connection());
            vehicle.open(QStringLiteral("select * from [车辆档案] where [车牌号]=") + sqlString(s, text));
            known = !vehicle.isEmpty();
        } catch (const db::DbError& e) {
            s.messages().error(e.fullText());
            return;
        }
        if (!known) {
            s.messages().error(QStringLiteral("不存在车号为") + text + QStringLiteral("的车辆！"));
            ComboBox1->setFocus();
            if (QLineEdit* edit = ComboBox1->lineEdit()) edit->selectAll();
            return;
        }
        plate = text;
    }
    // The range comes from the date line and may be empty after "全部统计" clears the dates; then no
    // date condition is added. The chart is drawn only when openRanking reports success.
    if (openRanking(reports::vehicleRankingSql(s.bast(), period->range(), plate, s.clock().today(),
                                               reports::StatementForm::IndexFriendly)))
        drawChart(QStringLiteral("车牌号"), QStringLiteral("租赁次数"));
}
