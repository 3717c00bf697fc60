#pragma once

#include <QString>
#include <memory>
#include <stdexcept>

// Failure of a settings file operation; message() is the text shown to the operator.
class IniError : public std::runtime_error {
  public:
    explicit IniError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

  private:
    QString message_;
};

// Access to an INI settings file (database/sysini.ini). The file is GBK text and is handled like the ordinary
// INI writer does: sections and keys match without regard to case, values are trimmed on reading, a written
// key is updated in place or appended to its section (a new section goes to the end), and everything else in
// the file stays as it was. Every write reaches the disk at once and replaces the file in one step.
class TIniIo {
  public:
    TIniIo();
    ~TIniIo();
    TIniIo(const TIniIo&) = delete;
    TIniIo& operator=(const TIniIo&) = delete;

    // The text every operation raises while IniFileReady is false.
    static QString notReadyText();

    const QString& IniFilePath() const { return path_; }
    // Stores the path; only when that file exists is the INI file (re)opened on the trimmed path.
    void SetIniFilePath(const QString& path);
    // True when the trimmed IniFilePath is not empty and the file exists.
    bool IniFileReady() const;
    // Creates an empty settings file (and its folder) at IniFilePath when there is none, and opens it.
    // Returns whether the file exists afterwards.
    bool CreateIfMissing();

    // Values of absent keys: false, -1, -1.0 and "NULL". Any non-zero integer reads as true.
    bool ReadBool(const QString& section, const QString& key);
    int ReadInteger(const QString& section, const QString& key);
    double ReadFloat(const QString& section, const QString& key);
    QString ReadString(const QString& section, const QString& key);

    // Booleans are written as 1 and 0, floating values in plain decimal notation with ".".
    void WriteBool(const QString& section, const QString& key, bool value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteFloat(const QString& section, const QString& key, double value);
    void WriteString(const QString& section, const QString& key, const QString& value);

  private:
    struct IniFile;
    IniFile& ready();

    QString path_;
    std::unique_ptr<IniFile> file_;
};
