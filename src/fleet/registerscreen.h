#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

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
    void showEvent(QShowEvent* event) override;

    // The entry inputs, in screen order, bound to their columns.
    QLineEdit* addText(const QString& label, const QString& column);
    QLineEdit* addAmount(const QString& label, const QString& column, int decimals = 2);
    ui::DateBox* addDate(const QString& label, const QString& column);
    QPlainTextEdit* addMemo(const QString& label, const QString& column);
    QComboBox* addPick(const QString& label, const QString& column);
    // An input the screen stores itself (storeUnbound).
    void addUnbound(const QString& label, QWidget* input);
    // A read-only box of an amount computed from other inputs, stored in column.
    QLineEdit* addComputed(const QString& label, const QString& column,
                           std::function<std::optional<db::Money>()> compute);
    // "操 作 员": read-only, the logged-in operator, stored in 操作员.
    QLineEdit* addOperatorBox();

    // The amount an input holds; nothing when it is empty or not a number.
    static std::optional<db::Money> amount(const QWidget* input);
    // The trimmed text an input shows.
    static QString textOf(const QWidget* input);
    // The bound input of a column (nullptr when none).
    QWidget* inputOf(const QString& column) const;

    struct Requirement {
        QWidget* input;
        QString message;
    };
    // The checks of "保存", in order.
    virtual std::vector<Requirement> requirements() const = 0;
    // On show: the screen's own pick lists.
    virtual void fillPickLists() {}
    // The current row's values of the screen's unbound inputs.
    virtual void loadUnbound() {}
    // A new row: presets besides 登记日期 (today) and the operator.
    virtual void presetNew() {}
    // "修改" begins on the current row (before it goes into edit).
    virtual void modifyStarted() {}
    // The unbound values, written into the row before it is posted.
    virtual void storeUnbound(db::Dataset& row) { (void)row; }
    // Statements stored together with the record, in its transaction; a db::DbError undoes the record too.
    virtual void writeWithRecord(bool added) { (void)added; }

  private:
    struct Binding {
        QWidget* input;
        QString column;
    };
    struct Computed {
        QLineEdit* box;
        QString column;
        std::function<std::optional<db::Money>()> compute;
    };
    QWidget* place(const QString& label, QWidget* input, const QString& column);
    bool reopen();
    void rowChanged();
    void showRow();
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
    std::vector<Binding> bindings_;
    std::vector<QWidget*> unbound_;
    std::vector<Computed> computed_;
    Mode mode_ = Mode::Browse;
    bool modifying_ = false;
    bool loading_ = false;
};
