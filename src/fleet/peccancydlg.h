#pragma once

#include "fleet/incidentregister.h"

// "车辆违章登记": the violation register; counts 违规次数 of the vehicle and 违章次数 of the driver named
// 责任人.
class Tfrmpeccancy : public IncidentRegister {
    Q_OBJECT
  public:
    explicit Tfrmpeccancy(Session& session, QWidget* parent = nullptr);

    QLineEdit* Edit1;       // 违章地点
    QLineEdit* Edit2;       // 原因
    QLineEdit* Edit3;       // 责任人
    QLineEdit* Edit4;       // 处理结果
    QLineEdit* Edit5;       // 罚款金额
    ui::DateBox* DateBox1;  // 登记日期
    ui::DateBox* DateBox2;  // 违章日期
    QPlainTextEdit* Memo1;  // 备注

  protected:
    std::vector<Requirement> requirements() const override;
};
