// kartovia-sql: runs statements of the program's SQL dialect against the program's database, through the same
// database layer, for support staff and scripts.
//
//   kartovia-sql [--dir <runtime dir>] [--kind ACCESS|MSSQL --connection <connection string>]
//                [--encoding UTF-8|GBK] [statement ...]
//   kartovia-sql [--dir ...] [--kind ... --connection ...] --verify
//
// Without --kind the database is the one that <runtime dir>/database/sysini.ini names, opened exactly as the
// program opens it (the runtime directory defaults to the directory of this executable). Statements come from
// the arguments, or from standard input one per line (blank lines skipped) when there are none; an input
// holding a NUL byte is refused as a whole. Statements are read in the encoding --encoding names (UTF-8 by
// default; GBK, code page 936, for the program's text files); input or an argument holding a byte that is
// not valid in it is refused as a whole, naming the byte's offset, and nothing is run. A statement
// starting with "select" prints its rows as tab-separated UTF-8 text under a header line of the field names;
// inside a value a backslash, tab, newline and carriage return are written \\, \t, \n and \r. Other
// statements print nothing. The first failing statement ends the run: its message goes to standard error
// and the exit code is 1. A transaction begun by the statements ("begin transaction") and not ended by them
// is rolled back at the end, said on standard error, with exit code 1: nothing of it is stored. Wrong
// arguments give exit code 2.
//
// The changes made through this tool are recorded in the audit trail like any other, with no operator and
// the workstation "<computer> kartovia-sql". --verify runs no statements: it recomputes the audit trail's
// chain of hashes, prints the number of records when it holds (exit code 0), and otherwise names the first
// record whose link is broken, on standard error (exit code 3).

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QSysInfo>
#include <QTextStream>
#include <cstdio>

#include "data/iniio.h"
#include "data/startup.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/text/gbk.h"
#include "schema/audit.h"

namespace {

const char kUsage[] =
    "usage: kartovia-sql [--dir <runtime dir>] [--kind ACCESS|MSSQL --connection <connection string>] "
    "[--encoding UTF-8|GBK] [--verify | statement ...]\n";

void writeOut(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
}

void writeErr(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
}

QString escaped(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        switch (c.unicode()) {
            case '\\':
                out += QStringLiteral("\\\\");
                break;
            case '\t':
                out += QStringLiteral("\\t");
                break;
            case '\n':
                out += QStringLiteral("\\n");
                break;
            case '\r':
                out += QStringLiteral("\\r");
                break;
            default:
                out += c;
        }
    }
    return out;
}

bool isSelect(const QString& statement) {
    const QString text = statement.trimmed();
    if (!text.startsWith(QLatin1String("select"), Qt::CaseInsensitive)) return false;
    return text.size() == 6 || !(text[6].isLetterOrNumber() || text[6] == QLatin1Char('_'));
}

void printResult(db::Dataset& dataset) {
    QString out;
    QStringList header;
    for (int c = 0; c < dataset.fieldCount(); ++c) header << escaped(dataset.fieldDef(c).name);
    out += header.join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (int r = 0; r < dataset.recordCount(); ++r) {
        QStringList row;
        for (int c = 0; c < dataset.fieldCount(); ++c) row << escaped(dataset.text(r, c));
        out += row.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    writeOut(out);
}

struct Options {
    QString dir;
    QString kind;
    QString connection;
    bool hasConnection = false;
    QString encoding = QStringLiteral("UTF-8");
    bool verify = false;
    QStringList statements;
};

// Returns false (with a message written) for wrong arguments.
bool parseArguments(const QStringList& args, Options* options) {
    bool onlyStatements = false;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (!onlyStatements && a == QLatin1String("--")) {
            onlyStatements = true;
        } else if (!onlyStatements && (a == QLatin1String("--help") || a == QLatin1String("-h"))) {
            writeOut(QString::fromLatin1(kUsage));
            std::exit(0);
        } else if (!onlyStatements &&
                   (a == QLatin1String("--dir") || a == QLatin1String("--kind") ||
                    a == QLatin1String("--connection") || a == QLatin1String("--encoding"))) {
            if (i + 1 >= args.size()) {
                writeErr(a + QStringLiteral(" needs a value\n") + QString::fromLatin1(kUsage));
                return false;
            }
            const QString value = args[++i];
            if (a == QLatin1String("--dir")) {
                options->dir = value;
            } else if (a == QLatin1String("--kind")) {
                options->kind = value.trimmed().toUpper();
            } else if (a == QLatin1String("--encoding")) {
                options->encoding = value.trimmed().toUpper();
            } else {
                options->connection = value;
                options->hasConnection = true;
            }
        } else if (!onlyStatements && a == QLatin1String("--verify")) {
            options->verify = true;
        } else if (!onlyStatements && a.startsWith(QLatin1String("--"))) {
            writeErr(QStringLiteral("unknown option ") + a + QLatin1Char('\n') + QString::fromLatin1(kUsage));
            return false;
        } else {
            options->statements << a;
        }
    }
    if (!options->kind.isEmpty() && options->kind != QLatin1String("ACCESS") &&
        options->kind != QLatin1String("MSSQL")) {
        writeErr(QStringLiteral("--kind must be ACCESS or MSSQL\n"));
        return false;
    }
    if (options->encoding == QLatin1String("UTF8")) options->encoding = QStringLiteral("UTF-8");
    if (options->encoding == QLatin1String("CP936")) options->encoding = QStringLiteral("GBK");
    if (options->encoding != QLatin1String("UTF-8") && options->encoding != QLatin1String("GBK")) {
        writeErr(QStringLiteral("--encoding must be UTF-8 or GBK\n"));
        return false;
    }
    if (options->verify && !options->statements.isEmpty()) {
        writeErr(QStringLiteral("--verify runs no statements\n") + QString::fromLatin1(kUsage));
        return false;
    }
    if (options->kind.isEmpty() != !options->hasConnection) {
        writeErr(QStringLiteral("--kind and --connection go together\n") + QString::fromLatin1(kUsage));
        return false;
    }
    return true;
}

// The connection string of the database the settings file names, as start-up builds it. Throws IniError.
QString connectionFromSettings(const QString& runtimeDir) {
    TIniIo ini;
    ini.SetIniFilePath(settingsFilePath(runtimeDir));
    if (!ini.IniFileReady())
        throw IniError(TIniIo::notReadyText() + QStringLiteral(": ") + ini.IniFilePath());
    const DatabaseSettings settings = DatabaseSettings::read(ini);
    const QString missing = settings.missingPart();
    if (!missing.isEmpty()) throw IniError(damagedSettingsText(ini.IniFilePath(), missing));
    return connectionStringFor(settings, accessDatabasePath(runtimeDir));
}

// The text of bytes in the encoding of the run; *invalid is the offset of the first byte that is not valid
// in it (-1 when every byte is). A replacement character for such a byte would be stored as if typed.
QString decoded(const QByteArray& bytes, const QString& encoding, qsizetype* invalid) {
    const bool gbkText = encoding == QLatin1String("GBK");
    *invalid = gbk::firstInvalidByte(bytes, gbkText ? "CP936" : "UTF-8");
    return gbkText ? gbk::decode(bytes) : QString::fromUtf8(bytes);
}

QString invalidByteText(const QString& where, const QByteArray& bytes, qsizetype offset,
                        const QString& encoding) {
    return where + QStringLiteral(" is not valid ") + encoding + QStringLiteral(": byte ") +
           QString::number(offset) + QStringLiteral(" (0x") +
           QString::number(static_cast<unsigned char>(bytes[offset]), 16)
               .rightJustified(2, QLatin1Char('0')) +
           QStringLiteral("; offsets count from 0): nothing was run\n");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Options options;
    if (!parseArguments(QCoreApplication::arguments(), &options)) return 2;
    // The statements among the arguments, from their bytes as given (the arguments above are decoded
    // with replacement characters).
    if (!options.statements.isEmpty()) {
        QStringList statements;
        bool onlyStatements = false;
        for (int i = 1; i < argc; ++i) {
            const QByteArray raw(argv[i]);
            if (!onlyStatements && raw == "--") {
                onlyStatements = true;
                continue;
            }
            if (!onlyStatements &&
                (raw == "--dir" || raw == "--kind" || raw == "--connection" || raw == "--encoding")) {
                ++i;
                continue;
            }
            qsizetype invalid = -1;
            const QString text = decoded(raw, options.encoding, &invalid);
            if (invalid >= 0) {
                writeErr(invalidByteText(QStringLiteral("argument ") + QString::number(i), raw, invalid,
                                         options.encoding));
                return 1;
            }
            statements << text;
        }
        options.statements = statements;
    }

    QString connectionString;
    if (options.hasConnection) {
        connectionString = options.connection;
        try {
            const db::EngineKind engine = db::ConnectionSpec::parse(connectionString).engine;
            const bool access = options.kind == QLatin1String("ACCESS");
            if (access != (engine == db::EngineKind::SQLite)) {
                writeErr(QStringLiteral("--kind ") + options.kind +
                         QStringLiteral(" does not match the provider of the connection string\n"));
                return 2;
            }
        } catch (const db::DbError& e) {
            writeErr(e.fullText() + QLatin1Char('\n'));
            return 2;
        }
    } else {
        const QString dir = options.dir.isEmpty() ? QCoreApplication::applicationDirPath() : options.dir;
        try {
            connectionString = connectionFromSettings(dir);
        } catch (const IniError& e) {
            writeErr(e.message() + QLatin1Char('\n'));
            return 1;
        }
    }

    if (options.verify) {
        db::Connection connection;
        try {
            connection.open(connectionString);
            const schema::AuditChainCheck check = schema::verifyAuditChain(connection);
            if (!check.ok()) {
                writeErr(QStringLiteral("操作日志校验失败：") + check.reason + QLatin1Char('\n'));
                return 3;
            }
            writeOut(QStringLiteral("操作日志校验通过：%1条记录\n").arg(check.records));
        } catch (const db::DbError& e) {
            writeErr(e.fullText() + QLatin1Char('\n'));
            return 1;
        }
        std::fflush(stdout);
        return 0;
    }

    if (options.statements.isEmpty()) {
        QFile input;
        if (!input.open(stdin, QIODevice::ReadOnly)) {
            writeErr(QStringLiteral("cannot read standard input\n"));
            return 1;
        }
        const QByteArray bytes = input.readAll();
        // A NUL would end the text where a reader stops at it (QString::fromUtf8 of a QByteArray does): the
        // statement would run cut short, its WHERE clause gone. Nothing of such an input is run.
        if (bytes.contains('\0')) {
            writeErr(QStringLiteral("standard input contains a NUL byte: nothing was run\n"));
            return 1;
        }
        qsizetype invalid = -1;
        const QString text = decoded(bytes, options.encoding, &invalid);
        if (invalid >= 0) {
            writeErr(invalidByteText(QStringLiteral("standard input"), bytes, invalid, options.encoding));
            return 1;
        }
        for (QString line : text.split(QLatin1Char('\n'))) {
            while (line.endsWith(QLatin1Char('\r'))) line.chop(1);
            if (!line.trimmed().isEmpty()) options.statements << line;
        }
    }

    db::Connection connection;
    int begun = -1;  // the statement that began the transaction still open
    connection.setSessionValue(QStringLiteral("workstation"),
                               QSysInfo::machineHostName() + QStringLiteral(" kartovia-sql"));
    try {
        connection.open(connectionString);
        for (int i = 0; i < options.statements.size(); ++i) {
            const QString& statement = options.statements[i];
            if (isSelect(statement)) {
                db::Dataset dataset(&connection);
                dataset.open(statement);
                printResult(dataset);
                std::fflush(stdout);
            } else {
                connection.execute(statement);
            }
            if (!connection.transactionOpen())
                begun = -1;
            else if (begun < 0)
                begun = i;
        }
    } catch (const db::DbError& e) {
        std::fflush(stdout);
        writeErr(e.fullText() + QLatin1Char('\n'));
        return 1;
    }
    std::fflush(stdout);
    if (begun >= 0) {
        // A script's writes are stored by its commit, never by the end of the input.
        QString text = QStringLiteral("the transaction begun by statement ") + QString::number(begun + 1) +
                       QStringLiteral(" (") + options.statements[begun].trimmed() +
                       QStringLiteral(
                           ") was not ended by a commit: it was rolled back and nothing of it "
                           "was stored\n");
        try {
            connection.executeNative(QStringLiteral("rollback"));
        } catch (const db::DbError& e) {
            text += e.fullText() + QLatin1Char('\n');
        }
        writeErr(text);
        return 1;
    }
    return 0;
}
