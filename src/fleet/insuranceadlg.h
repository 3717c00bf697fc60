#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "data/recordeditor.h"
#include "platform/ui/datebox.h"

// "车辆保险录入" / "车辆保险修改": the editor of one policy. Both save buttons require every input but the
// remark, the dates included (a policy without them would never reach the statistics), and a plate that
// names a vehicle.
class Tfrminsurancea : public RecordEditor {
    Q_OBJECT
  public:
    explicit Tfrminsurancea(Session& session, QWidget* parent = nullptr);

    QComboBox* ComboBox1;   // 保车牌号 (上保车辆): every plate, free text allowed
    QLineEdit* Edit1;       // 保单号
    QLineEdit* Edit2;       // 保险类型
    QLineEdit* Edit3;       // 投保金额
    QLineEdit* Edit4;       // 交纳保金
    ui::DateBox* DateBox1;  // 投保时间 (投保日期)
    ui::DateBox* DateBox2;  // 停保日期
    QPlainTextEdit* Memo1;  // 备注

  protected:
    bool validate(SaveKind kind) override;
};
