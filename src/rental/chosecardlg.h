#pragma once

#include <QDialog>
#include <QString>
#include <memory>

#include "platform/db/dataset.h"

class PickerCaller;
class QComboBox;
class QLabel;
class QPushButton;
class Session;

namespace ui {
class Grid;
}

// The vehicle picker "选择车辆": every vehicle (or those whose plate holds the caller's filter text), with
// filters by type, name and colour; the chosen vehicle goes into the caller's vehicle list.
class Tfrmchosecar : public QDialog {
    Q_OBJECT
  public:
    Tfrmchosecar(Session& session, PickerCaller& caller, const QString& filter, QWidget* parent = nullptr);
    ~Tfrmchosecar() override;

    db::Dataset& query() { return *query_; }
    // Makes a row of the list current (0-based).
    void setCurrentRow(int row);
    // The footer under 车牌号 ("总计: 3辆").
    QString footerText() const;
    // Whether the picture beside the list shows a picture.
    bool pictureShown() const;

    QComboBox* typeBox;       // 车型
    QComboBox* relation1Box;  // "并且" / "或者"
    QComboBox* nameBox;       // 车名
    QComboBox* relation2Box;
    QComboBox* colorBox;  // 颜色
    QPushButton* filterButton;
    QPushButton* refreshButton;
    QPushButton* chooseButton;
    QPushButton* exitButton;
    ui::Grid* grid;

  public slots:
    void FormShow();
    void FilterClick();
    void RefreshClick();
    void ChooseClick();
    void ExitClick();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void openList(const QString& sql);
    void showPicture();

    Session& session_;
    PickerCaller& caller_;
    QString filter_;
    std::unique_ptr<db::Dataset> query_;
    QLabel* picture_;
    bool shown_ = false;
};
