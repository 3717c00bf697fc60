#pragma once

#include <QString>

#include "data/listscreen.h"

// "额外收支记录": the extra income and expense, newest first. Entries are added through the entry screen and
// only deleted here; the read-only variant hides "  添加  " and "删除".
class Tfrmothermoneylist : public ListScreen {
    Q_OBJECT
  public:
    static const QString kListSql;  // "select *  from  额外收支 order by 日期 desc"

    explicit Tfrmothermoneylist(Session& session, QWidget* parent = nullptr);
    ~Tfrmothermoneylist() override;

    static ListScreenConfig config();

  protected:
    void addRecord() override;
};
