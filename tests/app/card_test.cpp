/*
 * Tests the card layer at three levels: the HCE300 calls against whatever device
 * KARTOVIA_CARD_DEVICE names, the CardReader wrapper over a file-backed device, and the
 * port-setting dialog reached from the main window. DeviceEnvironment scopes the environment
 * variable to one case and closes the library when it goes, so each case starts with nothing open.
 * The simulated card is a file in a temporary directory, so a number written to it survives a
 * close and a reopen within the same test.
 */
#include <gtest/gtest.h>

#include <QRadioButton>
#include <QTemporaryDir>
#include <cstring>

#include "app/maindlg.h"
#include "app/setcarddlg.h"
#include "data/rights.h"
#include "data/session.h"
#include "platform/card/cardreader.h"
#include "platform/card/hce300.h"
#include "platform/text/gbk.h"
#include "runtimedir.h"
#include "support/fakes.h"

namespace {

// Sets KARTOVIA_CARD_DEVICE for one test and restores it afterwards.
class DeviceEnvironment {
  public:
    // Whether the variable was set is kept apart from its value, so the destructor can tell an
    // unset variable from one set to an empty value; a null value unsets it.
    explicit DeviceEnvironment(const QByteArray& value)
        : old_(qgetenv("KARTOVIA_CARD_DEVICE")), had_(qEnvironmentVariableIsSet("KARTOVIA_CARD_DEVICE")) {
        if (value.isNull())
            qunsetenv("KARTOVIA_CARD_DEVICE");
        else
            qputenv("KARTOVIA_CARD_DEVICE", value);
    }
    ~DeviceEnvironment() {
        // Closing first means a device left open by a failed assertion is not carried into the
        // next case.
        HCE300_Close();
        if (had_)
            qputenv("KARTOVIA_CARD_DEVICE", old_);
        else
            qunsetenv("KARTOVIA_CARD_DEVICE");
    }

  private:
    QByteArray old_;
    bool had_;
};

}  // namespace

TEST(CardDevice, NoReaderAttachedFailsToOpen) {
    // Unset, "none", an empty file path and a usb form must all fail to open; reads and writes
    // then fail too, while closing with nothing open still returns 0.
    for (const QByteArray& value :
         {QByteArray(), QByteArray("none"), QByteArray("file:"), QByteArray("usb:1")}) {
        SCOPED_TRACE(value.toStdString());
        DeviceEnvironment env(value);
        EXPECT_NE(HCE300_Open(1), 0);
        // The buffer holds a terminated string, so the write is refused for want of a device
        // rather than for a bad buffer.
        char buffer[card::kBufferSize] = "123";
        EXPECT_NE(HCE300_Read(card::kMemberBlock, buffer), 0);
        EXPECT_NE(HCE300_Write(card::kMemberBlock, buffer), 0);
        EXPECT_EQ(HCE300_Close(), 0);
    }
}

// The library's calls on a simulated card: a number written reads back, up to its zero byte, in GBK.
TEST(CardDevice, SimulatedCardKeepsTheNumber) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("card.bin"));
    DeviceEnvironment env("file:" + file.toLocal8Bit());

    char buffer[card::kBufferSize] = {};
    EXPECT_NE(HCE300_Read(card::kMemberBlock, buffer), 0);  // nothing opened yet
    EXPECT_NE(HCE300_Open(5), 0);                           // COM1 to COM4 only
    ASSERT_EQ(HCE300_Open(2), 0);

    // A new file reads as a blank card, its first byte zero.
    EXPECT_EQ(HCE300_Read(card::kMemberBlock, buffer), 0);  // a blank card
    EXPECT_EQ(buffer[0], '\0');

    const QByteArray number = gbk::encode(QStringLiteral("会员000123"));
    // Filling the buffer with 'x' before copying shows that only the bytes up to the zero byte are
    // kept, since the read-back equals the number alone.
    std::memset(buffer, 'x', sizeof buffer);
    std::memcpy(buffer, number.constData(), static_cast<size_t>(number.size()));
    buffer[number.size()] = '\0';
    ASSERT_EQ(HCE300_Write(card::kMemberBlock, buffer), 0);
    // Block 3 is refused while the member block was accepted.
    EXPECT_NE(HCE300_Write(3, buffer), 0);

    char back[card::kBufferSize];
    std::memset(back, 'y', sizeof back);
    ASSERT_EQ(HCE300_Read(card::kMemberBlock, back), 0);
    EXPECT_EQ(gbk::decode(QByteArray(back)), QStringLiteral("会员000123"));

    // A buffer without its zero byte is refused, not read past its end.
    std::memset(buffer, '7', sizeof buffer);
    EXPECT_NE(HCE300_Write(card::kMemberBlock, buffer), 0);

    EXPECT_EQ(HCE300_Close(), 0);
    // After close, reads fail until the device is opened again; reopening on another port still
    // finds the same file.
    EXPECT_NE(HCE300_Read(card::kMemberBlock, back), 0);
    // The card keeps the number for the next run.
    ASSERT_EQ(HCE300_Open(1), 0);
    ASSERT_EQ(HCE300_Read(card::kMemberBlock, back), 0);
    EXPECT_EQ(gbk::decode(QByteArray(back)), QStringLiteral("会员000123"));
}

// The card as the screens use it: opened once, texts checked against the buffer before anything is written.
TEST(CardReader, WritesReadsAndRefusesWhatDoesNotFit) {
    QTemporaryDir dir;
    // The reader gets the file device directly, without the environment variable.
    card::CardReader reader(std::make_shared<card::FileDevice>(dir.filePath(QStringLiteral("card.bin"))));
    EXPECT_EQ(reader.read().status, card::CardReader::Status::Failed);  // not opened
    EXPECT_EQ(reader.write(QStringLiteral("1")), card::CardReader::Status::Failed);
    ASSERT_TRUE(reader.open(3));
    // A second open succeeds without opening the device again, as openCount shows.
    EXPECT_TRUE(reader.open(3));
    EXPECT_EQ(reader.openCount(), 1);

    ASSERT_EQ(reader.write(QStringLiteral("000042")), card::CardReader::Status::Ok);
    card::CardReader::ReadResult result = reader.read();
    EXPECT_EQ(result.status, card::CardReader::Status::Ok);
    EXPECT_EQ(result.text, QStringLiteral("000042"));

    struct Case {
        QString text;
        card::CardReader::Status status;
    };
    // The cases probe the byte limit in GBK: 250 single-byte characters fit and 251 do not, 125
    // two-byte characters fit and 126 do not; a character outside the code page, or an embedded
    // zero, is NotEncodable rather than too long.
    const Case cases[] = {
        {QString(250, QLatin1Char('9')), card::CardReader::Status::Ok},       // exactly the buffer
        {QString(125, QChar(0x4F1A)), card::CardReader::Status::Ok},          // 125 characters of 2 bytes
        {QString(251, QLatin1Char('9')), card::CardReader::Status::TooLong},  // one byte over
        {QString(126, QChar(0x4F1A)), card::CardReader::Status::TooLong},
        {QStringLiteral("12\u20AC3"), card::CardReader::Status::Ok},  // the euro sign is in code page 936
        {QStringLiteral("12\U0001F600"), card::CardReader::Status::NotEncodable},
        {QStringLiteral("12") + QChar(0) + QStringLiteral("3"), card::CardReader::Status::NotEncodable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        // Writing "before" each round gives a known value to prove a refused text changes nothing.
        ASSERT_EQ(reader.write(QStringLiteral("before")), card::CardReader::Status::Ok);
        EXPECT_EQ(reader.write(c.text), c.status);
        // A refused text leaves the card as it was.
        EXPECT_EQ(reader.read().text,
                  c.status == card::CardReader::Status::Ok ? c.text : QStringLiteral("before"));
    }
    EXPECT_FALSE(card::CardReader::tooLongText().isEmpty());

    reader.close();
    EXPECT_FALSE(reader.isOpen());
    EXPECT_EQ(reader.read().status, card::CardReader::Status::Failed);
}

class SetCardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        session = std::make_unique<Session>(fakes.services(), dir.path());
        session->ini().SetIniFilePath(dir.settingsPath());
        // Every menu right is granted so the main window offers the port command used at the end.
        for (const QString& right : rights::menuRights()) session->Rights.insert(right);
    }
    RuntimeDir dir;
    FakeServices fakes;
    std::unique_ptr<Session> session;
};

TEST_F(SetCardTest, ShowsAndSavesThePort) {
    struct Case {
        const char* stored;
        int shown;
    };
    const Case cases[] = {
        {"", 1}, {"COMPOST=3\r\n", 3}, {"COMPOST=4\r\n", 4}, {"COMPOST=7\r\n", 1}, {"COMPOST=0\r\n", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        dir.writeSettings(QByteArray("[PORT]\r\n") + c.stored);
        // The path is set again after each rewrite so the dialog reads that case's settings.
        session->ini().SetIniFilePath(dir.settingsPath());
        Tfrmsetcard dialog(*session);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("读写开启设置"));
        EXPECT_EQ(dialog.chosenPort(), c.shown);
    }

    Tfrmsetcard dialog(*session);
    dialog.show();
    // RadioButton2 stands for port 2: saving writes COMPOST=2, shows the success message and
    // accepts the dialog.
    dialog.RadioButton2->setChecked(true);
    dialog.Button1Click();
    EXPECT_EQ(fakes.messages->texts(), QStringList{"端口成功保存！"});
    EXPECT_EQ(dir.readString(QStringLiteral("PORT"), QStringLiteral("COMPOST")), QStringLiteral("2"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // "取消" writes nothing; the main window's command opens the screen.
    TfrmMain main(*session);
    // The queued handler picks port 4 and then cancels, so the stored port stays 2.
    fakes.modal->push<Tfrmsetcard>([](Tfrmsetcard& d) {
        d.RadioButton4->setChecked(true);
        d.Button2Click();
    });
    main.menuItem(QStringLiteral("系统管理/读写卡器端口设置"))->trigger();
    EXPECT_EQ(fakes.modal->shown(), QStringList{"Tfrmsetcard"});
    EXPECT_EQ(dir.readString(QStringLiteral("PORT"), QStringLiteral("COMPOST")), QStringLiteral("2"));
}
