/*
 * Puts open state, GBK conversion and size checks in front of a Device. Every read and write goes
 * to block kMemberBlock, and the device is closed when the reader is destroyed.
 */
#include "platform/card/cardreader.h"

#include <cstring>

#include "platform/text/gbk.h"

namespace card {

CardReader::CardReader(std::shared_ptr<Device> device) : device_(std::move(device)) {}

CardReader::~CardReader() {
    close();
}

bool CardReader::open(int port) {
    // An open reader returns at once without counting. openCount_ counts every attempt that
    // reaches the device, failed ones included.
    if (open_) return true;
    ++openCount_;
    // A failed open leaves open_ false, so a later call tries the device again.
    open_ = device_->open(port) == Ok;
    return open_;
}

void CardReader::close() {
    if (!open_) return;
    device_->close();
    open_ = false;
}

CardReader::ReadResult CardReader::read() {
    // One byte more than the card's buffer, always zero: the text ends within it whatever the device does.
    char buffer[kBufferSize + 1];
    std::memset(buffer, 0, sizeof buffer);
    ReadResult result;
    // On a device failure the result keeps status Failed and an empty text.
    if (device_->read(kMemberBlock, buffer) != Ok) return result;
    result.status = Status::Ok;
    // strlen stops at the first zero byte. The extra zeroed byte guarantees that it finds one
    // inside the buffer.
    result.text = gbk::decode(QByteArray(buffer, static_cast<qsizetype>(std::strlen(buffer))));
    return result;
}

CardReader::Status CardReader::write(const QString& text) {
    // Encodability is checked before length, so a text that is both too long and not encodable is
    // reported as NotEncodable.
    if (!gbk::canEncode(text)) return Status::NotEncodable;
    const QByteArray bytes = gbk::encode(text);
    // A zero byte would end the text early on the card.
    if (bytes.contains('\0')) return Status::NotEncodable;
    if (bytes.size() > kMaxTextBytes) return Status::TooLong;
    char buffer[kBufferSize];
    std::memset(buffer, 0, sizeof buffer);
    // The rest of the buffer stays zero, so the text on the card is followed by zero bytes.
    std::memcpy(buffer, bytes.constData(), static_cast<size_t>(bytes.size()));
    return device_->write(kMemberBlock, buffer) == Ok ? Status::Ok : Status::Failed;
}

QString CardReader::tooLongText() {
    // The count of Chinese characters is half the byte limit, because GBK spends two bytes on each
    // such character.
    return QStringLiteral("会员卡号太长，会员卡最多只能写入%1个字节（%2个汉字）！")
        .arg(kMaxTextBytes)
        .arg(kMaxTextBytes / 2);
}

QString CardReader::notEncodableText() {
    return QStringLiteral("会员卡号含有会员卡不能保存的字符，请您修改后再写卡！");
}

}  // namespace card
