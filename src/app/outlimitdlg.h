#pragma once

#include <QDialog>
#include <QString>
#include <memory>
#include <vector>

#include "platform/db/dataset.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class Session;

namespace rental {
struct RentalRecord;
}
namespace ui {
class Grid;
}

// "租赁到期": the overdue unsettled rentals, with the party, the vehicles and the drivers of the current
// one. Every change of the current row clears the details first, so that a party that cannot be read shows
// empty labels.
class Tfrmoutlimit : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmoutlimit(Session& session, QWidget* parent = nullptr);
    ~Tfrmoutlimit() override;

    db::Dataset& query() { return *query_; }
    ui::Grid* grid() const { return grid_; }

    // The party labels of "顾客信息", in order: 姓名, 性别, 类型, 联系电话, 电子信箱, 证件, 证件号码.
    enum Party { Name, Sex, Kind, Phone, Mail, Certificate, CertificateNumber };
    QLabel* partyLabel(Party which) const { return party_[static_cast<size_t>(which)]; }

    QTreeWidget* ListView1;  // the rental's vehicles: 车牌号, 类型, 名称, 颜色, 状态
    QTreeWidget* ListView2;  // its drivers: 司机姓名
    QPushButton* Button1;    // 打印
    QPushButton* Button2;    // 退出: closes

  public slots:
    // The overdue rentals, the first one's details shown.
    void FormShow();
    // "打印": the list with the party shown.
    void Button1Click();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void showDetails();
    void showParty(const rental::RentalRecord& record);
    void clearDetails();

    Session& session_;
    std::unique_ptr<db::Dataset> query_;
    ui::Grid* grid_;
    std::vector<QLabel*> party_;
};
