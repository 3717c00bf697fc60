#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "app/maindlg.h"
#include "appsession.h"
#include "data/commandregistry.h"
#include "data/rights.h"
#include "money/paymentdlg.h"

namespace {

// The smallest screen the counter works on: 1366×768, and 1920×1080 at 150% (1280×720 in the screens'
// own pixels). Every screen the counter opens shows itself whole on both.
// A window's title bar takes about 32 of those.
const QSize kSmallestScreen(1280, 720 - 32);

// The counter's day as the screens show it: a few vehicles, a customer, rentals out and one settled.
class CounterScreensTest : public AppSessionTest {
  protected:
    void SetUp() override {
        AppSessionTest::SetUp();
        if (HasFatalFailure()) return;
        Session& s = session();
        s.setOperator(QStringLiteral("张会计"));
        for (const QString& right : rights::menuRights()) s.Rights.insert(right);
        const QStringList plates = {"京A1001", "京A1002", "京B2001", "京B2002"};
        for (int i = 0; i < plates.size(); ++i)
            conn().execute(
                QStringLiteral("insert into [车辆档案] ([车牌号],[车型],[车名],[颜色],[里程],[日限里程],"
                               "[超里程罚金],[状态],[日租价格],[租车押金],[下次验车]) values (") +
                s_(plates[i]) + "," + s_(i % 2 ? "越野车" : "轿车") + "," + s_("捷达") + "," + s_("白色") +
                ",10000,200,1.5," + s_(i < 2 ? "租出" : "待租") + ",125,1000," + d("2024-06-01") + ")");
        conn().execute(QStringLiteral("insert into [客户档案] ([客户编号],[姓名],[性别],[证件],[证件号码],"
                                      "[联系电话]) values (") +
                       s_("00001") + "," + s_("张三") + "," + s_("男") + "," + s_("身份证") + "," +
                       s_("110101199001010011") + "," + s_("13900000000") + ")");
        rental("2024031000001", "京A1001/", "2024-03-10 09:00:00", "2024-03-14 09:00:00", "未结算");
        rental("2024031200002", "京A1002/", "2024-03-12 09:00:00", "2024-03-16 18:00:00", "未结算");
        rental("2024030100003", "京B2001/", "2024-03-01 09:00:00", "2024-03-03 09:00:00", "已结算");
        main = std::make_unique<TfrmMain>(s);
    }
    void TearDown() override {
        main.reset();
        AppSessionTest::TearDown();
    }
    QString s_(const QString& text) { return s(text); }
    void rental(const QString& contract, const QString& plates, const QString& start, const QString& end,
                const QString& state) {
        conn().execute(
            QStringLiteral(
                "insert into [车辆出租] ([合同号],[客户编号],[客户类型],[车牌号],[租赁类型],[租赁模式],"
                "[租车时间],[还车时间],[司机],[押金],[租金总计],[实收金额],[分期结算],[状态],[经手人],"
                "[登记日期],[操作员]) values (") +
            s_(contract) + "," + s_("00001") + "," + s_("普通") + "," + s_(plates) + "," + s_("单车租赁") +
            "," + s_("日租") + "," + d(start) + "," + d(end) + "," + s_("") + ",1000,500," +
            (state == QStringLiteral("已结算") ? "500" : "0") + "," + falseLiteral() + "," + s_(state) + "," +
            s_("小王") + "," + d(start.left(10)) + "," + s_("张会计") + ")");
    }

    // Where the pictures of the screens go (KARTOVIA_SHOTS), for a person to look at; none when unset.
    static void keepPicture(QWidget& screen, const QString& name) {
        const QString folder = qEnvironmentVariable("KARTOVIA_SHOTS");
        if (folder.isEmpty()) return;
        QDir().mkpath(folder);
        screen.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }

    // Opens a command's screen, lets prepare work on it, then checks that it shows whole on the smallest
    // screen and keeps its picture.
    void look(const QString& command, const QString& name,
              const std::function<void(QDialog&)>& prepare = nullptr) {
        bool shown = false;
        fakes.modal->push([&](QDialog& screen) {
            shown = true;
            if (prepare) prepare(screen);
            QApplication::processEvents();
            // A maximised screen takes the screen it is on, whatever its size; any other fits the smallest.
            const QSize room =
                screen.isMaximized() ? screen.screen()->availableGeometry().size() : kSmallestScreen;
            const QSize size = screen.frameGeometry().size();
            EXPECT_LE(size.width(), room.width()) << name.toStdString();
            EXPECT_LE(size.height(), room.height()) << name.toStdString();
            EXPECT_LE(screen.minimumSizeHint().height(), kSmallestScreen.height()) << name.toStdString();
            EXPECT_LE(screen.minimumSizeHint().width(), kSmallestScreen.width()) << name.toStdString();
            keepPicture(screen, name);
        });
        ASSERT_TRUE(main->registry().run(command));
        EXPECT_TRUE(shown) << name.toStdString();
    }

    std::unique_ptr<TfrmMain> main;
};

}  // namespace

TEST_P(CounterScreensTest, TheCounterScreensShowWholeOnTheSmallestScreen) {
    main->show();
    main->resize(QGuiApplication::primaryScreen()->availableGeometry().size());
    QApplication::processEvents();
    keepPicture(*main, QStringLiteral("main"));
    look(QStringLiteral("车辆出租"), QStringLiteral("rentout"));
    look(QStringLiteral("还车结算"), QStringLiteral("return"), [](QDialog& screen) {
        auto& payment = dynamic_cast<Tfrmpayment&>(screen);
        payment.ComboBox1->setEditText(QStringLiteral("2024031000001"));
        payment.SpeedButton1Click();
    });
    look(QStringLiteral("出租管理"), QStringLiteral("list"));
    look(QStringLiteral("今日账目"), QStringLiteral("account"));
    look(QStringLiteral("车辆日程表"), QStringLiteral("calendar"));
}

KT_BOTH_ENGINES(CounterScreensTest);
