#pragma once

#include <QString>

#include "rental/pickerdialog.h"

class QComboBox;
class QLabel;

// The vehicle picker "选择车辆": every vehicle (or those whose plate holds the caller's filter text), with
// filters by type, name and colour; the chosen vehicle goes into the caller's vehicle list.
class Tfrmchosecar : public PickerDialog {
    Q_OBJECT
  public:
    Tfrmchosecar(Session& session, PickerCaller& caller, const QString& filter, QWidget* parent = nullptr);

    // Whether the picture beside the list shows a picture.
    bool pictureShown() const;

    QComboBox* typeBox;       // 车型
    QComboBox* relation1Box;  // "并且" / "或者"
    QComboBox* nameBox;       // 车名
    QComboBox* relation2Box;
    QComboBox* colorBox;  // 颜色

  public slots:
    void FilterClick() override;
    void RefreshClick() override;
    void ChooseClick() override;

  protected:
    void formShow() override;

  private:
    void showPicture();

    QLabel* picture_;
};
