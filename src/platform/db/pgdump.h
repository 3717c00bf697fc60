#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

namespace db {

// The layer's backup file of a PostgreSQL database: the DDL that creates it, then the rows of each table in
// PostgreSQL's COPY text format. Records are length-prefixed, so any content is safe:
//   "KARTOVIA-PG-DUMP 1\n"
//   "D <n>\n" <n bytes of DDL> "\n"
//   "T <n>\n" <table> TAB <column> TAB <column> ... "\n"   (n bytes) "\n"
//   "C <n>\n" <n bytes of COPY text rows> "\n"               (any number, belonging to the last table)
//   "E\n"
class PgDumpWriter {
  public:
    // Throws DbError when the file cannot be created.
    explicit PgDumpWriter(const QString& file);
    void writeDdl(const QByteArray& ddl);
    void beginTable(const QString& table, const QStringList& columns);
    void writeRows(const QByteArray& copyText);
    // Writes the end marker and closes; throws DbError on a write failure.
    void finish();

    // One value in COPY text form (backslash, tab, newline and carriage return escaped); null is "\N".
    static QByteArray copyValue(const QString& value, bool isNull = false);

  private:
    void record(char tag, const QByteArray& payload);
    QFile file_;
};

class PgDumpReader {
  public:
    enum class Item { Ddl, Table, Rows, End };
    // Throws DbError when the file is missing or is not a dump of this program.
    explicit PgDumpReader(const QString& file);
    // Next record; throws DbError on a damaged file.
    Item next();
    const QByteArray& payload() const { return payload_; }
    const QString& table() const { return table_; }
    const QStringList& columns() const { return columns_; }

    // True when the file starts like a dump of this program.
    static bool looksLikeDump(const QString& file);

  private:
    QFile file_;
    QByteArray payload_;
    QString table_;
    QStringList columns_;
};

}  // namespace db
