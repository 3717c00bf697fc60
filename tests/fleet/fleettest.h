#pragma once

#include "platform/db/dataset.h"
#include "support/sessiontest.h"

// A session for the fleet's screens whose previews are also written as PDF files and whose exports land in
// a directory of the test.
class FleetTest : public PrintingSessionTest {
  protected:
    void SetUp() override {
        PrintingSessionTest::SetUp();
        if (HasFatalFailure()) return;
        session->setOperator(QStringLiteral("张三"));
        session->excelIo().setWorkbookDirectory(dir.path());
    }

    void addVehicle(const QString& plate, const QString& name = QStringLiteral("捷达"),
                    const QString& picture = QString()) {
        conn().execute(
            QStringLiteral(
                "insert into [车辆档案] ([车牌号],[车名],[颜色],[车型],[行驶证号],[发动机号],[出厂日期],"
                "[里程],[图片路径],[状态]) values (") +
            s(plate) + "," + s(name) + "," + s("白色") + "," + s("轿车") + "," + s("XS-" + plate) + "," +
            s("FD-" + plate) + "," + d("2020-05-06") + ",12345," + s(picture) + "," + s("待租") + ")");
    }
    void addDriver(const QString& name) {
        conn().execute(QStringLiteral("insert into [司机档案] ([姓名]) values (") + s(name) + ")");
    }
    // One value of the first row of a query, as text.
    QString value(const QString& sql) {
        const QStringList r = rows(sql);
        return r.isEmpty() ? QStringLiteral("(none)") : r.first();
    }
};
