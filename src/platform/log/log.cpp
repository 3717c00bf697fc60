/*
 * Writes dated, masked log lines to one file, with a process-wide mutex around every change, and
 * rotates numbered copies when the file would outgrow its size limit. setFile fills the single
 * Target that write and file read; until a non-empty path is set, write returns at once. write
 * passes each text through maskValues, which splits off the statement after "SQL: " for
 * maskStatement and blanks the values quoted in the engine's message. It then indents continuation
 * lines and appends one UTF-8 line, opening and closing the file for each entry.
 */
#include "log.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QStandardPaths>

namespace logging {
namespace {

// The settings every call shares; each field is read or written only while mutex is held.
struct Target {
    QMutex mutex;
    QString file;
    qint64 maxBytes = kDefaultMaxBytes;
    int kept = kDefaultKeptFiles;
};

// A function-local static created on first use, so every caller in the process gets the same mutex
// and settings.
Target& target() {
    static Target t;
    return t;
}

QString levelText(Level level) {
    switch (level) {
        case Level::Info:
            return QStringLiteral("信息");
        case Level::Warning:
            return QStringLiteral("警告");
        case Level::Error:
            break;
    }
    return QStringLiteral("错误");
}

// Moves file to file.1, file.1 to file.2, ...; the last kept one is dropped.
void rotate(const QString& file, int kept) {
    const auto numbered = [&](int n) { return file + QLatin1Char('.') + QString::number(n); };
    // The highest number is removed first to free its name, and the loop runs downwards so each
    // rename lands on a name already vacated. Example with kept 2: file.2 is removed, file.1
    // becomes file.2, file becomes file.1.
    QFile::remove(numbered(kept));
    for (int n = kept - 1; n >= 1; --n)
        if (QFileInfo::exists(numbered(n))) QFile::rename(numbered(n), numbered(n + 1));
    if (kept > 0) {
        QFile::rename(file, numbered(1));
    } else {
        // With no copies kept, the full file is deleted and the next write starts a new one.
        QFile::remove(file);
    }
}

bool writableFolder(const QString& folder) {
    // mkpath also succeeds on an existing folder the user cannot write to, so writing is proved by
    // creating and removing a probe file.
    if (!QDir().mkpath(folder)) return false;
    QFile probe(folder + QStringLiteral("/.write-test"));
    const bool ok = probe.open(QIODevice::WriteOnly);
    probe.close();
    probe.remove();
    return ok;
}

}  // namespace

void setFile(const QString& file, qint64 maxBytes, int keptFiles) {
    Target& t = target();
    QMutexLocker lock(&t.mutex);
    t.file = file;
    // Limits below 1024 bytes become 1024 and negative counts become 0. A failure to create the
    // folder shows only later, when write cannot open the file.
    t.maxBytes = std::max<qint64>(maxBytes, 1024);
    t.kept = std::max(keptFiles, 0);
    if (!file.isEmpty()) QDir().mkpath(QFileInfo(file).absolutePath());
}

QString file() {
    Target& t = target();
    QMutexLocker lock(&t.mutex);
    return t.file;
}

QString defaultFile(const QString& executableDir) {
    const QString beside = QDir(executableDir).filePath(QStringLiteral("log"));
    if (writableFolder(beside)) return beside + QStringLiteral("/kartovia.log");
    QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // The home folder is the last resort when Qt knows no data location; this folder is not
    // created here, setFile creates it.
    if (data.isEmpty()) data = QDir::homePath() + QStringLiteral("/.kartovia");
    return data + QStringLiteral("/log/kartovia.log");
}

QString maskStatement(const QString& sql) {
    QString out;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    auto wordChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'@'; };
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        // An unclosed literal runs to the end, so 'abc becomes a single ?. Only ' and " take a
        // doubled delimiter, so name='it''s' gives name=?; a # literal ends at the next #.
        if (c == u'\'' || c == u'"' || c == u'#') {
            // A literal up to its closing delimiter; a doubled delimiter stays inside ('it''s').
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (c != u'#' && j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += QLatin1Char('?');
            i = std::min(j + 1, n);
        } else if (c == u'[') {
            const qsizetype j = sql.indexOf(u']', i);
            const qsizetype end = j < 0 ? n : j + 1;
            out += sql.mid(i, end - i);
            i = end;
        } else if (c.isDigit() && (i == 0 || !wordChar(sql[i - 1]))) {
            qsizetype j = i;
            while (j < n && (sql[j].isDigit() || sql[j] == u'.')) ++j;
            if (j < n && (sql[j] == u'e' || sql[j] == u'E')) {
                qsizetype k = j + 1;
                if (k < n && (sql[k] == u'+' || sql[k] == u'-')) ++k;
                // The exponent is taken only when a digit follows, so in 1e the number is 1 and
                // the e is copied afterwards as a word.
                if (k < n && sql[k].isDigit()) {
                    j = k;
                    while (j < n && sql[j].isDigit()) ++j;
                }
            }
            out += QLatin1Char('?');
            i = j;
        } else if (wordChar(c)) {
            qsizetype j = i;
            while (j < n && wordChar(sql[j])) ++j;
            out += sql.mid(i, j - i);
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

QString maskValues(const QString& text) {
    static const QString kStatement = QStringLiteral("\nSQL: ");
    QString message = text;
    QString statement;
    // Only the first "\nSQL: " splits the text: what follows is masked as the statement, what
    // precedes is treated as the engine's message.
    const qsizetype at = text.indexOf(kStatement);
    if (at >= 0) {
        message = text.left(at);
        statement = kStatement + maskStatement(text.mid(at + kStatement.size()));
    }
    // PostgreSQL names the values it refused: Key (col)=(value) already exists; invalid input …: "value".
    static const QRegularExpression key(QStringLiteral("\\)=\\((.*)\\)"));
    static const QRegularExpression quoted(QStringLiteral(": \"[^\"\\n]*\""));
    // Key (code)=(A1) already exists becomes Key (code)=(?) already exists; the greedy group runs
    // to the last ) on that line. For type integer: "abc" becomes integer: "?".
    message.replace(key, QStringLiteral(")=(?)"));
    message.replace(quoted, QStringLiteral(": \"?\""));
    return message + statement;
}

void write(Level level, const QString& text) {
    Target& t = target();
    QMutexLocker lock(&t.mutex);
    // Checked under the lock, so an entry that races with setFile("") is either written to the old
    // file or dropped.
    if (t.file.isEmpty()) return;
    QString body = maskValues(text).trimmed();
    // CRLF becomes LF before any lone CR is converted, so a Windows break does not become two
    // lines; every break then gets four spaces of indent.
    body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    body.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    body.replace(QLatin1Char('\n'), QLatin1String("\n    "));
    const QByteArray line =
        (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) +
         QStringLiteral(" [") + QString::number(QCoreApplication::applicationPid()) + QStringLiteral("] ") +
         levelText(level) + QStringLiteral("：") + body + QLatin1Char('\n'))
            .toUtf8();
    const QFileInfo info(t.file);
    // Rotation comes before the write when the new line would pass maxBytes: with the limit 1024,
    // a 1000-byte file and a 30-byte line, the file rotates first. A line longer than the limit is
    // still written whole, into a fresh file.
    if (info.exists() && info.size() + line.size() > t.maxBytes) rotate(t.file, t.kept);
    // No handle is kept between entries, so each write reopens whatever file holds the name now,
    // such as the new one after a rotation.
    QFile out(t.file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append)) return;  // logging never stops the program
    out.write(line);
}

}  // namespace logging
