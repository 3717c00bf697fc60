#pragma once

#include <QString>
#include "rental/screenparts.h"

class ListScreen;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class Session;

// The reservation cancellation "预租撤消": frees the reserved vehicles, keeps a copy of the reservation in
// 预租撤消 and deletes it, in one transaction.
class Tfrmbleasecancel : public rental::ShownOnce {
    Q_OBJECT
  public:
    explicit Tfrmbleasecancel(Session& session, QWidget* parent = nullptr);

    void setListToReload(ListScreen* list) { list_ = list; }
    const QString& reservationNumber() const { return reservation_; }
    bool loadFlag() const { return loadFlag_; }

    QComboBox* numberBox;  // 预租编号
    QPushButton* loadButton;
    QTreeWidget* vehicleList;  // 车牌号, 类型, 名称, 颜色, 状态
    QTreeWidget* partyList;    // 客户编号, 姓名, 性别, 证件类型, 证件号码
    QLineEdit* typeEdit;       // 客户类型
    QLineEdit* kindEdit;       // 租赁类型
    QLineEdit* rateKindEdit;   // 租赁模式
    QLineEdit* startEdit;      // 租车时间
    QLineEdit* endEdit;        // 还车时间
    QLineEdit* depositEdit;    // 已交押金
    QPushButton* okButton;     // 确定
    QPushButton* resetButton;  // 重置
    QPushButton* exitButton;   // 退出

  public slots:
    void LoadClick();
    void OkClick();
    void ResetClick();
    void ExitClick();

  protected:
    void formShow() override;

  private:
    void fillNumberList();
    void cancelStored();

    Session& session_;
    ListScreen* list_ = nullptr;
    QString reservation_;
    bool loadFlag_ = false;
};
