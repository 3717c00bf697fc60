#pragma once

#include <QString>
#include <cstdint>
#include <memory>

// The card reader/writer. Member cards keep the member's number in block 2 as a zero-ended GBK text in a
// 251-byte buffer. The four HCE300_* calls keep the library's arguments and results (0 is success, anything
// else a failure); which device answers them is chosen in the environment when the reader is opened:
//
//   KARTOVIA_CARD_DEVICE unset or "none"   no reader attached: opening fails as with a missing reader
//   KARTOVIA_CARD_DEVICE="file:<path>"     a simulated card kept in the file <path>
//
// Nothing is opened per call: reading and writing use the reader opened by HCE300_Open.
namespace card {

constexpr int kBufferSize = 251;  // the card buffer, zero byte included
constexpr int kMaxTextBytes = kBufferSize - 1;
constexpr std::int32_t kMemberBlock = 2;

// Results of the calls.
enum Result : std::int32_t {
    Ok = 0,
    NoReader = 1,     // no reader on that port, or the reader is not open
    NoCard = 2,       // no card in the reader, or the card cannot be read or written
    BadArgument = 3,  // port, block or buffer the reader does not take
};

// A reader/writer device: what answers the four calls.
class Device {
  public:
    virtual ~Device() = default;
    virtual std::int32_t open(std::int32_t port) = 0;
    virtual std::int32_t close() = 0;
    // buffer has kBufferSize bytes; read fills it with a zero-ended text, write takes the text up to its zero
    // byte (a buffer without one within kBufferSize bytes is refused).
    virtual std::int32_t read(std::int32_t block, char* buffer) = 0;
    virtual std::int32_t write(std::int32_t block, const char* buffer) = 0;
};

// No reader attached: every call fails.
class NoDevice : public Device {
  public:
    std::int32_t open(std::int32_t) override { return NoReader; }
    std::int32_t close() override { return Ok; }
    std::int32_t read(std::int32_t, char*) override { return NoReader; }
    std::int32_t write(std::int32_t, const char*) override { return NoReader; }
};

// A simulated reader on ports 1 to 4 with one card whose block 2 is kept in a file (the text's bytes, without
// the zero byte). A missing file is an empty card.
class FileDevice : public Device {
  public:
    explicit FileDevice(QString path) : path_(std::move(path)) {}
    std::int32_t open(std::int32_t port) override;
    std::int32_t close() override;
    std::int32_t read(std::int32_t block, char* buffer) override;
    std::int32_t write(std::int32_t block, const char* buffer) override;
    const QString& path() const { return path_; }

  private:
    QString path_;
    bool open_ = false;
};

// The device KARTOVIA_CARD_DEVICE names; NoDevice for an unset, "none" or unknown value.
std::unique_ptr<Device> deviceFromEnvironment();

// A device that answers through the HCE300_* calls (the program's real reader).
std::shared_ptr<Device> hce300Device();

}  // namespace card

// The library's calls. HCE300_Open chooses the device from the environment and opens it on the port (1 to 4
// for COM1 to COM4); HCE300_Close closes it; read and write work on block 2 with a kBufferSize-byte buffer.
std::int32_t HCE300_Open(std::int32_t port);
std::int32_t HCE300_Close();
std::int32_t HCE300_Read(std::int32_t block, char* buffer);
std::int32_t HCE300_Write(std::int32_t block, char* buffer);
