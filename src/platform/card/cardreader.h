#pragma once

#include <QString>
#include <memory>

#include "platform/card/hce300.h"

namespace card {

// The member card as the screens use it: the reader is opened once per run on the configured port, texts are
// GBK, and a text that does not fit the card's buffer is refused before anything is written.
class CardReader {
  public:
    explicit CardReader(std::shared_ptr<Device> device);
    ~CardReader();
    CardReader(const CardReader&) = delete;
    CardReader& operator=(const CardReader&) = delete;

    // Opens the reader on port (1 to 4). True on success. An open reader is not opened again.
    bool open(int port);
    // The port a stored setting names: 1 to 4 as stored; anything else (missing, invalid) is COM1.
    static int portFromSetting(int stored) { return stored >= 1 && stored <= 4 ? stored : 1; }
    // Closes an open reader; nothing otherwise.
    void close();
    bool isOpen() const { return open_; }
    // Times the device was asked to open.
    int openCount() const { return openCount_; }

    enum class Status { Ok, Failed, TooLong, NotEncodable };
    struct ReadResult {
        Status status = Status::Failed;
        QString text;  // the card's text up to its first zero byte
    };
    // Reads the member number from block 2.
    ReadResult read();
    // Writes text to block 2. Nothing reaches the device when the text is longer than kMaxTextBytes GBK
    // bytes (TooLong) or holds characters GBK cannot represent (NotEncodable).
    Status write(const QString& text);

    // The operator's messages for the refusals of write.
    static QString tooLongText();
    static QString notEncodableText();

  private:
    std::shared_ptr<Device> device_;
    bool open_ = false;
    int openCount_ = 0;
};

}  // namespace card
