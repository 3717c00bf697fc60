#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/db/dataset.h"

namespace db {
class DbError;
}

class ListScreen;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;
class QWidget;
class Session;

// The modal record editor every list screen opens for "添加" and "修改": a form over one row of a table,
// the buttons "保存继续", "保存退出" (the default button) and "取消退出", and optionally a photo box.
//
// The list screen opens the editor's dataset before showing it: openAppend() (a new row is appended) or
// openEdit() (the row to edit, put into edit; "保存继续" hidden, the other two read "保存" and "取消").
// Inputs bound to columns with bind()/bindSex() are loaded, stored and cleared by the base; a concrete
// editor adds its checks (validate), its number rules (beforeStore), its unbound values (storeRecord) and
// its presets (presetNew).
//
// "保存继续": validate, beforeStore, store and post; the list behind is reloaded, the dataset reopened with
// the append SQL, a new row appended, every input cleared (the photo path included) and the presets applied.
// "保存退出"/"保存": validate, beforeStore, store and post; in edit mode "数据修改成功！"; the list behind is
// reloaded and the editor closes. A refused post shows the editor's failure text and keeps the input.
// "取消退出"/"取消" (and closing the window) discards the pending row.
// Lays labelled inputs into the grid of a group, a given number of label/input pairs per line.
class FormGrid {
  public:
    FormGrid(QWidget* group, int pairsPerLine);
    void add(const QString& label, QWidget* input);
    // An input on a line of its own, as wide as the whole grid.
    void addWide(const QString& label, QWidget* input);
    QGridLayout* layout() const { return grid_; }

  private:
    QWidget* group_;
    QGridLayout* grid_;
    int pairsPerLine_;
    int line_ = 0;
    int pair_ = 0;
};

class RecordEditor : public QDialog {
    Q_OBJECT
  public:
    enum class Mode { Append, Edit };
    enum class SaveKind { Continue, Exit };

    RecordEditor(Session& session, const QString& caption, QWidget* parent = nullptr);
    ~RecordEditor() override;

    Session& session() const { return session_; }
    db::Dataset& data() { return *data_; }
    Mode mode() const { return mode_; }
    bool isAppend() const { return mode_ == Mode::Append; }

    // Append mode: opens sql (also reopened after each "保存继续"), appends a row, clears the inputs and
    // applies the presets. Throws db::DbError.
    void openAppend(const QString& sql);
    // Edit mode: opens sql (the row to edit), puts the row into edit and loads the inputs; a non-empty
    // caption replaces the window title. Throws db::DbError; an empty result throws as well.
    void openEdit(const QString& sql, const QString& caption = QString());
    // The list screen behind, reopened with sql after every save.
    void setListToReload(ListScreen* list, const QString& sql);

    QPushButton* saveContinueButton;  // "保存继续"
    QPushButton* saveExitButton;      // "保存退出" / "保存"
    QPushButton* cancelButton;        // "取消退出" / "取消"

    // The photo chosen for the record ("" when none) and whether the box shows a picture.
    const QString& photoPath() const { return photoPath_; }
    bool photoShown() const;
    // Sets the photo path and shows the picture; a file that cannot be loaded leaves the box empty.
    void setPhotoPath(const QString& path);

    // The database's own text of the last failed save ("" after a successful one), for a screen's message.
    const QString& lastStoreError() const { return lastStoreError_; }

    // The trimmed text an input shows (line edits, pick lists, date boxes, memos).
    static QString inputText(const QWidget* input);

  public slots:
    void SaveContinueClick();
    void SaveExitClick();
    void CancelClick();
    void ChoosePhotoClick();
    void ClearPhotoClick();
    void reject() override;

  protected:
    // On the first show Tab is set to walk the inputs in screen order, multi-line boxes passing it on.
    void showEvent(QShowEvent* event) override;
    // Enter in a one-line input moves on to the next input.
    void keyPressEvent(QKeyEvent* event) override;

    // The area above the buttons into which the concrete editor lays out its form.
    QVBoxLayout* body() const { return body_; }

    // Binds an input to a column: loaded in edit mode, written before the post, cleared for a new row. Line
    // edits over number or money columns are written as parsed numbers (empty: null); date boxes as dates
    // (they take "today" from the session's clock).
    void bind(QWidget* input, const QString& column);
    // An input that is not bound but is cleared for a new row (a number box written by storeRecord).
    void addInput(QWidget* input);
    // Two exclusive choices "男" and "女" over column: loaded as "女" for anything but "男", stored as the
    // choice's text, "男" for a new row.
    void bindSex(QRadioButton* male, QRadioButton* female, const QString& column);
    // A photo group (title) with the choose and clear buttons over column; the file chooser gets
    // dialogCaption.
    QGroupBox* makePhotoBox(const QString& title, const QString& chooseCaption, const QString& clearCaption,
                            const QString& column, const QString& dialogCaption = QString());
    // "男" and "女" side by side, as one input of a form.
    static QWidget* makeSexChoice(QWidget* parent, QRadioButton** male, QRadioButton** female);
    // A line edit that takes only unsigned numbers (decimals digits after the point; 0: whole numbers).
    static QLineEdit* numberEdit(QWidget* parent, int decimals);

    // Checks in screen order: the first that fails shows its warning, gets the focus and stops the rest.
    // Without a test an input passes when its trimmed text is not empty.
    struct Requirement {
        QWidget* input;
        QString message;
        std::function<bool()> passes = {};
    };
    bool checkRequired(const std::vector<Requirement>& requirements);
    void focusInput(QWidget* input);

    // Hooks of the concrete editors.
    virtual bool validate(SaveKind kind) {
        (void)kind;
        return true;
    }
    // After validation, before the inputs are written (number rules). False stops the save.
    virtual bool beforeStore(SaveKind kind) {
        (void)kind;
        return true;
    }
    // After the bound inputs were written to the row, before the post.
    virtual void storeRecord() {}
    // In edit mode, after the bound inputs were loaded.
    virtual void loadRecord() {}
    // A new row was appended and the inputs cleared; afterSave is false when the editor opens.
    virtual void presetNew(bool afterSave) { (void)afterSave; }
    // Writes the row after storeRecord, inside the save's transaction: the dataset's post. An editor whose
    // new row carries a number the program drew writes it through NumberDraw here. Throws db::DbError.
    virtual void postRow();
    // The statements a screen writes together with the record (counters, statuses, related rows). They run
    // right after the post in the same transaction: a db::DbError they throw undoes the post as well, the
    // save fails with refusalText and the inputs are kept for another try.
    virtual void writeWithRecord(SaveKind kind) { (void)kind; }
    // The menu right that saving needs (data/rights.h): the right of the edited table unless the editor
    // belongs to other work. A modification needs the modify-and-delete right as well.
    virtual QString editRight() const;
    // What the operator is told when the database refuses the save (the cause goes to the log):
    // storeFailedText unless the editor knows better (a number or plate that is taken).
    virtual QString refusalText(const db::DbError& error);

    // For postRow: posts a new row whose number the program drew into box (drawn: that number; empty when
    // the number is not the program's to change). Should another workstation store the number first, the
    // next one (from draw) is stored and shown. A number typed over the drawn one, and edit mode, post as
    // they stand.
    void postDrawnNumber(QLineEdit* box, const QString& table, const QString& column, const QString& drawn,
                         const std::function<QString()>& draw);
    // For refusalText: text, with the focus on input, when error is a unique violation of column (a number
    // or plate another row holds); otherwise storeFailedText.
    QString takenRefusal(const db::DbError& error, const QString& column, QWidget* input,
                         const QString& text);

    QString storeFailedText;           // "数据库发生异常，存储失败！"
    QString modifiedText;              // "数据修改成功！"
    QWidget* continueFocus = nullptr;  // gets the focus after "保存继续"

  private:
    struct Binding {
        QWidget* input;
        QString column;
    };
    struct SexBinding {
        QRadioButton* male;
        QRadioButton* female;
        QString column;
    };
    bool save(SaveKind kind);
    bool post(SaveKind kind);
    void reopenPending();
    void reloadList();
    void appendNew(bool afterSave);
    void clearInputs();
    void loadInputs();
    void storeInputs();
    void discardPending();

    Session& session_;
    std::unique_ptr<db::Dataset> data_;
    Mode mode_ = Mode::Append;
    QString appendSql_;
    QString editSql_;
    QString lastStoreError_;
    ListScreen* list_ = nullptr;
    QString listSql_;
    QVBoxLayout* body_;
    std::vector<Binding> bindings_;
    std::vector<QWidget*> unbound_;
    std::vector<SexBinding> sexes_;
    QLabel* photoBox_ = nullptr;
    QString photoColumn_;
    QString photoDialogCaption_;
    QString photoPath_;
    bool tabsArranged_ = false;
};
