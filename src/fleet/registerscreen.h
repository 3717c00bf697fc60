#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "data/rights.h"
#include "fleet/registertables.h"
#include "platform/db/dataset.h"
#include "platform/db/money.h"

class FormGrid;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class Session;
class VehiclePanel;

namespace ui {
class DateBox;
class Grid;
}  // namespace ui

// The entry screen every fleet register shares: a grid of all records, the entry inputs above it, the panel
// of the chosen vehicle beside them and the vertical toolbar "添加", "修改", "删除", "保存", "取消", "退出".
//
// Browse mode shows the current row in the (disabled) inputs; edit mode (adding or modifying) enables them
// and locks the grid. "修改" and "删除" need the operator's modify-and-delete right whatever the mode, and
// "删除" is off while a row is being added or changed. Amounts computed from other inputs (totals) are
// recomputed exactly on every change and again at "保存", and stored as computed. "保存" checks the
// required inputs in the screen's order, then that the plate names a vehicle, and posts the record together
// with the screen's companion statements (counters) in one transaction; a refusal keeps the input.
class RegisterScreen : public QDialog {
    Q_OBJECT
  public:
    enum class Mode { Browse, Edit };
    ~RegisterScreen() override;

    Session& session() const { return session_; }
    const fleet::RegisterTable& table() const { return table_; }
    db::Dataset& query() { return *query_; }  // the grid's query
    ui::Grid* grid() const { return grid_; }
    VehiclePanel* panel() const { return panel_; }
    QGroupBox* entryGroup() const { return entryGroup_; }
    Mode mode() const { return mode_; }
    bool isModifying() const { return modifying_; }

    // The input of a column: the plate box (车牌号), the entry inputs, the computed boxes and the operator
    // box (操作员); nullptr when there is none.
    QWidget* input(const QString& column) const;
    template <class Widget>
    Widget* inputAs(const QString& column) const {
        return qobject_cast<Widget*>(input(column));
    }

    QComboBox* plateBox;       // "车 牌 号": every plate of 车辆档案, free text allowed
    QPushButton* ToolButton1;  // 添加
    QPushButton* ToolButton2;  // 修改
    QPushButton* ToolButton3;  // 删除
    QPushButton* ToolButton4;  // 保存
    QPushButton* ToolButton5;  // 取消
    QPushButton* ToolButton6;  // 退出

    // The mode switch: edit mode enables the inputs, "保存" and "取消" and disables "添加", "修改", "删除"
    // and the grid; browse mode the reverse. Computed boxes are emptied.
    void controlflag(Mode mode);
    // Clears the vehicle panel.
    void carinfor();

  public slots:
    void FormShow();
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton4Click();
    void ToolButton5Click();
    void ToolButton6Click();
    // The plate box was changed by the operator: the panel shows the vehicle of exactly that plate.
    void PlateChange();
    // Discards a pending row.
    void reject() override;

  protected:
    RegisterScreen(Session& session, const fleet::RegisterTable& table, const QString& caption,
                   const QString& entryGroup, QWidget* parent);
    // On the first show Tab is set to walk the entry inputs in screen order.
    void showEvent(QShowEvent* event) override;
    // While adding or changing, Enter in a one-line input moves on to the next input.
    void keyPressEvent(QKeyEvent* event) override;

    // The entry inputs, in screen order, each bound to its column.
    void addText(const QString& label, const QString& column);
    void addAmount(const QString& label, const QString& column, int decimals = 2);
    void addDate(const QString& label, const QString& column);
    // A time of day stored as "hh:mm"; "00:00" for a new record.
    void addTime(const QString& label, const QString& column);
    void addMemo(const QString& label, const QString& column);
    // A pick list, free text allowed, refilled on show with listColumn of the rows of listSql.
    void addPick(const QString& label, const QString& column, const QString& listSql,
                 const QString& listColumn);
    // A read-only box of an amount computed from other inputs, stored in column.
    void addComputed(const QString& label, const QString& column,
                     std::function<std::optional<db::Money>()> compute);
    // "操 作 员": read-only; the logged-in operator for a record being added or changed; stored in 操作员.
    void addOperatorBox();
    // The checks of "保存", in order: an input's column and the warning when it is empty.
    void require(std::vector<std::pair<QString, QString>> checks);

    // The trimmed text of a column's input.
    QString text(const QString& column) const;
    // The amount a column's input holds; nothing when it is empty or not a number.
    std::optional<db::Money> amount(const QString& column) const;

    // "修改" begins on the current row (before it goes into edit).
    virtual void modifyStarted() {}
    // Statements stored together with the record, in its transaction; a db::DbError undoes the record too.
    virtual void writeWithRecord(bool added) { (void)added; }

  private:
    // The operator's right to action on the register, checked by the handlers themselves.
    bool permits(rights::Action action);
    struct Input {
        QWidget* widget;
        QString column;
        std::function<std::optional<db::Money>()> compute;  // computed boxes
        QString listSql;                                    // pick lists
        QString listColumn;
    };
    void place(const QString& label, QWidget* widget, const QString& column);
    bool reopen();
    void fillPickLists();
    void rowChanged();
    void showRow();
    void loadInput(const Input& input);
    void storeInput(const Input& input);
    void clearInputs();
    void recompute();
    bool checkRequired();
    bool store();
    void restorePending(bool added, const QVariant& key);
    void focusInput(QWidget* input);

    Session& session_;
    const fleet::RegisterTable& table_;
    std::unique_ptr<db::Dataset> query_;
    ui::Grid* grid_;
    QGroupBox* entryGroup_;
    std::unique_ptr<FormGrid> form_;
    VehiclePanel* panel_;
    QLineEdit* operatorBox_ = nullptr;
    std::vector<Input> inputs_;
    std::vector<std::pair<QString, QString>> checks_;
    Mode mode_ = Mode::Browse;
    bool modifying_ = false;
    bool loading_ = false;
    bool tabsArranged_ = false;
};
