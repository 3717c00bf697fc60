#pragma once

#include <QString>

#include "reports/rentalqueryscreen.h"

class QAction;
class QMenu;

// "租出车辆查询": every rental with its party, vehicles and drivers, and the rental operations started from
// it: rent-out, renewal, return and settlement and modification (each reloads this list after it stored), the
// deletion of a rental with what belongs to it, and the reprint of its receipt or on-account voucher. The
// read-only variant hides "出租", "续租", "还车结算", "修改" and "删除".
class Tfrmleasecarfind : public RentalQueryScreen {
    Q_OBJECT
  public:
    explicit Tfrmleasecarfind(Session& session, QWidget* parent = nullptr);
    ~Tfrmleasecarfind() override;

    static ListScreenConfig config();

    QPushButton* leaseButton;    // 出租
    QPushButton* reletButton;    // 续租
    QPushButton* paymentButton;  // 还车结算
    QMenu* printMenu;
    QAction* printReportAction;   // 打印报表
    QAction* printReceiptAction;  // 打印收据
    QPushButton* sheetsButton;    // 交验单: the current rental's handover sheets, read-only
    QMenu* sheetsMenu;

  public slots:
    void LeaseClick();
    void ReletClick();
    void PaymentClick();
    void PrintReportClick();
    void PrintReceiptClick();
    // The 交验单 menu of the current rental: each stored sheet, printing them all, and the rentals that
    // have no rent-out sheet.
    void SheetsMenuShow();
    void PrintSheetsClick();
    void WithoutSheetsClick();

  protected:
    void modifyRecord() override;
    bool canDelete() override;
    void deleteRecord() override;
};
