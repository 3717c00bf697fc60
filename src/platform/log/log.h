#pragma once

#include <QString>

// The program's log file, for support: database errors, actions that failed and start-up problems, one
// dated line each (continuation lines indented). The file grows to a size limit, then moves to
// <name>.1 (the older ones to .2, .3, ...; the oldest is dropped), and a new one starts. Nothing is written
// until a file is set. Safe to use from several threads; several processes may share the file.
namespace logging {

enum class Level { Info, Warning, Error };

inline constexpr qint64 kDefaultMaxBytes = 1024 * 1024;
inline constexpr int kDefaultKeptFiles = 5;

// Sends the log to file (its folder is created when missing); an empty path stops logging.
void setFile(const QString& file, qint64 maxBytes = kDefaultMaxBytes, int keptFiles = kDefaultKeptFiles);
QString file();

// Where the program logs: <executable dir>/log/kartovia.log when that folder can be written, otherwise
// kartovia.log in the user's data folder of the program.
QString defaultFile(const QString& executableDir);

// The log keeps the shape of a statement and the error, not the values an operator typed (names, ID and
// telephone numbers): every string, date and number literal of sql becomes ?. Names in brackets, quoted
// names of the server's dialect aside, and the rest of the text stay.
QString maskStatement(const QString& sql);
// What write() stores of a text: the statement after "SQL: " masked, and the values an engine quotes in its
// error message (PostgreSQL's "Key (列)=(值)" and "…: "值"") replaced by ?.
QString maskValues(const QString& text);

// Writes one entry, its values masked (maskValues).
void write(Level level, const QString& text);
inline void info(const QString& text) {
    write(Level::Info, text);
}
inline void warning(const QString& text) {
    write(Level::Warning, text);
}
inline void error(const QString& text) {
    write(Level::Error, text);
}

}  // namespace logging
