#pragma once

#include <QString>

#include "data/listscreen.h"

// "违章押金管理": the violation deposits taken, with the processing dialog ("押金处理", or a double click on
// a deposit still held) and deletion. The read-only variant hides "押金处理" and "删除".
class Tfrm_MPF : public ListScreen {
    Q_OBJECT
  public:
    static const QString kListSql;  // "select * from 违章押金 order by 合同编号 desc"

    explicit Tfrm_MPF(Session& session, QWidget* parent = nullptr);
    ~Tfrm_MPF() override;

    static ListScreenConfig config();

    QPushButton* dealButton;  // 押金处理

  public slots:
    void DealClick();
    void ListDblClick();

  protected:
    bool canDelete() override;
    // Deletes the current deposit by its key (one already gone changes nothing).
    void deleteRecord() override;

  private:
    void openDeal(const QString& contract);
};
