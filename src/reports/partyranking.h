#pragma once

#include "reports/rankingscreen.h"
#include "reports/statsql.h"

class QRadioButton;

// The member and walk-in customer rankings: parties by their number of rentals or by the money received,
// counted over the rentals registered in the period. The ranking runs when the screen is shown and on
// "开始统计"; changing the ranking choice orders the rows already counted anew.
class PartyRankingScreen : public RankingScreen {
    Q_OBJECT
  public:
    PartyRankingScreen(Session& session, reports::PartyKind kind, QWidget* parent = nullptr);

    QRadioButton* RadioButton1;  // "按租车次数排名"
    QRadioButton* RadioButton2;  // "按消费金额排名"

    reports::PartyKind kind() const { return kind_; }
    reports::PartyOrder order() const;

  public Q_SLOTS:
    void FormShow() override;
    void Button1Click() override;
    // The ranking choice changed: the fetched rows are ordered by the chosen column, without counting again.
    void RadioGroupClick();

  private:
    QString valueField() const;

    reports::PartyKind kind_;
};

// "会员租赁排名".
class Tfrmviprentstat : public PartyRankingScreen {
    Q_OBJECT
  public:
    explicit Tfrmviprentstat(Session& session, QWidget* parent = nullptr)
        : PartyRankingScreen(session, reports::PartyKind::Member, parent) {}
};

// "散客租赁排名".
class Tfrmcusrentstat : public PartyRankingScreen {
    Q_OBJECT
  public:
    explicit Tfrmcusrentstat(Session& session, QWidget* parent = nullptr)
        : PartyRankingScreen(session, reports::PartyKind::Customer, parent) {}
};
