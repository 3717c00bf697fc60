/*
 * Tests the member list Tfrmassociator and its editor Tfrmassociatora, with a recording device
 * standing behind the card reader. The tests cover number generation and the free-number check,
 * required inputs, deletion guards, blacklisting and card writing. They also check how a card
 * written before a save is reconciled when the save has to take another number. SetUp installs the
 * device into fakes.card before the session is made, so every editor built afterwards writes to
 * it. RacingEditor and LateRacingEditor store a member under the editor's number once validation
 * has passed, so a number free at check time is taken before the post. Results are read back from
 * 会员档案 through a dataset and from the fake message box.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cstring>

#include "data/searchesdlg.h"
#include "data/session.h"
#include "parties/associatoradlg.h"
#include "parties/associatordlg.h"
#include "partiestest.h"
#include "platform/card/cardreader.h"
#include "platform/card/hce300.h"
#include "platform/db/dataset.h"
#include "platform/ui/datebox.h"
#include "support/fakes.h"
#include "support/sessiontest.h"

namespace {

// A card reader that keeps what was written and fails on demand.
class RecordingDevice : public card::Device {
  public:
    // Opening and closing always succeed, so only reads and writes can fail in these tests.
    std::int32_t open(std::int32_t) override { return card::Ok; }
    std::int32_t close() override { return card::Ok; }
    // Copies the last written text together with its terminating zero byte, which constData() of a
    // QByteArray always provides.
    std::int32_t read(std::int32_t, char* buffer) override {
        std::memcpy(buffer, card.constData(), static_cast<size_t>(card.size()) + 1);
        return card::Ok;
    }
    // Counts every attempt, failed or not, so a test can tell whether a write reached the device
    // at all; a write while fail is set, or to any block but the member block, reports no card and
    // leaves card as it was.
    std::int32_t write(std::int32_t block, const char* buffer) override {
        ++writes;
        if (fail || block != card::kMemberBlock) return card::NoCard;
        // Keeps the bytes up to the first zero in buffer, since QByteArray built from a const
        // char* stops there.
        card = QByteArray(buffer);
        return card::Ok;
    }
    QByteArray card;
    int writes = 0;
    bool fail = false;
};

// Shown when the number the editor drew was taken before the save; tests count how often it
// appears.
const QString kTaken = QStringLiteral("该编号已存在,系统将重新生成一个编号,请您重新保存数据!");

class MembersTest : public SessionTest {
  protected:
    // The device and the reader are installed and opened before makeSession, so the session built
    // there sees this reader.
    void SetUp() override {
        EngineTest::SetUp();
        device = std::make_shared<RecordingDevice>();
        fakes.card = std::make_shared<card::CardReader>(device);
        fakes.card->open(1);
        makeSession();
    }

    // The blacklist flag is written through falseLiteral() rather than a fixed literal, so the
    // same insert serves both engines.
    void addMember(const QString& number, const QString& name, const QString& sex = QStringLiteral("男")) {
        conn().execute(QStringLiteral("insert into [会员档案] ([会员编号],[姓名],[性别],[黑名单]) values (") +
                       s(number) + "," + s(name) + "," + s(sex) + "," + falseLiteral() + ")");
    }
    // Writes a row naming member number with the given customer type into table, under a fixed
    // contract number; the deletion and number-change guards look for such rows.
    void addRental(const QString& table, const QString& number, const QString& type) {
        conn().execute(QStringLiteral("insert into [") + table +
                       "] ([合同号],[客户类型],[客户编号]) values (" + s("2024031500001") + "," + s(type) +
                       "," + s(number) + ")");
    }
    // column of every member, in 会员编号 order.
    QStringList members(const QString& column = QStringLiteral("会员编号")) {
        // Sorting by 会员编号 makes the returned list independent of insertion order.
        db::Dataset q(&conn());
        q.open(QStringLiteral("select * from [会员档案] order by [会员编号]"));
        QStringList out;
        for (q.first(); !q.eof(); q.next()) out << q.fieldByName(column).asString();
        return out;
    }
    // Fills every required input of the editor.
    static void fill(Tfrmassociatora& e, const QString& name) {
        // Fills the name, telephone, birthday, document kind and document number; the number and
        // registration date are left as openAppend set them.
        e.Edit2->setText(name);
        e.Edit5->setText(QStringLiteral("010-1234"));
        e.DateBox1->setValue(QDate(1980, 2, 3));
        e.ComboBox1->setEditText(QStringLiteral("身份证"));
        e.Edit3->setText(QStringLiteral("110101198002030011"));
    }
    QStringList texts() const { return fakes.messages->texts(); }

    std::shared_ptr<RecordingDevice> device;
};

// An editor whose number is taken by another workstation right after the checks passed, and whose number
// generator (optionally) keeps offering a taken number.
class RacingEditor : public Tfrmassociatora {
  public:
    // race receives the editor's number right after the base checks pass; a non-empty stuckNumber
    // replaces every number the generator would offer.
    RacingEditor(Session& s, std::function<void(const QString&)> race, QString stuckNumber = QString())
        : Tfrmassociatora(s, nullptr), race_(std::move(race)), stuck_(std::move(stuckNumber)) {}

  protected:
    // race runs only after the checks succeed, so the number is free when checked and taken before
    // the post.
    bool validate(SaveKind kind) override {
        const bool ok = Tfrmassociatora::validate(kind);
        if (ok) race_(Edit1->text());
        return ok;
    }
    // With a stuck number every regeneration offers the same taken number, which makes the give-up
    // limit reachable.
    QString nextNumber() override { return stuck_.isEmpty() ? Tfrmassociatora::nextNumber() : stuck_; }

  private:
    std::function<void(const QString&)> race_;
    QString stuck_;
};

}  // namespace

// A number the program drew and another counter stored a moment earlier: the member is stored under the
// next number. A number already written onto a card is the card's: its refusal is told, nothing is stored.
TEST_P(MembersTest, ANumberTakenAtTheLastMomentIsDrawnAgainUnlessOnACard) {
    using LateRacingMemberEditor = LateRacingEditor<Tfrmassociatora, &Tfrmassociatora::Edit1>;
    // The callback stores a member from another counter under the editor's number, so the drawn
    // number is taken just before the save.
    LateRacingMemberEditor drawn([&](const QString& n) { addMember(n, QStringLiteral("别的柜台")); },
                                 *session, nullptr);
    drawn.openAppend();
    fill(drawn, QStringLiteral("张三"));
    // The other counter took 00001, so 张三 is stored under the redrawn 00002 and the editor moves
    // on to 00003 for the next member.
    drawn.SaveContinueClick();
    EXPECT_TRUE(fakes.messages->empty()) << texts().join('|').toStdString();
    EXPECT_EQ(members(QStringLiteral("姓名")), (QStringList{"别的柜台", "张三"}));
    EXPECT_EQ(members(), (QStringList{"00001", "00002"}));
    EXPECT_EQ(drawn.Edit1->text(), QStringLiteral("00003"));  // the next member's number

    LateRacingMemberEditor carded([&](const QString& n) { addMember(n, QStringLiteral("又一个柜台")); },
                                  *session, nullptr);
    carded.openAppend();
    fill(carded, QStringLiteral("李四"));
    // Writing the card binds 00003 to it; when the race then takes 00003, the save refuses with
    // the taken-number message instead of redrawing, keeps the focus on the number and is not
    // accepted.
    carded.CardButtonClick();
    ASSERT_EQ(device->card, QByteArray("00003"));
    fakes.messages->clear();
    carded.SaveExitClick();
    EXPECT_EQ(texts(), QStringList{"当前填写的会员编号编号已存在,请更换其他编号！"});
    EXPECT_EQ(carded.focusWidget(), carded.Edit1);
    EXPECT_NE(carded.result(), QDialog::Accepted);
    // Only the race's member is added; 李四 is not stored.
    EXPECT_EQ(members(QStringLiteral("姓名")), (QStringList{"别的柜台", "张三", "又一个柜台"}));
}

TEST_P(MembersTest, ListShowsMembersByNumberAndPrintsThem) {
    addMember(QStringLiteral("00002"), QStringLiteral("李四"));
    addMember(QStringLiteral("00001"), QStringLiteral("张三"));
    Tfrmassociator list(*session);
    list.FormShow();
    EXPECT_EQ(list.windowTitle(), QStringLiteral("会员档案管理"));
    EXPECT_EQ(list.addButton->text(), QStringLiteral("  添加  "));
    EXPECT_EQ(list.showAllButton->text(), QStringLiteral("刷新"));
    EXPECT_EQ(list.blacklistButton->text(), QStringLiteral("列入黑名单"));
    // The list opens ordered by number, so 00001 comes first although it was inserted second.
    EXPECT_EQ(list.query().sql(), QStringLiteral("select * from [会员档案] order by [会员编号]"));
    EXPECT_EQ(list.grid()->bandCaption(), QStringLiteral("会员档案列表"));
    // The footer of the number column counts the rows: two here.
    EXPECT_EQ(list.grid()->footerText("会员编号"), QStringLiteral("总计:2条"));
    ASSERT_EQ(list.query().recordCount(), 2);
    list.query().first();
    EXPECT_EQ(list.query().fieldByName(QStringLiteral("姓名")).asString(), QStringLiteral("张三"));

    // The query dialog leaves out 会员类型, 照片路径 and ID.
    fakes.modal->push<Tfrmsearches>([](Tfrmsearches& dialog) {
        EXPECT_EQ(dialog.ListBox1->findItems(QStringLiteral("姓名"), Qt::MatchExactly).size(), 1);
        for (const char* hidden : {"会员类型", "照片路径", "ID"})
            EXPECT_TRUE(dialog.ListBox1->findItems(QString::fromUtf8(hidden), Qt::MatchExactly).isEmpty())
                << hidden;
        // Rejecting the dialog makes FindClick return without running a search.
        dialog.reject();
    });
    list.FindClick();

    list.PrintClick();
    ASSERT_EQ(fakes.report->jobs().size(), 1u);
    const FakeReportOutput::Job& job = fakes.report->last();
    EXPECT_EQ(job.name, QStringLiteral("会员档案"));
    ASSERT_EQ(job.rows.size(), 2u);
    // The printed rows follow the list's number order, and each row ends with 会员客户.
    EXPECT_EQ(job.rows[0].first(), QStringLiteral("00001"));
    EXPECT_EQ(job.rows[0].last(), QStringLiteral("会员客户"));
}

TEST_P(MembersTest, DeletionIsGuardedByRentalsAndReservationsOfMembers) {
    struct Case {
        const char* table;  // a row naming member 00001, or none
        const char* type;
        QString message;  // the refusal, or empty when the question is asked
    };
    // Each case names the table to seed (none for the last) and the refusal expected, or an empty
    // message when the confirmation question should appear instead.
    const Case cases[] = {
        {"车辆出租", "会员", QStringLiteral("该会员尚有租车记录，为了保证数据的完整性，禁止删除！")},
        {"车辆预租", "会员", QStringLiteral("该会员尚有预租记录，为了保证数据的完整性，禁止删除！")},
        {"车辆出租", "普通", QString()},  // a walk-in customer with the same number does not block
        {nullptr, nullptr, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table ? c.table : "none");
        // Every case starts from empty tables, and the list is built after seeding so its query
        // sees the rows.
        conn().execute(QStringLiteral("delete from [会员档案]"));
        conn().execute(QStringLiteral("delete from [车辆出租]"));
        conn().execute(QStringLiteral("delete from [车辆预租]"));
        addMember(QStringLiteral("00001"), QStringLiteral("张三"));
        if (c.table)
            addRental(QString::fromUtf8(c.table), QStringLiteral("00001"), QString::fromUtf8(c.type));
        fakes.messages->clear();
        Tfrmassociator list(*session);
        list.FormShow();
        if (c.message.isEmpty()) {
            // The first confirmation is answered no and the second yes.
            fakes.messages->answer({false, true});
            list.DeleteClick();  // no: kept
            EXPECT_EQ(members().size(), 1);
            list.DeleteClick();  // yes: deleted
            EXPECT_TRUE(members().isEmpty());
            EXPECT_EQ(texts(), (QStringList{"您确信要删除此条纪录吗？", "您确信要删除此条纪录吗？"}));
            EXPECT_EQ(list.query().recordCount(), 0);
        } else {
            // A refusal comes as a warning with no question, so no answer is queued.
            list.DeleteClick();
            EXPECT_EQ(texts(), QStringList{c.message});
            EXPECT_EQ(fakes.messages->last().kind, ui::MessageKind::Warning);
            EXPECT_EQ(members().size(), 1);
        }
    }
}

TEST_P(MembersTest, BlacklistAsksAndMarksTheMember) {
    Tfrmassociator empty(*session);
    empty.FormShow();
    // On an empty list blacklisting reports an error instead of asking.
    empty.BlacklistClick();
    EXPECT_EQ(texts(), QStringList{"数据为空，没有可以操作的对象！"});
    EXPECT_EQ(fakes.messages->last().kind, ui::MessageKind::Error);

    addMember(QStringLiteral("00007"), QStringLiteral("张三"));
    fakes.messages->clear();
    Tfrmassociator list(*session);
    list.FormShow();
    // The first question is answered no, which changes nothing; the second, answered yes, marks
    // the member.
    fakes.messages->answer({false, true});
    list.BlacklistClick();
    EXPECT_EQ(members(QStringLiteral("黑名单")), QStringList{"False"});
    // redRows lists the grid rows drawn in red; a member shows there only once blacklisted.
    EXPECT_TRUE(redRows(list.grid()).isEmpty());
    list.BlacklistClick();
    EXPECT_EQ(members(QStringLiteral("黑名单")), QStringList{"True"});
    EXPECT_EQ(redRows(list.grid()), QStringList{"00007"});
    // Only the confirmed operation ends with 操作完成!.
    EXPECT_EQ(texts(), (QStringList{"您确信要将编号为[00007]的会员转入黑名单么？",
                                    "您确信要将编号为[00007]的会员转入黑名单么？", "操作完成!"}));
}

TEST_P(MembersTest, AddFromTheListStoresTheMemberAndReloadsByID) {
    Tfrmassociator list(*session);
    list.FormShow();
    fakes.modal->push<Tfrmassociatora>([&](Tfrmassociatora& e) {
        // The caption ends with a space. A new member starts with number 00001, today's
        // registration date and the male radio checked.
        EXPECT_EQ(e.windowTitle(), QStringLiteral("添加会员档案 "));
        EXPECT_EQ(e.Edit1->text(), QStringLiteral("00001"));
        EXPECT_EQ(e.DateBox2->value(), QDate(2024, 3, 15));
        EXPECT_TRUE(e.RadioButton1->isChecked());
        EXPECT_TRUE(e.saveContinueButton->isVisible());
        EXPECT_EQ(e.CardButton->text(), QStringLiteral("写卡[F2]"));
        fill(e, QStringLiteral("王五"));
        e.RadioButton2->setChecked(true);
        e.Edit6->setText(QStringLiteral("13900000000"));
        e.Memo1->setPlainText(QStringLiteral("老客户"));
        e.SaveExitClick();
    });
    list.AddClick();
    EXPECT_TRUE(fakes.messages->empty()) << texts().join('|').toStdString();
    EXPECT_EQ(members(), QStringList{"00001"});
    EXPECT_EQ(members(QStringLiteral("性别")), QStringList{"女"});
    EXPECT_EQ(members(QStringLiteral("联系手机")), QStringList{"13900000000"});
    EXPECT_EQ(members(QStringLiteral("生日")), QStringList{"1980-02-03"});
    EXPECT_EQ(members(QStringLiteral("登记日期")), QStringList{"2024-03-15"});
    EXPECT_EQ(members(QStringLiteral("备注")), QStringList{"老客户"});
    // After an add the list reopens ordered by ID.
    EXPECT_EQ(list.query().sql(), QStringLiteral("select * from [会员档案] order by [ID]"));
    EXPECT_EQ(list.query().recordCount(), 1);

    // "取消退出" stores nothing.
    fakes.modal->push<Tfrmassociatora>([&](Tfrmassociatora& e) {
        // The next editor offers 00002; cancelling it stores nothing.
        EXPECT_EQ(e.Edit1->text(), QStringLiteral("00002"));
        fill(e, QStringLiteral("赵六"));
        e.CancelClick();
    });
    list.AddClick();
    EXPECT_EQ(members().size(), 1);
}

TEST_P(MembersTest, RequiredInputsAreCheckedInScreenOrder) {
    Tfrmassociatora e(*session, nullptr);
    e.openAppend();
    struct Step {
        std::function<void()> clear;  // makes one more check fail, walking backwards
        QString message;
        QWidget* focus;
    };
    // Each step empties one more input, from the last check to the first: the warning is always the first
    // failing check.
    const std::vector<Step> steps = {
        {[&] { e.Edit3->clear(); }, QStringLiteral("请您填写证件号码！"), e.Edit3},
        {[&] { e.ComboBox1->setEditText(QStringLiteral("  ")); }, QStringLiteral("请您填写客户证件！"),
         e.ComboBox1},
        {[&] { e.DateBox2->clear(); }, QStringLiteral("请您填写登记日期！"), e.DateBox2},
        {[&] { e.DateBox1->clear(); }, QStringLiteral("请您填写会员生日！"), e.DateBox1},
        {[&] { e.Edit5->clear(); }, QStringLiteral("请您填写会员联系电话！"), e.Edit5},
        {[&] { e.Edit2->setText(QStringLiteral("   ")); }, QStringLiteral("请您填写会员姓名！"), e.Edit2},
        {[&] { e.Edit1->clear(); }, QStringLiteral("请您填写会员编号！"), e.Edit1},
    };
    // Every input is filled first, so only the inputs the steps empty can fail.
    fill(e, QStringLiteral("张三"));
    for (const Step& step : steps) {
        SCOPED_TRACE(step.message.toStdString());
        step.clear();
        // Both save buttons must report the same first failing check and move the focus to the
        // same input.
        for (auto save : {&Tfrmassociatora::SaveExitClick, &Tfrmassociatora::SaveContinueClick}) {
            fakes.messages->clear();
            (e.*save)();
            EXPECT_EQ(texts(), QStringList{step.message});
            EXPECT_EQ(fakes.messages->last().kind, ui::MessageKind::Warning);
            EXPECT_EQ(e.focusWidget(), step.focus);
        }
    }
    EXPECT_TRUE(members().isEmpty());

    // The mobile number alone passes the telephone check.
    Tfrmassociatora mobile(*session, nullptr);
    // Here the telephone is empty and only the mobile number is given, and the save still passes.
    mobile.openAppend();
    fill(mobile, QStringLiteral("张三"));
    mobile.Edit5->clear();
    mobile.Edit6->setText(QStringLiteral("13900000000"));
    fakes.messages->clear();
    mobile.SaveExitClick();
    EXPECT_TRUE(fakes.messages->empty()) << texts().join('|').toStdString();
    EXPECT_EQ(members(), QStringList{"00001"});
}

TEST_P(MembersTest, SaveContinueStoresAndStartsTheNextMember) {
    addMember(QStringLiteral("00003"), QStringLiteral("李四"));
    Tfrmassociator list(*session);
    list.FormShow();
    Tfrmassociatora e(*session, &list);
    e.openAppend();
    // The drawn number follows the highest stored one: 00003 gives 00004.
    EXPECT_EQ(e.Edit1->text(), QStringLiteral("00004"));

    // A typed number already taken is refused by the free-number check.
    fill(e, QStringLiteral("张三"));
    e.Edit1->setText(QStringLiteral("00003"));
    // A number typed by the operator and already taken is refused, not redrawn, and the focus goes
    // to the number.
    e.SaveContinueClick();
    EXPECT_EQ(texts(), QStringList{"当前填写的会员编号编号已存在,请更换其他编号！"});
    EXPECT_EQ(e.focusWidget(), e.Edit1);

    fakes.messages->clear();
    // Surrounding spaces are trimmed, so 00010 is stored and the next number drawn is 00011.
    e.Edit1->setText(QStringLiteral(" 00010 "));
    e.SaveContinueClick();
    EXPECT_TRUE(fakes.messages->empty()) << texts().join('|').toStdString();
    EXPECT_EQ(members(), (QStringList{"00003", "00010"}));
    EXPECT_EQ(list.query().sql(), QStringLiteral("select * from [会员档案] order by [ID]"));
    EXPECT_EQ(list.query().recordCount(), 2);
    // The next member: a fresh number, today, empty inputs, the focus on 证件.
    EXPECT_EQ(e.Edit1->text(), QStringLiteral("00011"));
    EXPECT_EQ(e.DateBox2->value(), QDate(2024, 3, 15));
    EXPECT_TRUE(e.Edit2->text().isEmpty());
    EXPECT_TRUE(e.DateBox1->isEmpty());
    EXPECT_EQ(e.focusWidget(), e.ComboBox1);
    // After save-continue the dataset is back in insert state, ready for the next member.
    EXPECT_EQ(e.data().state(), db::Dataset::State::Insert);
}

TEST_P(MembersTest, SaveExitRegeneratesATakenNumberOnce) {
    Tfrmassociatora e(*session, nullptr);
    e.openAppend();
    ASSERT_EQ(e.Edit1->text(), QStringLiteral("00001"));
    fill(e, QStringLiteral("张三"));
    // The drawn number 00001 is taken before the save, so save-exit shows kTaken, offers 00002 and
    // stores nothing; the second save stores it.
    addMember(QStringLiteral("00001"), QStringLiteral("李四"));  // taken meanwhile
    e.SaveExitClick();
    EXPECT_EQ(texts(), QStringList{kTaken});
    EXPECT_EQ(e.Edit1->text(), QStringLiteral("00002"));
    EXPECT_EQ(e.focusWidget(), e.Edit1);
    EXPECT_EQ(members().size(), 1);
    e.SaveExitClick();
    EXPECT_EQ(members(), (QStringList{"00001", "00002"}));
}

// The taken-number loop of "保存继续" ends: with a generator that keeps offering a taken number the save
// stops with a message instead of asking forever.
TEST_P(MembersTest, SaveContinueGivesUpWhenNoFreeNumberIsFound) {
    addMember(QStringLiteral("00001"), QStringLiteral("李四"));
    // Every regeneration offers the taken 00001, and the race stores 别人 under the typed 00005 once
    // the checks pass.
    RacingEditor e(
        *session, [&](const QString& n) { addMember(n, QStringLiteral("别人")); }, QStringLiteral("00001"));
    e.openAppend();
    fill(e, QStringLiteral("张三"));
    e.Edit1->setText(QStringLiteral("00005"));
    // The loop of kTaken messages is bounded: at least one and at most kMaxRegenerations + 1, then
    // noFreeNumberText ends the save.
    e.SaveContinueClick();
    const QStringList shown = texts();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last(), Tfrmassociatora::noFreeNumberText());
    EXPECT_GE(shown.count(kTaken), 1);
    EXPECT_LE(shown.count(kTaken), Tfrmassociatora::kMaxRegenerations + 1);
    // Only the seeded member and the race's member exist; 张三 was never stored.
    EXPECT_EQ(members(QStringLiteral("姓名")), (QStringList{"李四", "别人"}));
    EXPECT_EQ(e.focusWidget(), e.Edit1);

    // The operator types a free number and saves.
    fakes.messages->clear();
    e.Edit1->setText(QStringLiteral("00100"));
    // This editor's race does nothing and it has no stuck number, so a typed free number is stored
    // directly.
    RacingEditor calm(*session, [](const QString&) {});
    calm.openAppend();
    fill(calm, QStringLiteral("张三"));
    calm.Edit1->setText(QStringLiteral("00100"));
    calm.SaveContinueClick();
    EXPECT_TRUE(fakes.messages->empty()) << texts().join('|').toStdString();
    EXPECT_TRUE(members().contains(QStringLiteral("00100")));
}

TEST_P(MembersTest, EditModeShowsTheMemberAndStoresChanges) {
    // The sex "?" is outside 男, so the editor must show it as female.
    addMember(QStringLiteral("00001"), QStringLiteral("张三"), QStringLiteral("?"));
    addMember(QStringLiteral("00002"), QStringLiteral("李四"));
    Tfrmassociator list(*session);
    list.FormShow();
    list.query().first();
    fakes.modal->push<Tfrmassociatora>([&](Tfrmassociatora& e) {
        EXPECT_EQ(e.windowTitle(), QStringLiteral("会员档案修改"));
        EXPECT_FALSE(e.saveContinueButton->isVisible());
        EXPECT_EQ(e.saveExitButton->text(), QStringLiteral("保存"));
        EXPECT_EQ(e.cancelButton->text(), QStringLiteral("取消"));
        EXPECT_EQ(e.Edit1->text(), QStringLiteral("00001"));
        EXPECT_EQ(e.Edit2->text(), QStringLiteral("张三"));
        EXPECT_TRUE(e.RadioButton2->isChecked());  // anything but "男" shows as "女"
        fill(e, QStringLiteral("张三丰"));
        // The registration date is required and the seeded row was inserted without one, so it is
        // set before saving.
        e.DateBox2->setValue(QDate(2020, 1, 1));
        // A number changed to one another member holds is refused.
        e.Edit1->setText(QStringLiteral("00002"));
        e.SaveExitClick();
        EXPECT_EQ(texts(), QStringList{"当前填写的会员编号编号已存在,请更换其他编号！"});
        fakes.messages->clear();
        e.Edit1->setText(QStringLiteral("00001"));
        e.SaveExitClick();
    });
    list.ModifyClick();
    EXPECT_EQ(texts(), QStringList{"数据修改成功！"});
    EXPECT_EQ(members(QStringLiteral("姓名")), (QStringList{"张三丰", "李四"}));
    EXPECT_EQ(members(QStringLiteral("性别")), (QStringList{"女", "男"}));
    // After an edit the list also reopens ordered by ID.
    EXPECT_EQ(list.query().sql(), QStringLiteral("select * from [会员档案] order by [ID]"));
}

// A member's number is what rentals and reservations name: it changes only while nothing names it.
TEST_P(MembersTest, EditModeNumberChangeKeepsRentalsLinked) {
    addMember(QStringLiteral("00001"), QStringLiteral("张三"));
    // Opens the only member by ID in a new editor, fills the required inputs and a registration
    // date, then saves with the number changed to the given value.
    auto editNumber = [&](const QString& to) {
        db::Dataset q(&conn());
        q.open(QStringLiteral("select [ID] from [会员档案]"));
        Tfrmassociatora e(*session, nullptr);
        e.openEdit(q.fieldByName(QStringLiteral("ID")).asInteger());
        fill(e, QStringLiteral("张三"));
        e.DateBox2->setValue(QDate(2020, 1, 1));
        e.Edit1->setText(to);
        fakes.messages->clear();
        e.SaveExitClick();
    };
    // A reservation naming 00001 blocks any change of its number.
    addRental(QStringLiteral("车辆预租"), QStringLiteral("00001"), QStringLiteral("会员"));
    editNumber(QStringLiteral("00009"));
    EXPECT_EQ(texts(), QStringList{"该会员尚有租车或预租记录，不能修改会员编号！"});
    EXPECT_EQ(members(), QStringList{"00001"});

    // With nothing naming the member, the same change is stored.
    conn().execute(QStringLiteral("delete from [车辆预租]"));
    editNumber(QStringLiteral("00009"));
    EXPECT_EQ(texts(), QStringList{"数据修改成功！"});
    EXPECT_EQ(members(), QStringList{"00009"});
}

TEST_P(MembersTest, WriteCardWritesTheNumberShown) {
    Tfrmassociatora e(*session, nullptr);
    e.openAppend();

    // A number of spaces only is refused before the device is touched.
    e.Edit1->setText(QStringLiteral("  "));
    e.CardButtonClick();
    EXPECT_EQ(texts(), QStringList{"请先输入会员卡号，在写卡！"});
    EXPECT_EQ(fakes.messages->last().kind, ui::MessageKind::Warning);
    EXPECT_EQ(e.focusWidget(), e.Edit1);
    EXPECT_EQ(device->writes, 0);

    fakes.messages->clear();
    // The spaces are trimmed, 00001 is written, the focus moves on to the name, and nothing is
    // stored.
    e.Edit1->setText(QStringLiteral(" 00001 "));
    e.CardButtonClick();
    EXPECT_EQ(texts(), QStringList{"写卡成功！请继续输入其它信息！"});
    EXPECT_EQ(fakes.messages->last().kind, ui::MessageKind::Information);
    EXPECT_EQ(device->card, QByteArray("00001"));
    EXPECT_EQ(e.focusWidget(), e.Edit2);
    EXPECT_TRUE(members().isEmpty());  // nothing is stored by writing

    // The device fails.
    fakes.messages->clear();
    // A failing device reports an error.
    device->fail = true;
    e.CardButtonClick();
    EXPECT_EQ(texts(), QStringList{"初始化失败！请重新写入！"});
    EXPECT_EQ(fakes.messages->last().kind, ui::MessageKind::Error);
    device->fail = false;

    // A number longer than the card holds never reaches the card.
    fakes.messages->clear();
    const int writes = device->writes;
    // A number of kMaxTextBytes + 1 characters is refused before any write, so the card keeps
    // 00001.
    e.Edit1->setText(QString(card::kMaxTextBytes + 1, QLatin1Char('9')));
    e.CardButtonClick();
    EXPECT_EQ(texts(), QStringList{card::CardReader::tooLongText()});
    EXPECT_EQ(device->writes, writes);
    EXPECT_EQ(device->card, QByteArray("00001"));
    EXPECT_EQ(e.focusWidget(), e.Edit1);

    // No reader attached.
    FakeServices none;
    // This session's services have no card reader, and writing reports the same failure text as a
    // failing device.
    Session bare(none.services(), QDir::tempPath());
    attachSession(bare, database().connectionString(), GetParam());
    Tfrmassociatora noReader(bare, nullptr);
    noReader.openAppend();
    noReader.CardButtonClick();
    EXPECT_EQ(none.messages->texts(), QStringList{"初始化失败！请重新写入！"});
}

// A card written before the save holds the old number when the save has to take another one: the operator
// is asked to rewrite it before the member is stored.
TEST_P(MembersTest, CardWrittenBeforeANumberChangeIsRewrittenOrTheOperatorIsTold) {
    const QString question = QStringLiteral(
        "会员卡中写入的编号为[00001]，与将要保存的会员编号[00002]不一致，是否将会员卡重新写为[00002]？");
    // "保存继续" whose number is taken by another workstation after the checks: regenerated and rewritten.
    {
        // The race takes 00001 after the checks, the save redraws 00002, sees the card still holds
        // 00001 and asks; the yes rewrites the card and then stores the member.
        RacingEditor e(*session, [&](const QString& n) { addMember(n, QStringLiteral("别人")); });
        e.openAppend();
        fill(e, QStringLiteral("张三"));
        e.CardButtonClick();
        ASSERT_EQ(device->card, QByteArray("00001"));
        fakes.messages->clear();
        fakes.messages->answer({true});
        e.SaveContinueClick();
        EXPECT_EQ(texts(), (QStringList{kTaken, question, "会员卡已重新写入编号[00002]！"}));
        EXPECT_EQ(device->card, QByteArray("00002"));
        EXPECT_EQ(members(QStringLiteral("姓名")), (QStringList{"别人", "张三"}));
        // writtenCardNumber is cleared, so the next member starts without a card.
        EXPECT_TRUE(e.writtenCardNumber().isEmpty());  // the next member starts without a card
    }
    conn().execute(QStringLiteral("delete from [会员档案]"));
    // "保存退出": the taken number is replaced, the next save asks; a failing rewrite stops the save, a "no"
    // stores the member and leaves the card as it is.
    {
        Tfrmassociatora e(*session, nullptr);
        e.openAppend();
        fill(e, QStringLiteral("张三"));
        fakes.messages->clear();
        e.CardButtonClick();
        // The drawn 00001 is taken before the save, so save-exit replaces it with 00002 and stores
        // nothing yet.
        addMember(QStringLiteral("00001"), QStringLiteral("别人"));
        e.SaveExitClick();
        EXPECT_EQ(e.Edit1->text(), QStringLiteral("00002"));

        fakes.messages->clear();
        // A yes with a failing device stops the save, so no member is added.
        device->fail = true;
        fakes.messages->answer({true});
        e.SaveExitClick();
        EXPECT_EQ(texts(), (QStringList{question, "初始化失败！请重新写入！"}));
        EXPECT_EQ(members().size(), 1);

        fakes.messages->clear();
        // A no stores the member under 00002 and leaves the card holding 00001.
        fakes.messages->answer({false});
        e.SaveExitClick();
        EXPECT_EQ(texts(), QStringList{question});
        EXPECT_EQ(device->card, QByteArray("00001"));
        EXPECT_EQ(members(), (QStringList{"00001", "00002"}));
    }
}

// Instantiates the parameterized fixture so every TEST_P above runs once per engine.
KT_BOTH_ENGINES(MembersTest);
