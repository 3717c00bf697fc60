#pragma once

#include <QByteArray>
#include <QString>

// Text files and texts exchanged with the platform (settings file, card data) are GBK, code page 936.
namespace gbk {

// Characters that code page 936 cannot represent become "?".
QByteArray encode(const QString& text);
// Byte sequences that are not GBK become U+FFFD, one per offending byte.
QString decode(const QByteArray& bytes);
// True when every character of text survives encode/decode unchanged.
bool canEncode(const QString& text);
// The offset of the first byte of bytes that does not begin a valid sequence of the encoding (the iconv
// name: "CP936" for GBK, "UTF-8"), or -1 when every byte does. A sequence cut off at the end is invalid.
qsizetype firstInvalidByte(const QByteArray& bytes, const char* encoding = "CP936");

}  // namespace gbk
