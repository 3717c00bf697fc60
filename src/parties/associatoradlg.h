#pragma once

#include "data/recordeditor.h"

class ListScreen;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class Session;

namespace ui {
class DateBox;
}

// The member editor (caption "添加会员档案 ", or "会员档案修改" when editing): one row of 会员档案, the
// number box filled with the next free member number, the member's photo, and "写卡[F2]", which writes the
// number shown onto a member card.
//
// Numbers: a new member's number must be free. "保存继续" regenerates a taken number and tries again, a
// bounded number of times; "保存退出" regenerates it once and lets the operator save again. A number changed
// in edit mode must be free too, and is refused while rentals or reservations name the old one.
// Cards: when the number about to be saved differs from the one this editor last wrote onto a card, the
// operator is asked whether to rewrite the card before the record is stored.
class Tfrmassociatora : public RecordEditor {
    Q_OBJECT
  public:
    // list: the member list behind, reloaded after every save (may be null).
    Tfrmassociatora(Session& session, ListScreen* list, QWidget* parent = nullptr);

    // Opens the editor on a new member, or on the member with that ID. Throw db::DbError.
    void openAppend();
    void openEdit(qint64 id);

    // How many taken numbers "保存继续" replaces before it gives up.
    static constexpr int kMaxRegenerations = 10;
    static QString noFreeNumberText();

    // The number this editor last wrote onto a card for the current record; empty when none.
    const QString& writtenCardNumber() const { return cardNumber_; }

    QGroupBox* GroupBox1;        // "会员基本信息"
    QLineEdit* Edit1;            // 会员编号 (unbound)
    QLineEdit* Edit2;            // 姓名
    QRadioButton* RadioButton1;  // "男"
    QRadioButton* RadioButton2;  // "女"
    ui::DateBox* DateBox1;       // 生日
    QComboBox* ComboBox1;        // 证件
    QLineEdit* Edit3;            // 证件号码
    QLineEdit* Edit4;            // 驾驶证号
    QLineEdit* Edit5;            // 联系电话
    QLineEdit* Edit6;            // 联系手机
    QLineEdit* Edit7;            // 电子信箱
    QLineEdit* Edit8;            // 联系地址
    QLineEdit* Edit9;            // 邮编
    ui::DateBox* DateBox2;       // 登记日期
    QPlainTextEdit* Memo1;       // 备注
    QPushButton* CardButton;     // "写卡[F2]"

  public slots:
    void CardButtonClick();

  protected:
    bool validate(SaveKind kind) override;
    bool beforeStore(SaveKind kind) override;
    void storeRecord() override;
    void loadRecord() override;
    void presetNew(bool afterSave) override;
    void postRow() override;
    QString refusalText(const db::DbError& error) override;

    // The next member number (NextKey over 会员编号, width 5).
    virtual QString nextNumber();

  private:
    QString number() const;
    bool numberChanged() const;
    // Writes text onto the card; shows the refusal or failure. True when written.
    bool writeCard(const QString& text);
    // Replaces a taken number until a free one is found; false (reported) when none is found.
    bool regenerateUntilFree();
    // Asks to rewrite a card that holds another number than the one about to be saved.
    bool reconcileCard();
    // Puts the next number into the box as the program's own.
    void showDrawnNumber();

    QString originalNumber_;  // edit mode: the number the row had
    QString cardNumber_;
    QString drawnNumber_;  // the number the program last put into the box
};
