#pragma once

#include <QDialog>
#include <QString>
#include <memory>

#include "platform/db/dataset.h"

class PickerCaller;
class QComboBox;
class QLineEdit;
class QPushButton;
class Session;

namespace ui {
class Grid;
}

// The customer picker "选择客户": the members or the walk-in customers (as the caller's option says), or
// those whose number holds the caller's filter text, with filters by number, name and sex; the chosen party
// goes into the caller's party list.
class Tfrmchosecus : public QDialog {
    Q_OBJECT
  public:
    Tfrmchosecus(Session& session, PickerCaller& caller, const QString& filter, QWidget* parent = nullptr);
    ~Tfrmchosecus() override;

    bool member() const { return member_; }
    db::Dataset& query() { return *query_; }
    void setCurrentRow(int row);
    QString footerText() const;

    QLineEdit* numberEdit;    // 编号
    QComboBox* relation1Box;  // "并且" / "或者"
    QLineEdit* nameEdit;      // 姓名
    QComboBox* relation2Box;
    QComboBox* sexBox;  // "男" / "女"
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
    QString table() const;
    QString key() const;
    void openList(const QString& sql);

    Session& session_;
    PickerCaller& caller_;
    QString filter_;
    bool member_;
    std::unique_ptr<db::Dataset> query_;
    bool shown_ = false;
};
