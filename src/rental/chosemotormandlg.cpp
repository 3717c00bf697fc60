/*
 * Builds the driver list: a one-column checkable tree filled from 司机档案 in [ID] order as soon as
 * the window is constructed, plus OK and cancel buttons. OkClick joins the checked names into one
 * string and passes it to the caller's driversChosen before closing. OK, cancel and Escape all end
 * in close(), which runs closeEvent, so the caller is told driverListClosed on each of them. The
 * caller is held by reference and must outlive the window.
 */
#include "rental/chosemotormandlg.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "data/session.h"
#include "platform/db/dataset.h"
#include "rental/pickercaller.h"

Tfrmchosemotorman::Tfrmchosemotorman(Session& session, PickerCaller& caller, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      session_(session),
      caller_(caller) {
    // The window deletes itself once closed, so a caller must not reuse a pointer to it after
    // driverListClosed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("选择司机"));
    auto* layout = new QVBoxLayout(this);
    list = new QTreeWidget(this);
    list->setHeaderLabels({QStringLiteral("姓名")});
    list->setRootIsDecorated(false);
    layout->addWidget(list);
    auto* buttons = new QHBoxLayout;
    okButton = new QPushButton(QStringLiteral("确定保存"), this);
    cancelButton = new QPushButton(QStringLiteral("取消退出"), this);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);
    resize(180, 240);
    connect(okButton, &QPushButton::clicked, this, &Tfrmchosemotorman::OkClick);
    connect(cancelButton, &QPushButton::clicked, this, &Tfrmchosemotorman::CancelClick);
    // The list is filled here, so it is complete before the caller places and shows the window.
    FormShow();
}

void Tfrmchosemotorman::placeBeside(const QWidget* button) {
    const QWidget* form = button->window();
    const QPoint inForm = button->mapTo(form, QPoint(0, 0));
    // Example: form at (100, 50), button at (200, 30) inside it and 30 wide gives move(100 + 200 +
    // 30 + 5, 50 + 30 + 25) = (335, 105).
    move(form->x() + inForm.x() + button->width() + 5, form->y() + inForm.y() + 25);
}

void Tfrmchosemotorman::FormShow() {
    list->clear();
    db::Dataset query(&session_.connection());
    query.open(QStringLiteral("select * from [司机档案] order by [ID]"));
    const int name = query.fieldIndex(QStringLiteral("姓名"));
    for (int row = 0; row < query.recordCount(); ++row) {
        auto* item = new QTreeWidgetItem(list);
        item->setText(0, query.text(row, name));
        item->setCheckState(0, Qt::Unchecked);
    }
}

void Tfrmchosemotorman::OkClick() {
    QString names;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->checkState(0) == Qt::Checked)
            names += list->topLevelItem(i)->text(0) + QLatin1Char('/');
    // Sent before close() so the caller has the names before it hears that the list closed.
    caller_.driversChosen(names);
    close();
}

void Tfrmchosemotorman::CancelClick() {
    close();
}

void Tfrmchosemotorman::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        CancelClick();
        return;
    }
    // Every key but Escape keeps the default handling.
    QWidget::keyPressEvent(event);
}

void Tfrmchosemotorman::closeEvent(QCloseEvent* event) {
    // Reported before the base handling, for every close of this window.
    caller_.driverListClosed();
    QWidget::closeEvent(event);
}
