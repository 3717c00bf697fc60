#pragma once

#include <QDate>
#include <QDialog>
#include <QString>

class ListScreen;
class QLineEdit;
class QPushButton;
class Session;

namespace ui {
class DateBox;
}

// "分期结算修改": the date and amount of one installment. Saving changes that installment only and sets its
// rental's amount received to the sum of the rental's installments, in one transaction.
class Tfrmeditstages : public QDialog {
    Q_OBJECT
  public:
    // The installment with key id, its date and amount as the list shows them; list is reopened after a
    // save.
    Tfrmeditstages(Session& session, qint64 id, const QDate& day, const QString& amount, ListScreen* list,
                   QWidget* parent = nullptr);

    ui::DateBox* DateBox1;  // 结算日期
    QLineEdit* Edit1;       // 结算金额
    QPushButton* BitBtn1;   // 保存
    QPushButton* BitBtn2;   // 取消

  public slots:
    void BitBtn1Click();

  private:
    Session& session_;
    qint64 id_;
    ListScreen* list_;
};
