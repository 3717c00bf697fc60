#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <memory>

#include "app/logindlg.h"
#include "data/session.h"
#include "runtimedir.h"
#include "support/fakes.h"
#include "support/sessiontest.h"

// A session on the test's database, as start-up leaves it for the database kind: the SQLite database is
// the Access kind (Jet text), the PostgreSQL one the SQL Server kind. The settings file lives in a runtime
// directory of its own.
class AppSessionTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        dir.writeSettings("[DF]\r\nDATAOBJECT=ACCESS\r\nISFIRSTRUN=0\r\n");
    }
    void TearDown() override {
        login_.reset();
        session_.reset();
        EngineTest::TearDown();
    }

    // Points a session at the test's database.
    void attach(Session& s) { attachSession(s, database().connectionString(), GetParam()); }

    // A session alone, for the screens opened from the main window.
    Session& session() {
        if (!session_) {
            session_ = std::make_unique<Session>(fakes.services(), dir.path());
            session_->ini().SetIniFilePath(dir.settingsPath());
            attach(*session_);
        }
        return *session_;
    }

    // The login window after start-up, moved onto the test's database and displayed.
    TfrmLogin& login() {
        if (!login_) {
            dir.createAccessDatabase();
            login_ = std::make_unique<TfrmLogin>(fakes.services(), dir.path());
            EXPECT_TRUE(login_->connected());
            attach(login_->session());
            login_->show();
        }
        return *login_;
    }

    // Types the name and password and presses "登陆".
    void logIn(const QString& name, const QString& password) {
        TfrmLogin& l = login();
        l.ComboBox1->setEditText(name);
        l.Edit1->setText(password);
        l.SpeedButton1Click();
    }

    // An operator row (its password stored as a hash): flags in the order of the nine permission items.
    void addOperator(const QString& name, const QString& password, const QList<bool>& flags) {
        static const QStringList columns = {"系统管理", "车辆管理", "人员管理", "租车管理", "系统查询",
                                            "账目统计", "排名统计", "数据维护", "修改删除"};
        QString sql = QStringLiteral("insert into [管理员] ([名称],[密码]");
        for (int i = 0; i < flags.size(); ++i) sql += QStringLiteral(",[") + columns[i] + QLatin1Char(']');
        sql += QStringLiteral(") values (") + s(name) + QLatin1Char(',') + s(testPasswordHash(password));
        for (bool f : flags) sql += QLatin1Char(',') + (f ? trueLiteral() : falseLiteral());
        sql += QLatin1Char(')');
        conn().execute(sql);
    }

    RuntimeDir dir;
    FakeServices fakes;

  private:
    std::unique_ptr<Session> session_;
    std::unique_ptr<TfrmLogin> login_;
};
