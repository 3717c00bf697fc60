#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "platform/db/fieldtype.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class QToolButton;
class QWidget;

namespace db {
class Connection;
class Dataset;
}  // namespace db
namespace ui {
class Clock;
class DateBox;
class MessageService;
class ModalRunner;
}  // namespace ui

// Splitting of the query dialog's field expressions ("表.列 as 别名").
namespace queryfields {
// The alias after " as "; else the part after the first "."; else the expression; trimmed.
QString displayName(const QString& expression);
// The expression without its alias: the part before " as ", as written.
QString withoutAlias(const QString& expression);
}  // namespace queryfields

// "数据查询": the operator picks columns, an operator and a value for each, links them with "并且"/"或者",
// and "查询" rewrites the caller's dataset with the conditions as its where clause and reopens it. Opened
// through TBast::ShowQueryDialog.
class Tfrmsearches : public QDialog {
    Q_OBJECT
  public:
    enum class ValueClass { Text, Boolean, DateTime, Number };

    Tfrmsearches(ui::MessageService& messages, ui::ModalRunner& modal, ui::Clock* clock = nullptr,
                 QWidget* parent = nullptr);
    ~Tfrmsearches() override;

    // Inputs, set before the dialog is shown. mode 0: fields names the columns left out of the choice;
    // mode 1: fields is the select list and join links the tables.
    void setSource(db::Connection* connection, const QString& tables, const QString& fields, int mode,
                   db::Dataset* dataset, const QString& join);
    void setDialect(const QString& strDelim, const QString& dateDelim, const QString& trueLiteral,
                    const QString& falseLiteral);

    // Controls.
    QListWidget* ListBox1;      // "查询项目"
    QPushButton* SpeedButton1;  // ">"
    QPushButton* SpeedButton2;  // ">>"
    QPushButton* SpeedButton3;  // "<"
    QPushButton* SpeedButton4;  // "<<"
    QGroupBox* GroupBox1;       // "条件列表"
    QTableWidget* StringGrid1;  // the conditions, one row each
    QGroupBox* GroupBox2;       // "查询表达式"
    QLineEdit* Memo1;           // the expression "[1] 并且 [2]"
    QPushButton* SpeedButton5;  // "("
    QPushButton* SpeedButton6;  // ")"
    QPushButton* BitBtn1;       // "查询"
    QPushButton* BitBtn2;       // "取消"
    // Cell editors.
    QComboBox* ComboBox1;  // connective
    QComboBox* ComboBox2;  // operator
    QWidget* EditPanel;    // text value with the value list button
    QLineEdit* Edit1;
    QToolButton* EditButton;
    QComboBox* ComboBox3;          // "是"/"否"
    ui::DateBox* DateTimePicker1;  // date-time value
    QLineEdit* Edit2;              // number value

    // Grid cells as the conditions are numbered: row 1 is the first condition; column 0 the number,
    // 1 the connective, 2 the column's display name, 3 the operator word, 4 the value.
    QString cells(int column, int row) const;
    int conditionCount() const;
    // The value class of a catalogue column, by display name; Text when the name is unknown.
    ValueClass valueClassOf(const QString& displayName) const;
    // The operator words offered for a class, in the order of the pick list.
    static QStringList operatorsOf(ValueClass valueClass);

  public slots:
    void FormShow();
    void SpeedButton1Click();  // add the selected columns (or the first one)
    void SpeedButton2Click();  // add every column
    void SpeedButton3Click();  // remove the current row
    void SpeedButton4Click();  // remove all rows
    void SpeedButton5Click();  // "(" into the expression box
    void SpeedButton6Click();  // ")"
    void ListBox1DblClick();
    void StringGrid1DblClick();
    // Opens the editor of a cell (row counted from 1) over it; any other cell hides the editors.
    void StringGrid1SelectCell(int column, int row);
    void EditButtonClick();  // the value list for the edited row's column
    void BitBtn1Click();     // "查询"
    void BitBtn2Click();     // "取消"

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    struct CatalogueEntry {
        QString expression;
        QString displayName;  // empty when the column is left out
        db::FieldType type = db::FieldType::Text;
    };

    // Adds a condition for the column; returns its row.
    int addColumn(const QString& displayName);
    // Opens the value editor of a row and gives it the focus.
    void editValue(int row);
    void removeRow(int row);
    void renumber();
    void regenerateExpression();
    void hideEditors();
    void editorChanged(int column, const QString& text);
    void setCell(int column, int row, const QString& text);
    int catalogueIndex(const QString& displayName) const;
    // The SQL of row n's condition; nullopt (after a warning) when its value cannot be written.
    std::optional<QString> rowCondition(int row);
    std::optional<QString> conditionFromExpression();
    std::optional<QString> conditionFromRows();
    QString selectText(const QString& condition) const;
    bool reopen(const QString& sql);

    ui::MessageService& messages_;
    ui::ModalRunner& modal_;
    ui::Clock* clock_;

    db::Connection* connection_ = nullptr;
    QString tables_;
    QString fields_;
    int mode_ = 0;
    db::Dataset* dataset_ = nullptr;
    QString join_;
    QString strDelim_ = QStringLiteral("\"");
    QString dateDelim_ = QStringLiteral("#");
    QString trueLiteral_ = QStringLiteral("True");
    QString falseLiteral_ = QStringLiteral("False");

    std::vector<CatalogueEntry> catalogue_;
    int editColumn_ = -1;
    int editRow_ = -1;
    bool loadingEditor_ = false;
};

class TBast;
// Makes bast's ShowQueryDialog show Tfrmsearches through modal (its own event loop when null), handing it the
// connection, the dialect's delimiters and literals of bast and the clock.
void installQueryDialog(TBast& bast, ui::MessageService& messages, ui::ModalRunner* modal);
