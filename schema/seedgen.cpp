// kartovia-seed <runtime dir>: lays out what the program needs beside its executable.
//   database/kartovia.mdb  the embedded database with the first operator (only when missing)
//   database/car           the seed backup from which the configuration dialog creates the server database
//   database/sysini.ini    settings selecting the embedded database, no first-run dialog (only when missing)
//   backup/, photo/
// An existing database or settings file is never overwritten.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>

#include "platform/db/dberror.h"
#include "platform/text/gbk.h"
#include "schema/schema.h"

namespace {

[[noreturn]] void fail(const QString& message) {
    throw std::runtime_error(message.toStdString());
}

void makeFolder(const QDir& root, const QString& name) {
    if (!root.mkpath(name)) fail(QStringLiteral("cannot create the folder ") + root.filePath(name));
}

QByteArray readAll(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes the seed backup beside its place and puts it there only when it differs from the one present, so
// that a rebuild leaves an unchanged file alone.
bool writeSeed(const QString& file) {
    const QString fresh = file + QStringLiteral(".new");
    QFile::remove(fresh);
    try {
        schema::writeServerSeed(fresh);
    } catch (...) {
        QFile::remove(fresh);
        throw;
    }
    if (QFileInfo::exists(file) && readAll(file) == readAll(fresh)) {
        QFile::remove(fresh);
        return false;
    }
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(fresh).toStdString(), QFile::encodeName(file).toStdString(),
                            error);
    if (error) {
        QFile::remove(fresh);
        fail(QStringLiteral("cannot replace ") + file + QStringLiteral(": ") +
             QString::fromLocal8Bit(error.message().c_str()));
    }
    return true;
}

// The settings of a new installation (GBK text, as the settings component writes it).
void writeSettings(const QString& file) {
    QSaveFile out(file);
    const QByteArray content = gbk::encode(QStringLiteral("[DF]\r\nDATAOBJECT=ACCESS\r\nISFIRSTRUN=0\r\n"));
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.commit())
        fail(QStringLiteral("cannot write ") + file + QStringLiteral(": ") + out.errorString());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: kartovia-seed <runtime dir>\n");
        return 2;
    }
    try {
        const QDir root(args[1]);
        makeFolder(root, QStringLiteral("database"));
        makeFolder(root, QStringLiteral("backup"));
        makeFolder(root, QStringLiteral("photo"));

        const QString database = root.filePath(QStringLiteral("database/kartovia.mdb"));
        if (schema::createEmbeddedDatabase(database))
            std::printf("created %s\n", qPrintable(QDir::toNativeSeparators(database)));

        const QString seed = root.filePath(QStringLiteral("database/car"));
        if (writeSeed(seed)) std::printf("wrote %s\n", qPrintable(QDir::toNativeSeparators(seed)));

        const QString settings = root.filePath(QStringLiteral("database/sysini.ini"));
        if (!QFileInfo::exists(settings)) {
            writeSettings(settings);
            std::printf("wrote %s\n", qPrintable(QDir::toNativeSeparators(settings)));
        }
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "kartovia-seed: %s\n", qPrintable(e.fullText()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kartovia-seed: %s\n", e.what());
        return 1;
    }
    return 0;
}
