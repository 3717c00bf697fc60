/*
 * Base fixture for rental screen tests. It sets the session's operator on top of SessionTest. It
 * then offers helpers that insert vehicle, customer, member and driver rows by plain statements,
 * read back a vehicle's status and mileage, and expose the fake message service's texts. It also
 * turns a report document into its PDF text.
 */
#pragma once

#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "data/session.h"
#include "platform/report/report.h"
#include "support/fakes.h"
#include "support/readback.h"
#include "support/sessiontest.h"

// A session on a database with a few vehicles, parties and drivers for the rental screens. The clock stands
// at 2024-03-15 10:30; the operator is "张经理".
class RentalTest : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        // Rows stored by the screens carry this name as their operator, for example 操作员 in 车辆预租.
        session->setOperator(QStringLiteral("张经理"));
    }

    // The prices and mileage are spliced into the insert without quotes, so each must stay a
    // numeric literal; status is quoted text and defaults to 待租.
    struct Vehicle {
        QString plate;
        QString status = QStringLiteral("待租");
        QString daily = QStringLiteral("200");
        QString deposit = QStringLiteral("1000");
        QString hourly = QStringLiteral("30");
        QString monthly = QStringLiteral("3000");
        QString yearly = QStringLiteral("0");
        QString mileage = QStringLiteral("10000");
    };
    // Model, name and colour are the same for every vehicle, and 日限里程 is always 200.
    void vehicle(const Vehicle& v) {
        conn().execute(
            "insert into [车辆档案] "
            "([车牌号],[车型],[车名],[颜色],[状态],[日租价格],[租车押金],[时租价格],[月租价格],"
            "[年租价格],[里程],[日限里程]) values (" +
            s(v.plate) + "," + s("轿车") + "," + s("桑塔纳") + "," + s("白色") + "," + s(v.status) + "," +
            v.daily + "," + v.deposit + "," + v.hourly + "," + v.monthly + "," + v.yearly + "," + v.mileage +
            ",200)");
    }
    // Shortcut that keeps every default except plate and status.
    void vehicle(const QString& plate, const QString& status = QStringLiteral("待租")) {
        Vehicle v;
        v.plate = plate;
        v.status = status;
        vehicle(v);
    }
    // The blacklist flag is written through trueLiteral or falseLiteral rather than a fixed text,
    // so the same insert runs on both engines.
    void customer(const QString& number, const QString& name, bool blacklisted = false) {
        conn().execute(
            "insert into [客户档案] ([客户编号],[姓名],[性别],[证件],[证件号码],[联系电话],[黑名单]) values "
            "(" +
            s(number) + "," + s(name) + "," + s("男") + "," + s("身份证") + "," + s("110101") + "," +
            s("010-1") + "," + (blacklisted ? trueLiteral() : falseLiteral()) + ")");
    }
    void member(const QString& number, const QString& name, bool blacklisted = false) {
        conn().execute(
            "insert into [会员档案] ([会员编号],[姓名],[性别],[证件],[证件号码],[黑名单]) values (" +
            s(number) + "," + s(name) + "," + s("女") + "," + s("驾驶证") + "," + s("220202") + "," +
            (blacklisted ? trueLiteral() : falseLiteral()) + ")");
    }
    void driver(const QString& name) {
        conn().execute("insert into [司机档案] ([姓名]) values (" + s(name) + ")");
    }
    // Returns an empty string when no vehicle has the plate.
    QString statusOf(const QString& plate) {
        return rows("select 状态 from 车辆档案 where 车牌号=" + s(plate)).value(0);
    }
    QString mileageOf(const QString& plate) {
        return rows("select 里程 from 车辆档案 where 车牌号=" + s(plate)).value(0);
    }
    QStringList messageTexts() const { return fakes.messages->texts(); }
    // Joins the texts with commas, so one comparison checks every message and its order.
    QString joinedMessages() const { return fakes.messages->texts().join(QLatin1Char(',')); }

    // The text of a document as a PDF reader reads it back, without spaces and line breaks.
    static QString pdfText(const report::Document& document) {
        // The temporary directory and the PDF inside it are removed when dir goes out of scope,
        // which happens after the text has been read.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("doc.pdf"));
        // EXPECT rather than ASSERT because gtest's ASSERT macros cannot be used in a function
        // that returns a value; a failed write still goes on to read the path.
        EXPECT_TRUE(report::writePdf(document, path));
        return pdfTextCompact(path);
    }
};
