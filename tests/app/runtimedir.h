#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "data/iniio.h"
#include "data/startup.h"
#include "schema/schema.h"

// A directory laid out like the program's own: database/ with (when asked for) the settings file, the
// embedded database and the server seed backup.
class RuntimeDir {
  public:
    RuntimeDir() { QDir().mkpath(path() + QStringLiteral("database")); }

    // Ends with "/", as the program's executable directory.
    QString path() const { return dir_.path() + QLatin1Char('/'); }
    QString settingsPath() const { return settingsFilePath(path()); }

    void writeSettings(const QByteArray& text) const {
        QFile file(settingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    // The settings file's lines without blank ones.
    QStringList settingsLines() const {
        QFile file(settingsPath());
        if (!file.open(QIODevice::ReadOnly)) return {};
        QStringList lines;
        for (const QString& line : QString::fromLatin1(file.readAll()).split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty()) lines << line.trimmed();
        return lines;
    }
    QString readString(const QString& section, const QString& key) const {
        TIniIo ini;
        ini.SetIniFilePath(settingsPath());
        return ini.ReadString(section, key);
    }
    bool readBool(const QString& section, const QString& key) const {
        TIniIo ini;
        ini.SetIniFilePath(settingsPath());
        return ini.ReadBool(section, key);
    }

    void createAccessDatabase() const {
        ASSERT_TRUE(schema::createEmbeddedDatabase(accessDatabasePath(path())));
    }
    // The seed backup the build lays out next to the test programs.
    void copyServerSeed() const {
        const QString built = QCoreApplication::applicationDirPath() + QStringLiteral("/database/car");
        ASSERT_TRUE(QFile::exists(built)) << "the build's server seed is missing: " << built.toStdString();
        QFile::remove(serverSeedPath(path()));
        ASSERT_TRUE(QFile::copy(built, serverSeedPath(path())));
    }

  private:
    QTemporaryDir dir_;
};
