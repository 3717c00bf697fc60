/*
 * Tests the lease-expiry and inspection reminders, their settings screen and the overdue-rental
 * screen, on both engines. ReminderTest adds to the session fixture a fake clock fixed at 10:00, a
 * PDF output in a temporary folder, and helpers that rewrite the WARN settings and insert rental
 * and vehicle rows. Each test writes settings and inserts rows. It then drives the Reminders
 * checks, TfrmMain activation and commands, or the screens. Finally it reads back messages, modal
 * dialogs shown, settings written and printed text.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "app/maindlg.h"
#include "app/outlimitdlg.h"
#include "app/reminders.h"
#include "app/warnsetdlg.h"
#include "appsession.h"
#include "data/commandregistry.h"
#include "fleet/warnycdlg.h"
#include "platform/ui/grid.h"
#include "support/readback.h"

namespace {

class ReminderTest : public AppSessionTest {
  protected:
    // The base setup runs first because session and fakes come from it. Reports go to PDF preview
    // so printouts can be read as text, and the fixed clock gives the day limits a known now.
    void SetUp() override {
        AppSessionTest::SetUp();
        ASSERT_TRUE(pdfDir.isValid());
        pdf = std::make_shared<PdfPreviewOutput>(pdfDir.path());
        fakes.report = pdf;
        fakes.clock->set(QDateTime(QDate(2024, 3, 10), QTime(10, 0)));
    }
    // The whole settings file is rewritten on each call, so a key missing from warn is truly
    // absent rather than left over from an earlier call.
    void settings(const QByteArray& warn) {
        dir.writeSettings("[DF]\r\nDATAOBJECT=ACCESS\r\n[WARN]\r\n" + warn);
    }
    // With its defaults this adds an unsettled ordinary rental for party 00001 with one plate;
    // plates and drivers are '/'-terminated lists.
    void addRental(const QString& contract, const QString& due,
                   const QString& state = QStringLiteral("未结算"),
                   const QString& kind = QStringLiteral("普通"),
                   const QString& party = QStringLiteral("00001"),
                   const QString& plates = QStringLiteral("京A1/"), const QString& drivers = QString()) {
        conn().execute(
            QStringLiteral("insert into [车辆出租] ([合同号],[还车时间],[状态],[客户类型],[客户编号],"
                           "[车牌号],[司机]) values (") +
            s(contract) + "," + d(due) + "," + s(state) + "," + s(kind) + "," + s(party) + "," + s(plates) +
            "," + s(drivers) + ")");
    }
    // The default inspection day lies far ahead, so a vehicle added without one never triggers the
    // inspection reminder.
    void addVehicle(const QString& plate, const QString& due = QStringLiteral("2030-01-01")) {
        conn().execute(
            QStringLiteral(
                "insert into [车辆档案] ([车牌号],[车型],[车名],[颜色],[状态],[下次验车]) values (") +
            s(plate) + "," + s("轿车") + "," + s("捷达") + "," + s("白色") + "," + s("租出") + "," + d(due) +
            ")");
    }
    // Reads the contract number of every record in the screen's query, in query order.
    static QStringList contracts(Tfrmoutlimit& screen) {
        QStringList out;
        for (int r = 0; r < screen.query().recordCount(); ++r)
            out << screen.query().text(r, screen.query().fieldIndex(QStringLiteral("合同号")));
        return out;
    }
    static QStringList party(Tfrmoutlimit& screen) {
        QStringList out;
        // Relies on the Party values from Name to CertificateNumber being contiguous; that gives
        // seven labels.
        for (int i = Tfrmoutlimit::Name; i <= Tfrmoutlimit::CertificateNumber; ++i)
            out << screen.partyLabel(static_cast<Tfrmoutlimit::Party>(i))->text();
        return out;
    }
    // Returns the text of column c for every top-level item.
    static QStringList column(QTreeWidget* list, int c) {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(c);
        return out;
    }

    QTemporaryDir pdfDir;
    // Shared with fakes.report so the test can reach the last PDF written.
    std::shared_ptr<PdfPreviewOutput> pdf;
};

}  // namespace

// WARN/SRD = 3 on 10 March: a rental due 7 March 00:00 is overdue, one due 7 March 10:00 is not; only
// unsettled rentals count. Without the setting every unsettled rental due before tomorrow counts.
TEST_P(ReminderTest, LeaseExpiryComparesWithTheStartOfTheLimitDay) {
    settings("SRD=3\r\n");
    addRental(QStringLiteral("2024030100001"), QStringLiteral("2024-03-07 00:00:00"));
    addRental(QStringLiteral("2024030100002"), QStringLiteral("2024-03-07 10:00:00"));
    // This settled rental is due earlier than both others yet is never listed.
    addRental(QStringLiteral("2024030100003"), QStringLiteral("2024-03-01 00:00:00"),
              QStringLiteral("已结算"));
    Reminders reminders(session());
    // Here CheckLeaseExpiry returns true because one rental is in range; the test opens the list
    // screen itself.
    EXPECT_TRUE(reminders.CheckLeaseExpiry());
    Tfrmoutlimit screen(session());
    screen.show();
    EXPECT_EQ(screen.windowTitle(), QStringLiteral("租赁到期"));
    EXPECT_EQ(screen.grid()->bandCaption(), QStringLiteral("出租车辆到期列表"));
    EXPECT_EQ(contracts(screen), QStringList{"2024030100001"});

    settings("");
    // Without SRD the limit moves to before tomorrow, so the 10:00 rental joins; FormShow reads
    // the settings and queries again.
    screen.FormShow();
    EXPECT_EQ(contracts(screen), (QStringList{"2024030100001", "2024030100002"}));

    settings("SRD=3\r\n");
    conn().execute(QStringLiteral("delete from [车辆出租] where [合同号]=") + s("2024030100001"));
    // With nothing in range the check returns false and shows its empty message.
    EXPECT_FALSE(reminders.CheckLeaseExpiry());
    EXPECT_EQ(fakes.messages->texts(), QStringList{"暂无租赁到期的记录！"});
}

// WARN/STD = 0: vehicles due today or earlier.
TEST_P(ReminderTest, InspectionDueToday) {
    settings("STD=0\r\n");
    addVehicle(QStringLiteral("京A1"), QStringLiteral("2024-03-11"));
    Reminders reminders(session());
    // A vehicle due tomorrow is outside STD=0, so the check fails with its message; the next one,
    // due today, is inside.
    EXPECT_FALSE(reminders.CheckInspectionDue());
    EXPECT_EQ(fakes.messages->texts(), QStringList{"暂无即将验车的车辆！"});
    addVehicle(QStringLiteral("京A2"), QStringLiteral("2024-03-10"));
    EXPECT_TRUE(reminders.CheckInspectionDue());
}

// The main window's activation runs the reminders switched on, each time; the commands run the checks as the
// command map says; nothing starts another round while one runs.
TEST_P(ReminderTest, ActivationAndCommands) {
    // SRW and STW switch the lease and inspection reminders; with both at 0, activation shows
    // nothing at all.
    settings("SRW=0\r\nSTW=0\r\n");
    TfrmMain main(session());
    main.FormActivate();
    EXPECT_TRUE(fakes.messages->empty());
    EXPECT_TRUE(fakes.modal->shown().isEmpty());

    settings("SRW=1\r\nSTW=0\r\n");
    main.FormActivate();
    // Each activation runs the lease check again; with no rentals each shows only the empty
    // message.
    main.FormActivate();
    EXPECT_EQ(fakes.messages->texts(), (QStringList{"暂无租赁到期的记录！", "暂无租赁到期的记录！"}));

    // "租赁到期" opens the list without the check; "租赁到期提醒" only after it. (The reminders are off here:
    // each command's end activates the window again.)
    settings("SRW=0\r\nSTW=0\r\nSTD=5\r\n");
    fakes.messages->clear();
    // Only the plain command's list is scripted: the reminder command finds no rentals and stops
    // at the check's message.
    fakes.modal->push<Tfrmoutlimit>([](Tfrmoutlimit& s) { EXPECT_EQ(s.query().recordCount(), 0); });
    EXPECT_TRUE(main.registry().run(QStringLiteral("租赁到期")));
    EXPECT_TRUE(main.registry().run(QStringLiteral("租赁到期提醒")));
    EXPECT_EQ(fakes.modal->shown(), QStringList{"Tfrmoutlimit"});
    EXPECT_EQ(fakes.messages->texts(), QStringList{"暂无租赁到期的记录！"});
    // "车辆检验" after the inspection check.
    addVehicle(QStringLiteral("京A1"), QStringLiteral("2024-03-12"));
    // Due two days ahead, within STD=5, so the inspection screen lists one row.
    fakes.modal->push<Tfrmwarnyc>([](Tfrmwarnyc& s) { EXPECT_EQ(s.rowCount(), 1); });
    EXPECT_TRUE(main.registry().run(QStringLiteral("车辆检验")));
    EXPECT_EQ(fakes.modal->shown().last(), QStringLiteral("Tfrmwarnyc"));

    // Both on with something to show: the lease list, then the inspection screen; activation inside a screen
    // starts nothing.
    settings("SRD=0\r\nSRW=1\r\nSTW=1\r\nSTD=5\r\n");
    addRental(QStringLiteral("2024030100001"), QStringLiteral("2024-03-09 00:00:00"));
    fakes.messages->clear();
    // The activation inside this script is nested; it must start nothing, so no further scripts
    // are needed.
    fakes.modal->push<Tfrmoutlimit>([&](Tfrmoutlimit& s) {
        EXPECT_EQ(contracts(s), QStringList{"2024030100001"});
        main.FormActivate();
    });
    fakes.modal->push<Tfrmwarnyc>([](Tfrmwarnyc& s) { EXPECT_EQ(s.rowCount(), 1); });
    main.FormActivate();
    // The first two entries come from the commands earlier in this test.
    EXPECT_EQ(fakes.modal->shown(),
              (QStringList{"Tfrmoutlimit", "Tfrmwarnyc", "Tfrmoutlimit", "Tfrmwarnyc"}));
    EXPECT_TRUE(fakes.messages->empty());
}

// "今日不再提醒" on a reminder silences both reminders on this workstation until the next day.
TEST_P(ReminderTest, SilencedUntilTheNextDay) {
    settings("SRD=0\r\nSRW=1\r\nSTW=1\r\nSTD=5\r\n");
    addRental(QStringLiteral("2024030100001"), QStringLiteral("2024-03-09 00:00:00"));
    addVehicle(QStringLiteral("京A1"), QStringLiteral("2024-03-12"));
    TfrmMain main(session());
    // Only the list is scripted: ticking the box here also suppresses the inspection reminder
    // later in the same round.
    fakes.modal->push<Tfrmoutlimit>([](Tfrmoutlimit& s) {
        auto* silence = s.findChild<QCheckBox*>(QStringLiteral("silenceCheck"));
        ASSERT_NE(silence, nullptr);
        EXPECT_EQ(silence->text(), Reminders::kSilenceText);
        EXPECT_TRUE(silence->isVisibleTo(&s));
        silence->setChecked(true);
    });
    main.FormActivate();
    EXPECT_EQ(fakes.modal->shown(), QStringList{"Tfrmoutlimit"});  // the inspection reminder too is silent
    main.FormActivate();
    EXPECT_EQ(fakes.modal->shown(), QStringList{"Tfrmoutlimit"});
    // The silence is stored as the current day under WARN/SILENT.
    EXPECT_EQ(dir.readString("WARN", "SILENT"), QStringLiteral("2024-03-10"));

    // On the next day the silence no longer holds, so both reminders show and every pushed script
    // is used.
    fakes.clock->set(QDateTime(QDate(2024, 3, 11), QTime(8, 0)));
    fakes.modal->push<Tfrmoutlimit>([](Tfrmoutlimit&) {});
    fakes.modal->push<Tfrmwarnyc>([](Tfrmwarnyc&) {});
    main.FormActivate();
    EXPECT_EQ(fakes.modal->shown(), (QStringList{"Tfrmoutlimit", "Tfrmoutlimit", "Tfrmwarnyc"}));
    EXPECT_EQ(fakes.modal->pendingScripts(), 0u);
}

// "提醒设置": a missing day count shows -1; "保存退出" writes all four values, "取消退出" nothing.
TEST_P(ReminderTest, SettingsScreen) {
    // Only STW is present, so the other box is unchecked and both day counts show -1.
    settings("STW=1\r\n");
    {
        Tfrmwarnset screen(session());
        screen.show();
        EXPECT_EQ(screen.windowTitle(), QStringLiteral("提醒设置"));
        EXPECT_FALSE(screen.CheckBox1->isChecked());
        EXPECT_TRUE(screen.CheckBox2->isChecked());
        EXPECT_EQ(screen.SpinEdit1->value(), -1);
        EXPECT_EQ(screen.SpinEdit2->value(), -1);
        screen.CheckBox1->setChecked(true);
        screen.SpinEdit1->setValue(3);
        screen.SpinEdit2->setValue(7);
        // Saving writes all four keys, including STW, which was left as read.
        screen.Button1Click();
        EXPECT_EQ(fakes.messages->texts(), QStringList{"设置成功！"});
    }
    EXPECT_EQ(dir.readString("WARN", "SRW"), QStringLiteral("1"));
    EXPECT_EQ(dir.readString("WARN", "SRD"), QStringLiteral("3"));
    EXPECT_EQ(dir.readString("WARN", "STD"), QStringLiteral("7"));
    EXPECT_EQ(dir.readString("WARN", "STW"), QStringLiteral("1"));
    // A new screen reads back the saved count; changing it and cancelling leaves the stored value
    // unchanged.
    Tfrmwarnset screen(session());
    screen.show();
    EXPECT_EQ(screen.SpinEdit2->value(), 7);
    screen.SpinEdit2->setValue(9);
    screen.Button2Click();
    EXPECT_EQ(dir.readString("WARN", "STD"), QStringLiteral("7"));
}

// The details of each overdue rental: its party (emptied first, so a party that cannot be read shows empty
// labels), its vehicles and its drivers; the printout carries the party shown.
TEST_P(ReminderTest, ExpiryListDetailsAndPrint) {
    settings("SRD=0\r\n");
    // Only party 00001 gets a record; the second rental's party has none.
    conn().execute(
        QStringLiteral("insert into [客户档案] ([客户编号],[姓名],[性别],[证件],[证件号码],[联系电话],"
                       "[电子信箱]) values (") +
        s("00001") + "," + s("李四") + "," + s("男") + "," + s("身份证") + "," + s("110101") + "," +
        s("13800000000") + "," + s("li@example.com") + ")");
    addVehicle(QStringLiteral("京A1"));
    addVehicle(QStringLiteral("京A2"));
    // The third plate has no vehicle record, so the vehicle list shows two rows.
    addRental(QStringLiteral("2024030100001"), QStringLiteral("2024-03-05 00:00:00"),
              QStringLiteral("未结算"), QStringLiteral("普通"), QStringLiteral("00001"),
              QStringLiteral("京A1/京A2/京Z9/"), QStringLiteral("张师傅/王师傅/"));
    addRental(QStringLiteral("2024030100002"), QStringLiteral("2024-03-06 00:00:00"),
              QStringLiteral("未结算"), QStringLiteral("会员"), QStringLiteral("09999"),
              QStringLiteral("京A2/"));
    Tfrmoutlimit screen(session());
    screen.show();
    // These labels belong to the first record, whose party exists.
    EXPECT_EQ(party(screen),
              (QStringList{"李四", "男", "普通", "13800000000", "li@example.com", "身份证", "110101"}));
    EXPECT_EQ(column(screen.ListView1, 0), (QStringList{"京A1", "京A2"}));
    EXPECT_EQ(column(screen.ListView1, 4), (QStringList{"租出", "租出"}));
    EXPECT_EQ(column(screen.ListView2, 0), (QStringList{"张师傅", "王师傅"}));

    // The printout takes the list's name and both rows, and its text carries the party fields
    // shown.
    screen.Button1Click();
    EXPECT_EQ(fakes.report->last().name, QStringLiteral("出租车辆到期列表"));
    EXPECT_EQ(fakes.report->last().rowCount, 2);
    const QString text = pdfText(pdf->lastPdf());
    for (const char* expected :
         {"2024030100001", "姓名：李四", "证件号码：110101", "电子信箱：li@example.com"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;

    // On the second record the party cannot be read, so the labels stay empty. The vehicle list
    // holds its one plate, the driver list is empty, and the printout has no name field.
    screen.query().moveTo(1);
    EXPECT_EQ(party(screen), QStringList(7, QString()));
    EXPECT_EQ(column(screen.ListView1, 0), QStringList{"京A2"});
    EXPECT_TRUE(column(screen.ListView2, 0).isEmpty());
    screen.Button1Click();
    EXPECT_FALSE(pdfText(pdf->lastPdf()).contains(QStringLiteral("姓名：")));
}

// Runs ReminderTest once for each database engine.
KT_BOTH_ENGINES(ReminderTest);
