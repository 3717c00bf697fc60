#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "platform/db/dataset.h"
#include "platform/ui/datasetmodel.h"
#include "rental/screenparts.h"

class PickerCaller;
class QHBoxLayout;
class QPushButton;
class Session;

namespace ui {
class Grid;
}

// What the vehicle and the customer picker share: a line of filter boxes with 过滤 and 刷新, the grid over
// the picker's query with the number of rows in its footer, 选择 (also a double click on a row and Enter) and
// 退出. The picker delivers its choice to the screen that opened it.
class PickerDialog : public rental::ShownOnce {
    Q_OBJECT
  public:
    PickerDialog(Session& session, PickerCaller& caller, const QString& filter, QWidget* parent);
    ~PickerDialog() override;

    db::Dataset& query() { return *query_; }
    // Makes a row of the list current (0-based).
    void setCurrentRow(int row);
    // The footer under the counted column ("总计: 3辆").
    QString footerText() const;

    QPushButton* filterButton;   // 过滤
    QPushButton* refreshButton;  // 刷新
    QPushButton* chooseButton;   // 选择
    QPushButton* exitButton;     // 退出
    ui::Grid* grid;

  public slots:
    virtual void FilterClick() = 0;
    virtual void RefreshClick() = 0;
    virtual void ChooseClick() = 0;
    void ExitClick();

  protected:
    // Lays the screen out: the filter boxes (followed by 过滤 and 刷新), the grid with its columns and the
    // count of countField in the footer, a widget beside the grid (may be null), the buttons.
    void layOut(QHBoxLayout* filters, const std::vector<ui::GridColumn>& columns, const QString& countField,
                const QString& countFormat, QWidget* beside);
    void openList(const QString& sql);
    // Whether a row is current (an empty list has none).
    bool hasCurrent() const;
    // A '%' value '%' LIKE pattern in the session's delimiters.
    QString like(const QString& value) const;

    Session& session_;
    PickerCaller& caller_;
    QString filter_;
    std::unique_ptr<db::Dataset> query_;

  private:
    QString countField_;
};
