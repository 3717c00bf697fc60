// The audit trail: a day at the counter through the screens leaves every change of the contract and money
// tables and of the operators in the trail, with who made it and the values before and after; the chain of
// hashes holds, and a trail row edited by hand is found by the verify, in the program and in kartovia-sql.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QProcess>
#include <QRadioButton>
#include <QSysInfo>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <map>
#include <thread>

#include "app/auditlogdlg.h"
#include "app/userdlg.h"
#include "data/audittrail.h"
#include "data/searchesdlg.h"
#include "money/moneytest.h"
#include "money/paybystagesdlg.h"
#include "money/paybystagesinfordlg.h"
#include "money/paymentdlg.h"
#include "parties/cumdlg.h"
#include "parties/cusadlg.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/log/log.h"
#include "platform/ui/datebox.h"
#include "platform/ui/timebox.h"
#include "rental/leasecardlg.h"
#include "reports/leasecarfinddlg.h"
#include "schema/audit.h"
#include "schema/schema.h"

namespace {

const QString kHost = QSysInfo::machineHostName();

// A stored value as the trail shows it: dates "yyyy-MM-dd hh:mm:ss", numbers in plain decimals.
QString plain(const db::Dataset& q, int row, int column) {
    if (q.isNull(row, column)) return QString();
    switch (q.fieldDef(column).type) {
        case db::FieldType::Date: {
            QDate day;
            int seconds = 0;
            q.dateParts(row, column, &day, &seconds);
            return QDateTime(day, QTime(0, 0).addSecs(seconds)).toString("yyyy-MM-dd hh:mm:ss");
        }
        case db::FieldType::Money:
        case db::FieldType::Float:
        case db::FieldType::Integer:
        case db::FieldType::Boolean: {
            const double d = q.number(row, column);
            if (std::nearbyint(d) == d) return QString::number(static_cast<qint64>(d));
            QString text = QString::number(d, 'f', 4);
            while (text.endsWith('0')) text.chop(1);
            return text;
        }
        default:
            return q.text(row, column);
    }
}

struct TrailRow {
    qint64 id;
    QString operatorName, workstation, table, key, contract, action, before, after;
};

}  // namespace

class AuditTrailTest : public MoneyTest {
  protected:
    void SetUp() override {
        MoneyTest::SetUp();
        if (HasFatalFailure()) return;
        setDepositSetting(true, QStringLiteral("500"));
    }

    std::vector<TrailRow> trail() {
        db::Dataset q(&conn());
        q.open("select ID,操作员,工作站,表名,记录键,合同号,操作,修改前,修改后 from 操作日志 order by ID");
        std::vector<TrailRow> out;
        for (int r = 0; r < q.recordCount(); ++r)
            out.push_back({q.value(r, 0).toLongLong(), q.text(r, 1), q.text(r, 2), q.text(r, 3), q.text(r, 4),
                           q.text(r, 5), q.text(r, 6), q.text(r, 7), q.text(r, 8)});
        return out;
    }

    // The audited columns of every row of a table, by key, as the trail shows them.
    std::map<QString, QString> stored(const schema::Table& t) {
        db::Dataset q(&conn());
        // The key as a computed column: a hidden key (管理员's) is never a field of a dataset.
        q.open("select *, " + t.key + "+0 as 行键 from " + t.name);
        std::map<QString, QString> rows;
        for (int r = 0; r < q.recordCount(); ++r) {
            QStringList values;
            for (const schema::Column& c : t.columns)
                if (c.audited) values << c.name + "=" + plain(q, r, q.fieldIndex(c.name));
            rows[QString::number(q.value(r, q.fieldIndex("行键")).toLongLong())] = values.join('|');
        }
        return rows;
    }
    // The same rows rebuilt from the trail alone.
    std::map<QString, QString> replayed(const schema::Table& t, const std::vector<TrailRow>& records) {
        std::map<QString, QString> rows;
        for (const TrailRow& r : records) {
            if (r.table != t.name) continue;
            if (r.action == "删除") {
                EXPECT_EQ(rows.erase(r.key), 1u) << "deleted without a record of it: " << r.key.toStdString();
                continue;
            }
            std::map<QString, QString> after;
            for (const audit::FieldChange& c : audit::fieldChanges(t.name, r.before, r.after))
                after[c.column] = c.after;
            QStringList values;
            for (const schema::Column& c : t.columns)
                if (c.audited) values << c.name + "=" + after[c.name];
            rows[r.key] = values.join('|');
        }
        return rows;
    }

    // 车辆出租 through the rent-out screen: one vehicle for two days.
    QString rentOut(const QString& plate, const QDateTime& start) {
        fakes.clock->set(start);
        Tfrmleasecar s(*session);
        s.FormShow();
        s.numberEdit->setText("00001");
        s.NumberEditReturn();
        if (s.rateKindBox->isEditable())
            s.rateKindBox->setEditText("日租");
        else
            s.rateKindBox->setCurrentIndex(s.rateKindBox->findText("日租"));
        s.startDateBox->setValue(start.date());
        s.startTimeBox->setValue(start.time());
        s.endDateBox->setValue(start.date().addDays(2));
        s.endTimeBox->setValue(start.time());
        s.plateEdit->setText(plate);
        s.PlateEditReturn();
        s.manualCalcRadio->click();
        s.rentEdit->setText("400");
        s.depositEdit->setText("1000");
        s.handlerEdit->setText("李四");
        s.OkClick();
        EXPECT_EQ(fakes.messages->last().text, QStringLiteral("租车成功！"));
        return s.savedNumber();
    }
    void pay(const QString& contract, const QString& amount, const QDateTime& now) {
        fakes.clock->set(now);
        Tfrmpaybystages f(*session);
        f.show();
        f.ComboBox1->setEditText(contract);
        f.SpeedButton1Click();
        f.DateBox1->setValue(now.date());
        f.amountEdit->setText(amount);
        f.BitBtn1Click();
        EXPECT_EQ(fakes.messages->last().text, QStringLiteral("操作完成！"));
    }
    void giveBack(const QString& contract, const QString& received, const QDateTime& now) {
        fakes.clock->set(now);
        Tfrmpayment f(*session);
        f.show();
        f.ComboBox1->setEditText(contract);
        f.SpeedButton1Click();
        f.CheckBox1->click();
        f.receivedEdit->setText(received);
        f.BitBtn1Click();
        EXPECT_EQ(fakes.messages->last().text, QStringLiteral("操作完成！"));
    }

    // The customer comes to the counter for the first time: registered through the customer list with the
    // ID number typed, then looked up by it with a date typed wrong, a query the database refuses and the log
    // records.
    void newCustomer() {
        Tfrmcum list(*session);
        list.FormShow();
        fakes.modal->push<Tfrmcusa>([](Tfrmcusa& e) {
            e.nameEdit->setText("王五");
            e.birthdayBox->setValue(QDate(1990, 1, 1));
            e.idKindBox->setEditText("身份证");
            e.idNumberEdit->setText(kIdNumber);
            e.mobileEdit->setText(kMobile);
            e.SaveExitClick();
        });
        list.AddClick();
        ASSERT_EQ(rows("select 客户编号,证件号码 from 客户档案"), QStringList{"00001|" + kIdNumber});
        fakes.modal->push<Tfrmsearches>([](Tfrmsearches& dialog) {
            auto condition = [&](const QString& column) {
                dialog.ListBox1->clearSelection();
                dialog.ListBox1->findItems(column, Qt::MatchExactly).value(0)->setSelected(true);
                dialog.SpeedButton1Click();
                const int row = dialog.conditionCount();
                dialog.StringGrid1SelectCell(3, row);
                dialog.ComboBox2->setCurrentText("等于");
                dialog.StringGrid1SelectCell(4, row);
            };
            condition("证件号码");
            dialog.Edit1->setText(kIdNumber);
            condition("登记日期");
            dialog.DateTimePicker1->setValue(QDate(2024, 3, 10));
            dialog.StringGrid1->item(1, 4)->setText("2024-13-45x");
            dialog.BitBtn1Click();
        });
        fakes.messages->clear();
        list.FindClick();
        EXPECT_EQ(fakes.messages->texts(), QStringList({"查询语句有误!", "当前条件下的检索值为空!"}));
    }

    // The day, its log kept in logFile.
    void counterDay() {
        logging::setFile(logFile);
        vehicle("京A1001", "10000", "200", "1.5", "待租");
        newCustomer();
        session->AllowModifyDelete = true;

        contract = rentOut("京A1001", QDateTime(QDate(2024, 3, 10), QTime(9, 0)));
        ASSERT_FALSE(contract.isEmpty());
        pay(contract, "100", QDateTime(QDate(2024, 3, 11), QTime(10, 0)));
        giveBack(contract, "300", QDateTime(QDate(2024, 3, 12), QTime(9, 0)));

        // 李经理 deletes the first installment from the list, then the rental from the rental query.
        session->setOperator(QStringLiteral("李经理"));
        {
            Tfrmpaybystagesinfor list(*session);
            list.FormShow();
            for (int row = 0; row < list.query().recordCount(); ++row) {
                list.query().moveTo(row);
                if (list.query().fieldByName("结算金额").asMoney().toString() == "100") break;
            }
            fakes.messages->answer({true});
            list.DeleteClick();
        }
        {
            db::Dataset before(&conn());
            before.open("select * from 车辆出租 where 合同号=" + s(contract));
            const schema::Table* t = schema::findTable("车辆出租");
            for (const schema::Column& c : t->columns)
                deletedRental[c.name] = plain(before, 0, before.fieldIndex(c.name));

            Tfrmleasecarfind list(*session);
            list.show();
            fakes.messages->answer({true});
            list.DeleteClick();
            ASSERT_EQ(rows("select count(*) from 车辆出租"), QStringList{"0"});
        }
        // ... and adds an operator.
        {
            Tfrmuser users(*session);
            users.show();
            users.ToolButton1Click();
            users.Edit1->setText("赵六");
            users.Edit2->setText("k7#secret");
            users.Edit3->setText("k7#secret");
            users.CheckListBox1->item(3)->setCheckState(Qt::Checked);
            users.ToolButton4Click();
        }
        logging::setFile(QString());
    }
    void TearDown() override {
        logging::setFile(QString());
        MoneyTest::TearDown();
    }

    static inline const QString kIdNumber = QStringLiteral("110101199001017654");
    static inline const QString kMobile = QStringLiteral("13912345678");
    QTemporaryDir logDir;
    const QString logFile = logDir.filePath("kartovia.log");
    QString contract;
    std::map<QString, QString> deletedRental;
};

// Every change of the day is in the trail: replaying the trail gives each audited table exactly as stored,
// each record names who made it and where, the deleted rental reads back in full, no password is recorded,
// and the chain holds until a trail row is edited by hand.
TEST_P(AuditTrailTest, ACounterDayIsRecordedInFullAndTheChainFindsAnEditedRow) {
    counterDay();
    if (HasFatalFailure()) return;
    const std::vector<TrailRow> records = trail();

    for (const schema::Table& t : schema::tables()) {
        if (!t.audited) continue;
        SCOPED_TRACE(t.name.toStdString());
        EXPECT_EQ(replayed(t, records), stored(t));
    }

    // Who and where: the first operator came with the new database; the rest are the counter's.
    std::map<QString, QStringList> actions;
    for (const TrailRow& r : records) {
        if (r.table == "管理员" && r.key == "1") {
            EXPECT_EQ(r.operatorName, "");
            continue;
        }
        EXPECT_EQ(r.workstation, kHost);
        actions[r.operatorName] << r.table + " " + r.action;
    }
    auto has = [&](const QString& who, const QString& what) { return actions[who].contains(what); };
    EXPECT_TRUE(has("张会计", "车辆出租 添加"));
    EXPECT_TRUE(has("张会计", "车辆出租 修改"));
    EXPECT_TRUE(has("张会计", "分期结算 添加"));
    EXPECT_TRUE(has("张会计", "违章押金 添加"));
    EXPECT_TRUE(has("张会计", "租赁排名 添加"));
    EXPECT_TRUE(has("李经理", "分期结算 删除"));
    EXPECT_TRUE(has("李经理", "车辆出租 删除"));
    EXPECT_TRUE(has("李经理", "租赁排名 修改"));
    EXPECT_TRUE(has("李经理", "管理员 添加"));
    EXPECT_EQ(actions.size(), 2u);

    // The deleted rental, read back from the trail in full.
    const auto deletion = std::find_if(records.begin(), records.end(), [&](const TrailRow& r) {
        return r.table == "车辆出租" && r.action == "删除";
    });
    ASSERT_NE(deletion, records.end());
    EXPECT_EQ(deletion->contract, contract);
    EXPECT_TRUE(deletion->after.isEmpty());
    std::map<QString, QString> readBack;
    for (const audit::FieldChange& c : audit::fieldChanges("车辆出租", deletion->before, deletion->after))
        readBack[c.column] = c.before;
    EXPECT_EQ(readBack, deletedRental);
    EXPECT_EQ(readBack["状态"], "已结算");
    EXPECT_EQ(readBack["押金"], "1000");

    // The installments of the contract carry its number.
    for (const TrailRow& r : records)
        if (r.table == "分期结算") {
            EXPECT_EQ(r.contract, contract);
        }

    // No password, stored or typed, and no password column.
    for (const TrailRow& r : records) {
        for (const QString& json : {r.before, r.after}) {
            EXPECT_FALSE(json.contains("k7#secret"));
            EXPECT_FALSE(json.contains("60314"));
            EXPECT_FALSE(QJsonDocument::fromJson(json.toUtf8()).object().contains("密码"));
        }
    }

    // The day's log holds the refused query's shape, not the ID number and mobile number typed.
    QFile log(logFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(logged.contains("查询失败") && logged.contains("证件号码")) << logged.toStdString();
    EXPECT_FALSE(logged.contains(kIdNumber)) << logged.toStdString();
    EXPECT_FALSE(logged.contains(kMobile)) << logged.toStdString();

    // The chain holds; the trail refuses changes; edited with the refusing triggers dropped, the row is
    // named.
    schema::AuditChainCheck check = schema::verifyAuditChain(conn());
    EXPECT_TRUE(check.ok()) << check.reason.toStdString();
    EXPECT_EQ(check.records, static_cast<qint64>(records.size()));
    EXPECT_THROW(conn().execute("update 操作日志 set 操作员=" + s("某人")), db::DbError);
    EXPECT_THROW(conn().execute("delete from 操作日志"), db::DbError);
    EXPECT_EQ(schema::verifyAuditChain(conn()).records, static_cast<qint64>(records.size()));

    const qint64 edited = deletion->id;
    if (isSqlite()) {
        conn().executeNative("drop trigger kt_audit_keep_update");
        conn().executeNative("drop trigger kt_audit_keep_delete");
    } else {
        conn().executeNative("drop trigger kt_audit_keep on 操作日志");
    }
    conn().execute("update 操作日志 set 修改前=" + s(deletion->before).replace("1000", "100") +
                   " where ID=" + QString::number(edited));
    check = schema::verifyAuditChain(conn());
    EXPECT_EQ(check.brokenId, edited);
    EXPECT_TRUE(check.reason.contains(QString::number(edited))) << check.reason.toStdString();

    // A removed row is found at the row after it.
    conn().execute("update 操作日志 set 修改前=" + s(deletion->before) +
                   " where ID=" + QString::number(edited));
    EXPECT_TRUE(schema::verifyAuditChain(conn()).ok());
    conn().execute("delete from 操作日志 where ID=" + QString::number(records[2].id));
    EXPECT_EQ(schema::verifyAuditChain(conn()).brokenId, records[3].id);
}

KT_BOTH_ENGINES(AuditTrailTest);

// "操作日志": the trail filtered by contract, operator, table and time; a record's values side by side; the
// list exported and printed with each record's changes.
TEST_P(AuditTrailTest, TheScreenFiltersShowsBeforeAndAfterExportsAndPrints) {
    counterDay();
    if (HasFatalFailure()) return;
    const int all = static_cast<int>(trail().size());
    QTemporaryDir workbooks;
    session->excelIo().setWorkbookDirectory(workbooks.path());
    Tfrmauditlog screen(*session);
    screen.show();
    EXPECT_EQ(screen.windowTitle(), QStringLiteral("操作日志"));
    EXPECT_TRUE(screen.isReadOnly());
    EXPECT_EQ(screen.query().recordCount(), all);
    EXPECT_EQ(screen.operatorBox->findText("李经理") >= 0 && screen.operatorBox->findText("张会计") >= 0,
              true);

    auto column = [&](const char* field) {
        QStringList values;
        for (int r = 0; r < screen.query().recordCount(); ++r)
            values << screen.query().text(r, screen.query().fieldIndex(field));
        values.removeDuplicates();
        return values;
    };
    screen.contractEdit->setText(contract);
    screen.FilterClick();
    EXPECT_EQ(column("合同号"), QStringList{contract});
    QStringList tables = column("表名");
    tables.sort();
    EXPECT_EQ(tables, (QStringList{"分期结算", "车辆出租", "违章押金"})) << tables.join(',').toStdString();
    screen.operatorBox->setEditText("李经理");
    screen.tableBox->setCurrentText("车辆出租");
    screen.FilterClick();
    // The installment's removal took its amount off the rental, then the rental went.
    ASSERT_EQ(screen.query().recordCount(), 2);
    EXPECT_EQ(column("操作"), (QStringList{"删除", "修改"}));  // the latest first
    screen.query().moveTo(0);
    // Before and after side by side: a deletion has no after.
    ASSERT_GT(screen.detail->rowCount(), 20);
    std::map<QString, std::pair<QString, QString>> shown;
    for (int r = 0; r < screen.detail->rowCount(); ++r)
        shown[screen.detail->item(r, 0)->text()] = {screen.detail->item(r, 1)->text(),
                                                    screen.detail->item(r, 2)->text()};
    EXPECT_EQ(screen.detail->item(0, 0)->text(), "ID");
    EXPECT_EQ(shown["合同号"], std::make_pair(contract, QString()));
    EXPECT_EQ(shown["状态"], std::make_pair(QStringLiteral("已结算"), QString()));
    EXPECT_EQ(shown["租车时间"], std::make_pair(QStringLiteral("2024-03-10 09:00:00"), QString()));

    // Nothing before the day of the records, everything from it on.
    screen.operatorBox->setEditText("");
    screen.tableBox->setCurrentText("");
    screen.contractEdit->clear();
    screen.toBox->setValue(QDate::currentDate().addDays(-1));
    screen.FilterClick();
    EXPECT_EQ(screen.query().recordCount(), 0);
    screen.toBox->clear();
    screen.fromBox->setValue(QDate::currentDate().addDays(-1));
    screen.FilterClick();
    EXPECT_EQ(screen.query().recordCount(), all);

    // An update of the rental: the changed values marked, side by side.
    screen.fromBox->clear();
    screen.operatorBox->setEditText("张会计");
    screen.tableBox->setCurrentText("车辆出租");
    screen.FilterClick();
    int update = -1;
    for (int r = 0; r < screen.query().recordCount() && update < 0; ++r)
        if (screen.query().text(r, screen.query().fieldIndex("操作")) == "修改" &&
            screen.query().text(r, screen.query().fieldIndex("修改后")).contains("已结算"))
            update = r;
    ASSERT_GE(update, 0);
    screen.query().moveTo(update);
    bool stateMarked = false;
    for (int r = 0; r < screen.detail->rowCount(); ++r)
        if (screen.detail->item(r, 0)->text() == "状态") {
            EXPECT_EQ(screen.detail->item(r, 2)->text(), "已结算");
            EXPECT_NE(screen.detail->item(r, 1)->text(), "已结算");
            stateMarked = screen.detail->item(r, 0)->font().bold();
        } else if (screen.detail->item(r, 0)->text() == "合同号") {
            EXPECT_FALSE(screen.detail->item(r, 0)->font().bold());
        }
    EXPECT_TRUE(stateMarked);

    screen.ShowAllClick();
    EXPECT_EQ(screen.query().recordCount(), all);
    screen.ExcelClick();
    const QList<QStringList> sheet = sheetRows(session->excelIo().lastWorkbook());
    ASSERT_EQ(sheet.size(), all + 3);
    EXPECT_EQ(sheet[0].value(0), QStringLiteral("操作日志"));
    EXPECT_TRUE(sheet[2].contains("修改前") && sheet[2].contains("合同号"))
        << sheet[2].join('|').toStdString();
    EXPECT_TRUE(sheet[3].contains("管理员") && sheet[3].contains("李经理"))
        << sheet[3].join('|').toStdString();

    screen.PrintClick();
    const QString text = pdfText(pdf->lastPdf());
    for (const QString& printed :
         {QStringLiteral("操作日志"), QStringLiteral("改动"), QStringLiteral("李经理"), contract})
        EXPECT_TRUE(text.contains(printed)) << printed.toStdString() << "\n" << text.toStdString();
    const auto& printedRows = pdf->last().rows;
    ASSERT_EQ(static_cast<int>(printedRows.size()), all);
    EXPECT_EQ(printedRows.front().mid(1, 4), (QStringList{"李经理", kHost, "管理员", "添加"}));
    EXPECT_TRUE(printedRows.front().last().contains("名称：赵六"))
        << printedRows.front().last().toStdString();
    EXPECT_EQ(
        std::count_if(printedRows.begin(), printedRows.end(),
                      [](const QStringList& r) { return r.last().contains("状态：部分结算 → 已结算"); }),
        1);
}

// Outside the program nobody is named, and the write is not held up; on the server, workstations appending
// at once keep one chain.
TEST_P(AuditTrailTest, ConnectionsWithoutASessionAndConcurrentWritersKeepOneChain) {
    db::Connection bare;
    bare.open(database().connectionString());
    bare.execute("insert into 额外收支 (日期,收支类型,金额,备注) values (" + d("2024-03-01") + "," +
                 s("收入") + ",10," + s("外部") + ")");
    std::vector<TrailRow> records = trail();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().table, "额外收支");
    EXPECT_EQ(records.back().operatorName, "");
    EXPECT_EQ(records.back().workstation, "");

    if (!isSqlite()) {
        constexpr int kWriters = 4, kRows = 15;
        std::vector<std::thread> writers;
        for (int w = 0; w < kWriters; ++w)
            writers.emplace_back([&, w] {
                db::Connection c;
                c.open(database().connectionString());
                c.setSessionValue("operator", QStringLiteral("柜台%1").arg(w));
                for (int i = 0; i < kRows; ++i) {
                    db::Transaction t(c);
                    c.execute(
                        "insert into 额外收支 (日期,收支类型,金额,备注) values "
                        "('2024-03-01','收入',1,'并发')");
                    c.execute("update 额外收支 set 金额=2 where 备注='并发' and 金额=1");
                    t.commit();
                }
            });
        for (std::thread& t : writers) t.join();
        records = trail();
        EXPECT_EQ(static_cast<int>(records.size()), 2 + 2 * kWriters * kRows);
    }
    db::Dataset links(&conn());
    links.open("select count(*), count(distinct 前一哈希) from 操作日志");
    EXPECT_EQ(links.value(0, 0).toLongLong(), links.value(0, 1).toLongLong());
    const schema::AuditChainCheck check = schema::verifyAuditChain(conn());
    EXPECT_TRUE(check.ok()) << check.reason.toStdString();
}

namespace {

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

ToolRun runTool(const QStringList& arguments) {
    QProcess process;
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kartovia-sql"), arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

}  // namespace

// kartovia-sql's changes are recorded under its own name; its verify passes on a sound trail and names the
// first broken record, with a non-zero exit code, on an edited one.
TEST_P(AuditTrailTest, TheSupportToolIsRecordedAndVerifiesTheChain) {
    const QStringList target{"--kind", isSqlite() ? "ACCESS" : "MSSQL", "--connection",
                             database().connectionString()};
    ToolRun run =
        runTool(QStringList(target) << "insert into 额外收支 (日期,收支类型,金额,备注) values (" +
                                           d("2024-03-01") + "," + s("支出") + ",5," + s("工具") + ")");
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const std::vector<TrailRow> records = trail();
    EXPECT_EQ(records.back().workstation, kHost + " kartovia-sql");

    run = runTool(QStringList(target) << "--verify");
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("操作日志校验通过：%1条记录\n").arg(records.size()));

    if (isSqlite())
        conn().executeNative("drop trigger kt_audit_keep_update");
    else
        conn().executeNative("drop trigger kt_audit_keep on 操作日志");
    conn().execute("update 操作日志 set 操作员=" + s("别人") +
                   " where ID=" + QString::number(records.back().id));
    run = runTool(QStringList(target) << "--verify");
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(run.err.contains(QStringLiteral("第%1条记录").arg(records.back().id)))
        << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
}

// A server backup restores the trail as it was, records nothing for the restore, and records again after it.
TEST_P(AuditTrailTest, AServerBackupRestoresTheTrailAndItsTriggers) {
    if (isSqlite()) GTEST_SKIP() << "the embedded kind copies the whole file, triggers included";
    conn().execute("insert into 额外收支 (日期,收支类型,金额,备注) values ('2024-03-01','收入',7,'备份前')");
    const QStringList before = rows("select ID,哈希 from 操作日志 order by ID");
    QTemporaryDir backups;
    const QString file = backups.filePath("car.bak");
    conn().backupTo(file);
    RestoredServerDatabase restored(file, "audit");
    EXPECT_EQ(rowTexts(restored.connection(), "select ID,哈希 from 操作日志 order by ID"), before);
    restored.connection().execute("delete from 额外收支");
    EXPECT_EQ(rowTexts(restored.connection(), "select 操作,表名 from 操作日志 order by ID desc").value(0),
              QStringLiteral("删除|额外收支"));
    EXPECT_TRUE(schema::verifyAuditChain(restored.connection()).ok());
    EXPECT_THROW(restored.connection().execute("delete from 操作日志"), db::DbError);
}
