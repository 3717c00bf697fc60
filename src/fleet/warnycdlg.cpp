#include "fleet/warnycdlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "data/lookups.h"
#include "data/session.h"
#include "data/sqltext.h"
#include "fleet/fleetrules.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/ui/datebox.h"

namespace {

const QString kDayFormat = QStringLiteral("yyyy-MM-dd");

QString dayText(const db::Field& field) {
    return field.isNull() ? QString() : field.asDate().toString(kDayFormat);
}

}  // namespace

Tfrmwarnyc::Tfrmwarnyc(Session& session, QWidget* parent) : QDialog(parent), session_(session) {
    setWindowTitle(QStringLiteral("验车处理"));
    auto* layout = new QVBoxLayout(this);
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("待验车辆"));
    ListView1->setRootIsDecorated(false);
    ListView1->setHeaderLabels({QStringLiteral("车牌号"), QStringLiteral("上次验车时间"),
                                QStringLiteral("本次验车时间"), QStringLiteral("下次验车时间")});
    for (int c = 0; c < 4; ++c) ListView1->setColumnWidth(c, 130);
    layout->addWidget(ListView1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("打印"), this);
    Button2 = new QPushButton(QStringLiteral("确定验车"), this);
    Button3 = new QPushButton(QStringLiteral("退出"), this);
    for (QPushButton* b : {Button1, Button2, Button3}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    // The editor lies over the list, a sibling of it.
    DateTimePicker1 = new ui::DateBox(this);
    DateTimePicker1->hide();

    connect(Button1, &QPushButton::clicked, this, &Tfrmwarnyc::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tfrmwarnyc::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &Tfrmwarnyc::Button3Click);
    connect(ListView1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (!filling_ && column == Plate) ListView1Check(item);
    });
    connect(DateTimePicker1, &ui::DateBox::valueChanged, this, &Tfrmwarnyc::DateTimePicker1Change);
    connect(ListView1->header(), &QHeaderView::sectionResized, this, &Tfrmwarnyc::realign);
    connect(ListView1->verticalScrollBar(), &QScrollBar::valueChanged, this, &Tfrmwarnyc::realign);
    connect(ListView1->horizontalScrollBar(), &QScrollBar::valueChanged, this, &Tfrmwarnyc::realign);
    ListView1->viewport()->installEventFilter(this);
    resize(600, 420);
}

QString Tfrmwarnyc::dueSql(Session& session) {
    return QStringLiteral("select * from 车辆档案 where 下次验车<=") +
           sqlDate(session, session.clock().today().addDays(fleet::warnDays(session, QStringLiteral("STD"))));
}

void Tfrmwarnyc::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void Tfrmwarnyc::FormShow() {
    DateTimePicker1->hide();
    filling_ = true;
    ListView1->clear();
    try {
        db::Dataset due(&session_.connection());
        due.open(dueSql(session_));
        const int plate = due.fieldIndex(QStringLiteral("车牌号"));
        const int last = due.fieldIndex(QStringLiteral("上次验车"));
        const int next = due.fieldIndex(QStringLiteral("下次验车"));
        QList<QTreeWidgetItem*> rows;
        rows.reserve(due.recordCount());
        for (int r = 0; r < due.recordCount(); ++r) {
            due.moveTo(r);
            const QString lastText = dayText(due.field(last));
            auto* item = new QTreeWidgetItem({due.text(r, plate),
                                              lastText.isEmpty() ? QStringLiteral("暂无记录") : lastText,
                                              dayText(due.field(next)), QString()});
            item->setCheckState(Plate, Qt::Unchecked);
            rows << item;
        }
        ListView1->addTopLevelItems(rows);
    } catch (const db::DbError& e) {
        session_.messages().error(e.fullText());
    }
    filling_ = false;
}

void Tfrmwarnyc::placeEditor(bool emptied) {
    QTreeWidgetItem* item = ListView1->currentItem();
    if (!item) {
        DateTimePicker1->hide();
        return;
    }
    {
        const QSignalBlocker block(DateTimePicker1);
        const QDate shown = QDate::fromString(item->text(Next), kDayFormat);
        DateTimePicker1->setValue(emptied ? QDate() : shown);
    }
    if (Lookups::PlaceEditorOverItem(ListView1, DateTimePicker1, Next)) DateTimePicker1->setFocus();
}

void Tfrmwarnyc::ListView1Check(QTreeWidgetItem* item) {
    if (!item) return;
    if (item->checkState(Plate) == Qt::Checked) {
        ListView1->setCurrentItem(item);
        placeEditor(true);
        return;
    }
    item->setText(Next, QString());
    DateTimePicker1->hide();
}

void Tfrmwarnyc::ListView1Click(QTreeWidgetItem* item) {
    if (!item) {
        DateTimePicker1->hide();
        return;
    }
    ListView1->setCurrentItem(item);
    if (item->checkState(Plate) == Qt::Checked) {
        placeEditor(false);
        return;
    }
    item->setText(Next, QString());
    DateTimePicker1->hide();
}

void Tfrmwarnyc::DateTimePicker1Change() {
    QTreeWidgetItem* item = ListView1->currentItem();
    // An emptied editor leaves the cell as it is.
    if (!item || DateTimePicker1->isEmpty()) return;
    item->setText(Next, DateTimePicker1->value().toString(kDayFormat));
}

bool Tfrmwarnyc::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListView1->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        // A click on a check box is handled when the box changes.
        if (!Lookups::HitsCheckBox(at.x(), at.y(), ListView1)) ListView1Click(ListView1->itemAt(at));
    }
    if (watched == ListView1->viewport() && event->type() == QEvent::Resize) realign();
    return QDialog::eventFilter(watched, event);
}

void Tfrmwarnyc::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    realign();
}

void Tfrmwarnyc::realign() {
    if (DateTimePicker1->isVisible()) Lookups::PlaceEditorOverItem(ListView1, DateTimePicker1, Next);
}

void Tfrmwarnyc::Button2Click() {
    const int count = ListView1->topLevelItemCount();
    if (count == 0) {
        session_.messages().warning(QStringLiteral("当前没有可供验车处理的车辆！"));
        return;
    }
    QList<QTreeWidgetItem*> ticked;
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* item = ListView1->topLevelItem(i);
        if (item->checkState(Plate) != Qt::Checked) continue;
        if (item->text(Next).trimmed().isEmpty()) {
            session_.messages().warning(QStringLiteral("请为选择验车处理的车辆设置下次验车时间！"));
            return;
        }
        ticked << item;
    }
    if (ticked.isEmpty()) {
        session_.messages().warning(QStringLiteral("请选择要进行验车处理的车辆！"));
        return;
    }
    try {
        db::Connection& connection = session_.connection();
        db::Transaction transaction(connection);
        for (QTreeWidgetItem* item : ticked) {
            const QDate handled = QDate::fromString(item->text(Due), kDayFormat);
            const QDate next = QDate::fromString(item->text(Next).trimmed(), kDayFormat);
            // Only while the vehicle is still due on the day handled: another counter may have handled it
            // since the list was read.
            const qint64 changed = connection.execute(
                QStringLiteral("update 车辆档案 set 上次验车=") + sqlDate(session_, handled) +
                QStringLiteral(",下次验车=") + sqlDate(session_, next) + QStringLiteral(" where 车牌号=") +
                sqlString(session_, item->text(Plate)) + QStringLiteral(" and 下次验车>=") +
                sqlDate(session_, handled) + QStringLiteral(" and 下次验车<") +
                sqlDate(session_, handled.addDays(1)));
            if (changed == 0) {
                session_.messages().warning(
                    QStringLiteral("车辆[") + item->text(Plate) +
                    QStringLiteral("]的验车日期已被更改，本次验车处理未保存，请重新打开验车处理！"));
                return;  // the transaction is rolled back
            }
        }
        transaction.commit();
    } catch (const db::DbError& e) {
        session_.messages().error(e.fullText());
        return;
    }
    session_.messages().information(QStringLiteral("操作完成！"));
    accept();
}

void Tfrmwarnyc::Button1Click() {
    const int count = ListView1->topLevelItemCount();
    if (count == 0) {
        session_.messages().warning(QStringLiteral("数据为空,没有可以打印的项目!"));
        return;
    }
    report::ListReport list(QStringLiteral("待验车辆列表"));
    list.setPrintDate(session_.clock().today());
    list.setPageFooter(QStringLiteral("第%1页"));
    for (int c = Plate; c <= Next; ++c) list.addColumn(QString(), ListView1->headerItem()->text(c), 40);
    std::vector<QStringList> rows;
    rows.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const QTreeWidgetItem* item = ListView1->topLevelItem(i);
        rows.push_back({item->text(Plate), item->text(Last), item->text(Due), item->text(Next)});
    }
    list.setRows(std::move(rows));
    session_.report().preview(list);
}

void Tfrmwarnyc::Button3Click() {
    close();
}
