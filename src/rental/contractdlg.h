#pragma once

#include <memory>

#include "platform/db/dataset.h"
#include "rental/screenparts.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class Session;

// The contract footer settings "合同落款设置": the lessor's data printed on every rental contract, kept in
// the one row of 租赁合同. 保存 is enabled only while the row is being edited.
class Tfrmcontract : public rental::ShownOnce {
    Q_OBJECT
  public:
    explicit Tfrmcontract(Session& session, QWidget* parent = nullptr);
    ~Tfrmcontract() override;

    QPlainTextEdit* lessorEdit;   // 出 租 方
    QPlainTextEdit* addressEdit;  // 地    址
    QLineEdit* postcodeEdit;      // 邮    编
    QLineEdit* phoneEdit;         // 电    话
    QLineEdit* faxEdit;           // 传    真
    QLineEdit* deputyEdit;        // 授权代表
    QPushButton* modifyButton;    // 修改
    QPushButton* saveButton;      // 保存
    QPushButton* exitButton;      // 退出

  public slots:
    void ModifyClick();
    void SaveClick();
    void ExitClick();
    void reject() override;

  protected:
    void formShow() override;

  private:
    void showRow();
    void setEditing(bool editing);

    Session& session_;
    std::unique_ptr<db::Dataset> row_;
};
