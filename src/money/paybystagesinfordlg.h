#pragma once

#include <QString>

#include "data/listscreen.h"

class QAction;
class QMenu;

// "分期付款管理": every installment with its rental. Adding opens the installment settlement; a change or a
// deletion keeps the rental's amount received in step with its installments. "打印" offers the list report
// and the receipt of the current installment.
class Tfrmpaybystagesinfor : public ListScreen {
    Q_OBJECT
  public:
    static const QString kListSql;

    explicit Tfrmpaybystagesinfor(Session& session, QWidget* parent = nullptr);
    ~Tfrmpaybystagesinfor() override;

    static ListScreenConfig config();

    QMenu* printMenu;
    QAction* printReportAction;   // 打印报表
    QAction* printReceiptAction;  // 打印收据

  public slots:
    void PrintReportClick();
    void PrintReceiptClick();

  protected:
    void addRecord() override;
    void modifyRecord() override;
    void deleteRecord() override;
};
