/*
 * Writes and reads a backup file made of a fixed header line, a series of tagged, length-prefixed
 * records and a bare "E" end line. PgDumpWriter writes the header when it opens. writeDdl,
 * beginTable and writeRows each pass through record, and finish writes the end marker, flushes and
 * closes. PgDumpReader checks the header when it opens, and each next() reads exactly one record
 * into payload_. A table record also sets table_ and columns_, which stay in place for the row
 * records that follow. Any I/O or format failure throws DbError.
 */
#include "pgdump.h"

#include <QDir>

#include "dberror.h"

namespace db {
namespace {
const QByteArray kMagic = QByteArrayLiteral("KARTOVIA-PG-DUMP 1\n");
}

PgDumpWriter::PgDumpWriter(const QString& file) : file_(file) {
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DbError(QStringLiteral("无法创建备份文件：") + QDir::toNativeSeparators(file));
    if (file_.write(kMagic) != kMagic.size())
        throw DbError(QStringLiteral("无法写入备份文件：") + QDir::toNativeSeparators(file));
}

void PgDumpWriter::record(char tag, const QByteArray& payload) {
    QByteArray head;
    // The length counts bytes, not characters, so the payload may hold tabs and newlines: a 'C'
    // record with 5 bytes of payload has the head "C 5\n".
    head.append(tag).append(' ').append(QByteArray::number(payload.size())).append('\n');
    if (file_.write(head) != head.size() || file_.write(payload) != payload.size() || !file_.putChar('\n'))
        throw DbError(QStringLiteral("无法写入备份文件：") + QDir::toNativeSeparators(file_.fileName()));
}

void PgDumpWriter::writeDdl(const QByteArray& ddl) {
    record('D', ddl);
}

void PgDumpWriter::beginTable(const QString& table, const QStringList& columns) {
    // The reader splits this on tabs and takes the first part as the table: table "t" with columns
    // a and b gives "t\ta\tb".
    record('T', (QStringList{table} + columns).join(QLatin1Char('\t')).toUtf8());
}

void PgDumpWriter::writeRows(const QByteArray& copyText) {
    record('C', copyText);
}

void PgDumpWriter::finish() {
    // The end marker carries no length; the reader recognises it only as this exact line.
    if (file_.write("E\n") != 2 || !file_.flush())
        throw DbError(QStringLiteral("无法写入备份文件：") + QDir::toNativeSeparators(file_.fileName()));
    file_.close();
}

QByteArray PgDumpWriter::copyValue(const QString& value, bool isNull) {
    if (isNull) return QByteArrayLiteral("\\N");
    const QByteArray utf8 = value.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    // Works on UTF-8 bytes, and multi-byte sequences contain no ASCII bytes, so they pass through
    // unchanged; "a<TAB>b" becomes a, backslash, t, b.
    for (char c : utf8) {
        switch (c) {
            case '\\':
                out.append("\\\\");
                break;
            case '\t':
                out.append("\\t");
                break;
            case '\n':
                out.append("\\n");
                break;
            case '\r':
                out.append("\\r");
                break;
            default:
                out.append(c);
        }
    }
    return out;
}

PgDumpReader::PgDumpReader(const QString& file) : file_(file) {
    if (!file_.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("备份文件不存在或不能读取：") + QDir::toNativeSeparators(file));
    if (file_.read(kMagic.size()) != kMagic)
        throw DbError(QStringLiteral("所选文件不是本系统的数据库备份：") + QDir::toNativeSeparators(file));
}

bool PgDumpReader::looksLikeDump(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) && f.read(kMagic.size()) == kMagic;
}

PgDumpReader::Item PgDumpReader::next() {
    const auto damaged = [this]() {
        return DbError(QStringLiteral("备份文件已损坏：") + QDir::toNativeSeparators(file_.fileName()));
    };
    // The 64-byte limit bounds a damaged header; a longer line comes back without its newline and
    // is rejected below.
    QByteArray head = file_.readLine(64);
    if (head == "E\n") return Item::End;
    // The shortest valid head is 4 bytes, such as "D 0\n".
    if (head.size() < 4 || head[1] != ' ' || !head.endsWith('\n')) throw damaged();
    bool ok = false;
    // Strips the tag, the space and the newline: "C 12\n" yields "12".
    const qint64 length = head.mid(2, head.size() - 3).toLongLong(&ok);
    if (!ok || length < 0) throw damaged();
    payload_ = file_.read(length);
    char newline = 0;
    // The newline after the payload confirms that the stated length matched the bytes written.
    if (payload_.size() != length || !file_.getChar(&newline) || newline != '\n') throw damaged();
    switch (head[0]) {
        case 'D':
            return Item::Ddl;
        case 'C':
            return Item::Rows;
        case 'T': {
            const QStringList parts = QString::fromUtf8(payload_).split(QLatin1Char('\t'));
            // A table record must name at least one column.
            if (parts.size() < 2) throw damaged();
            table_ = parts.first();
            columns_ = parts.mid(1);
            return Item::Table;
        }
        default:
            throw damaged();
    }
}

}  // namespace db
