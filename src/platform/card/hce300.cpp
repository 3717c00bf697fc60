/*
 * Supplies the HCE300_* functions over a device chosen from the environment, along with a Device
 * that calls them and a file-backed device. HCE300_Open closes any device already held and opens
 * deviceFromEnvironment's choice, keeping it in one process-wide slot only when the open succeeds.
 * Read, Write and Close forward to that slot and return NoReader or Ok when it is empty.
 * Hce300Device routes each Device call through these functions, so a reader built on hce300Device
 * reaches whichever device the environment selects.
 */
#include "platform/card/hce300.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstring>

namespace card {

namespace {

// The zero byte's position within the buffer, or -1 when there is none.
int textLength(const char* buffer) {
    // memchr looks at no more than kBufferSize bytes, so a buffer without a zero yields -1 instead
    // of a read past its end.
    const void* end = std::memchr(buffer, 0, kBufferSize);
    return end ? static_cast<int>(static_cast<const char*>(end) - buffer) : -1;
}

// The reader the HCE300_* calls work on: chosen when it is opened.
std::unique_ptr<Device>& openedDevice() {
    // A function-local static: one slot for the whole process, created on first use.
    static std::unique_ptr<Device> device;
    return device;
}

class Hce300Device : public Device {
  public:
    std::int32_t open(std::int32_t port) override { return HCE300_Open(port); }
    std::int32_t close() override { return HCE300_Close(); }
    std::int32_t read(std::int32_t block, char* buffer) override { return HCE300_Read(block, buffer); }
    std::int32_t write(std::int32_t block, const char* buffer) override {
        // The library takes a writable buffer; it only reads it.
        char copy[kBufferSize];
        // All kBufferSize bytes are copied, so the caller's buffer must be at least that long.
        std::memcpy(copy, buffer, kBufferSize);
        return HCE300_Write(block, copy);
    }
};

}  // namespace

std::int32_t FileDevice::open(std::int32_t port) {
    // Ports 1 to 4 are accepted, as in CardReader. The file's directory must exist, but the file
    // itself need not.
    if (port < 1 || port > 4) return NoReader;
    if (path_.isEmpty() || !QFileInfo(QFileInfo(path_).absolutePath()).isDir()) return NoReader;
    open_ = true;
    return Ok;
}

std::int32_t FileDevice::close() {
    open_ = false;
    return Ok;
}

std::int32_t FileDevice::read(std::int32_t block, char* buffer) {
    if (!open_) return NoReader;
    if (block != kMemberBlock || !buffer) return BadArgument;
    QByteArray bytes;
    // A missing file reads as a blank card: no bytes are read, the buffer is zeroed and the result
    // is Ok.
    if (QFileInfo::exists(path_)) {
        QFile file(path_);
        if (!file.open(QIODevice::ReadOnly)) return NoCard;
        bytes = file.read(kBufferSize);
    }
    // A card holds at most kMaxTextBytes before its zero byte; anything beyond is not part of the text.
    const int zero = bytes.indexOf('\0');
    // For example, a file holding "A", a zero byte and "BBBB" reads as "A". Text longer than
    // kMaxTextBytes before its zero is refused as NoCard.
    if (zero >= 0) bytes.truncate(zero);
    if (bytes.size() > kMaxTextBytes) return NoCard;
    std::memset(buffer, 0, kBufferSize);
    std::memcpy(buffer, bytes.constData(), static_cast<size_t>(bytes.size()));
    return Ok;
}

std::int32_t FileDevice::write(std::int32_t block, const char* buffer) {
    if (!open_) return NoReader;
    if (block != kMemberBlock || !buffer) return BadArgument;
    // The buffer must contain a zero byte. Only the bytes before it are written, so the file holds
    // the text without its terminator.
    const int length = textLength(buffer);
    if (length < 0) return BadArgument;
    // QSaveFile writes to a temporary file and replaces path_ only on commit, so a failed write
    // leaves the old contents in place.
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) return NoCard;
    if (file.write(buffer, length) != length) return NoCard;
    return file.commit() ? Ok : NoCard;
}

std::unique_ptr<Device> deviceFromEnvironment() {
    // Only a value of the form "file:<path>" selects the file device, for example "file: card.bin"
    // gives the path "card.bin". Anything else, or an empty path, gives NoDevice.
    const QString choice = qEnvironmentVariable("KARTOVIA_CARD_DEVICE").trimmed();
    if (choice.startsWith(QStringLiteral("file:"))) {
        const QString path = choice.mid(5).trimmed();
        if (!path.isEmpty()) return std::make_unique<FileDevice>(path);
    }
    return std::make_unique<NoDevice>();
}

std::shared_ptr<Device> hce300Device() {
    return std::make_shared<Hce300Device>();
}

}  // namespace card

std::int32_t HCE300_Open(std::int32_t port) {
    auto& device = card::openedDevice();
    // A device still held from an earlier open is closed before it is replaced.
    if (device) device->close();
    device = card::deviceFromEnvironment();
    const std::int32_t result = device->open(port);
    // After a failed open the slot is empty, so later reads and writes return NoReader.
    if (result != card::Ok) device.reset();
    return result;
}

std::int32_t HCE300_Close() {
    auto& device = card::openedDevice();
    // Closing when nothing is open is reported as success.
    if (!device) return card::Ok;
    const std::int32_t result = device->close();
    // The slot is emptied whatever close returned.
    device.reset();
    return result;
}

std::int32_t HCE300_Read(std::int32_t block, char* buffer) {
    auto& device = card::openedDevice();
    if (!device) return card::NoReader;
    return device->read(block, buffer);
}

std::int32_t HCE300_Write(std::int32_t block, char* buffer) {
    auto& device = card::openedDevice();
    if (!device) return card::NoReader;
    return device->write(block, buffer);
}
