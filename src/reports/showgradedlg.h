#pragma once

#include "reports/rankingscreen.h"

class QComboBox;
class QLabel;
class QRadioButton;

// Vehicle ranking (caption "车辆租赁排名", or "本周租赁排名" / "本月租赁排名"): vehicles by their returns
// counted in the ranking counters, all vehicles or one. Nothing is counted until "开始统计".
class Tfrmshowgrade : public RankingScreen {
    Q_OBJECT
  public:
    explicit Tfrmshowgrade(Session& session, QWidget* parent = nullptr);

    QRadioButton* RadioButton1;  // "全部统计"
    QRadioButton* RadioButton2;  // "单车统计"
    QLabel* Label1;              // "输入车牌号码"
    QComboBox* ComboBox1;        // the plate

  public Q_SLOTS:
    void FormShow() override;
    void RadioButton1Click();
    void RadioButton2Click();
    void Button1Click() override;
};
