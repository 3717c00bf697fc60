#pragma once

#include "data/listscreen.h"

class QPushButton;
class Session;

// The customer list "客户档案管理": the list-screen commands over 客户档案 with the customer editor, the
// guarded delete, "转为会员" and "列入黑名单".
class Tfrmcum : public ListScreen {
    Q_OBJECT
  public:
    explicit Tfrmcum(Session& session, QWidget* parent = nullptr);

    QPushButton* convertButton;    // "转为会员"
    QPushButton* blacklistButton;  // "列入黑名单"

  public slots:
    void ConvertClick();
    void BlacklistClick();

  protected:
    void addRecord() override;
    void modifyRecord() override;
    bool canDelete() override;

  private:
    static ListScreenConfig makeConfig();
};
