/*
 * A dialog around a PresetGrid on the preset remarks table: it reloads the grid when shown by the
 * program, closes on Esc, and on every close posts the grid's edits before calling the onClose
 * callback.
 */
#include "money/soidlg.h"

#include <QKeyEvent>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

#include "money/presetgrid.h"

Tfrmsoi::Tfrmsoi(Session& session, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("预制收支备注信息"));
    auto* outer = new QVBoxLayout(this);
    DBGrid1 = new PresetGrid(session, QStringLiteral("收支预制"), QStringLiteral("收支备注信息"),
                             QStringLiteral("收支备注信息"), this);
    outer->addWidget(DBGrid1, 1);
    hintLabel = new QLabel(QStringLiteral("备注:down键:添加  Del键:删除  鼠标单击:修改  Esc键:退出"), this);
    outer->addWidget(hintLabel);
    resize(420, 360);
}

void Tfrmsoi::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only a show made by the program reloads; a show from the window system keeps the grid as it
    // is.
    if (!event->spontaneous()) DBGrid1->reload();
}

void Tfrmsoi::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Tfrmsoi::done(int result) {
    // Posting comes first so the callback sees what was typed.
    DBGrid1->post();
    if (onClose_) onClose_();
    QDialog::done(result);
}
