#pragma once

#include <QString>

#include "rental/pickerdialog.h"

class QComboBox;
class QLineEdit;

// The customer picker "选择客户": the members or the walk-in customers (as the caller's option says), or
// those whose number holds the caller's filter text, with filters by number, name and sex; the chosen party
// goes into the caller's party list.
class Tfrmchosecus : public PickerDialog {
    Q_OBJECT
  public:
    Tfrmchosecus(Session& session, PickerCaller& caller, const QString& filter, QWidget* parent = nullptr);

    bool member() const { return member_; }

    QLineEdit* numberEdit;    // 编号
    QComboBox* relation1Box;  // "并且" / "或者"
    QLineEdit* nameEdit;      // 姓名
    QComboBox* relation2Box;
    QComboBox* sexBox;  // "男" / "女"

  public slots:
    void FilterClick() override;
    void RefreshClick() override;
    void ChooseClick() override;

  protected:
    void formShow() override;

  private:
    QString table() const;
    QString key() const;

    bool member_;
};
