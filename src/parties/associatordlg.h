#pragma once

#include "data/listscreen.h"

class QPushButton;
class Session;

// The member list (caption "会员档案管理"): members ordered by number, the member editor for "  添加  " and
// "修改", deletion guarded by the member's rentals and reservations, and "列入黑名单".
class Tfrmassociator : public ListScreen {
    Q_OBJECT
  public:
    explicit Tfrmassociator(Session& session, QWidget* parent = nullptr);

    static ListScreenConfig listConfig();
    // The list SQL ("刷新", on show) and the SQL the editor reloads the list with after a save.
    static QString listSql();
    static QString savedSql();

    QPushButton* blacklistButton;  // "列入黑名单"

  public slots:
    void BlacklistClick();

  protected:
    void addRecord() override;
    void modifyRecord() override;
    bool canDelete() override;
};
