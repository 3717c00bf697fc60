#pragma once

#include <QString>
#include <QWidget>

#include "rental/cashjournal.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class Session;

// How the money of a screen is paid: a method box (the list 付款方式 of the base settings, 现金 preselected)
// and, when 分开付款 is ticked, a second method with its part of the amount.
class TenderBox : public QWidget {
    Q_OBJECT
  public:
    explicit TenderBox(Session& session, QWidget* parent = nullptr);

    // Fills the method boxes from the list again and preselects 现金 with no split.
    void reset();
    // The tender entered for amount; false, with the operator's message shown and the focus on the input,
    // when the split cannot be meant.
    bool read(db::Money amount, rental::Tender* out);

    QComboBox* method;        // 付款方式
    QCheckBox* split;         // 分开付款
    QComboBox* secondMethod;  // 第二种付款方式
    QLineEdit* secondAmount;  // 其金额

  private:
    Session& session_;
};

// The payment methods of the base settings, in their order; 现金 when the list is empty.
QStringList paymentMethods(Session& session);
