#include "gbk.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace gbk {
namespace {

constexpr const char* kGbk = "CP936";

class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts input; on a sequence the target cannot take (or a broken input sequence) calls
    // onBad(out, in, left), which must consume at least one input byte.
    template <typename OnBad>
    QByteArray run(const QByteArray& input, OnBad onBad) {
        QByteArray out;
        out.reserve(input.size() * 2 + 16);
        char* in = const_cast<char*>(input.constData());
        size_t inLeft = static_cast<size_t>(input.size());
        char buffer[4096];
        while (inLeft > 0) {
            char* dst = buffer;
            size_t dstLeft = sizeof buffer;
            const size_t rc = iconv(cd_, &in, &inLeft, &dst, &dstLeft);
            out.append(buffer, static_cast<qsizetype>(dst - buffer));
            if (rc != static_cast<size_t>(-1)) continue;
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL (a sequence cut off at the end of the input)
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            onBad(out, in, inLeft);
        }
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
        out.append(buffer, static_cast<qsizetype>(dst - buffer));
        return out;
    }

  private:
    iconv_t cd_;
};

// Length of the UTF-8 sequence that starts with lead.
size_t utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

}  // namespace

QByteArray encode(const QString& text) {
    if (text.isEmpty()) return QByteArray();
    Converter converter(kGbk, "UTF-8");
    return converter.run(text.toUtf8(), [](QByteArray& out, char*& in, size_t& left) {
        const size_t skip = std::min(left, utf8Length(static_cast<unsigned char>(*in)));
        out.append('?');
        in += skip;
        left -= skip;
    });
}

QString decode(const QByteArray& bytes) {
    if (bytes.isEmpty()) return QString();
    Converter converter("UTF-8", kGbk);
    return QString::fromUtf8(converter.run(bytes, [](QByteArray& out, char*& in, size_t& left) {
        out.append("\xEF\xBF\xBD");  // U+FFFD
        ++in;
        --left;
    }));
}

bool canEncode(const QString& text) {
    return decode(encode(text)) == text;
}

qsizetype firstInvalidByte(const QByteArray& bytes, const char* encoding) {
    if (bytes.isEmpty()) return -1;
    Converter converter("UTF-32LE", encoding);
    qsizetype first = -1;
    converter.run(bytes, [&](QByteArray&, char*& in, size_t& left) {
        if (first < 0) first = bytes.size() - static_cast<qsizetype>(left);
        in += left;  // the rest is of no interest
        left = 0;
    });
    return first;
}

}  // namespace gbk
