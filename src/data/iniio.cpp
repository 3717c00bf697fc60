/*
 * Implements TIniIo by reading the whole settings file into lines for every read and write,
 * finding a section and key by scanning those lines, and writing the full text back. IniFile holds
 * nothing but the trimmed path: load decodes the GBK bytes and splits them into lines while
 * remembering the line break, and save joins them again and replaces the file through QSaveFile.
 * Every public Read and Write goes through ready(), which throws IniError while the file is absent
 * and points file_ at the currently named path. Read values are parsed by parseInteger or the C
 * locale. Written values are formatted as integers, 1/0 or fixed decimals.
 */
#include "iniio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QStringList>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/text/gbk.h"

namespace {

// The lines of the file as they stand, with the line break the file uses.
struct IniLines {
    QStringList lines;
    QString lineBreak = QStringLiteral("\r\n");
};

// A header is a trimmed line starting with '[', and its name is the trimmed text up to the first
// ']'; "  [ SYS ] ;x" gives "SYS". A line with no ']' is not a header.
std::optional<QString> sectionName(const QString& line) {
    const QString t = line.trimmed();
    if (!t.startsWith(u'[')) return std::nullopt;
    const qsizetype close = t.indexOf(u']');
    if (close < 0) return std::nullopt;
    return t.mid(1, close - 1).trimmed();
}

// Lines starting with ';' are comments. A line whose '=' is missing or comes first (such as "=x")
// is not a key. "EXCELPATH = d:\x" gives the name "EXCELPATH".
std::optional<QString> keyName(const QString& line) {
    const QString t = line.trimmed();
    if (t.startsWith(u';')) return std::nullopt;
    const qsizetype eq = t.indexOf(u'=');
    if (eq <= 0) return std::nullopt;
    return t.left(eq).trimmed();
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Range of the lines of a section: the header line and the index one past its last line.
struct SectionRange {
    qsizetype header = -1;
    qsizetype end = -1;
};

// The first header that matches wins, and the section ends at the next header of any name or at
// the end of the file. With lines "[A]","x=1","[B]", section "a" gives header 0 and end 2. A later
// repeat of the same header is not searched. A missing section keeps header and end at -1.
SectionRange findSection(const QStringList& lines, const QString& section) {
    SectionRange range;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto name = sectionName(lines[i]);
        if (!name) continue;
        if (range.header >= 0) {
            range.end = i;
            return range;
        }
        if (sameName(*name, section)) range.header = i;
    }
    if (range.header >= 0) range.end = lines.size();
    return range;
}

// Only the lines strictly between the header and the end are searched, and the first matching key
// is returned. Callers check that the section exists before calling this.
qsizetype findKey(const QStringList& lines, const SectionRange& range, const QString& key) {
    for (qsizetype i = range.header + 1; i < range.end; ++i) {
        const auto name = keyName(lines[i]);
        if (name && sameName(*name, key)) return i;
    }
    return -1;
}

// A value starting with "$" or "0x" is read as hexadecimal, anything else as a C-locale decimal,
// so "$10", "0x10" and "16" all give 16. "0x" alone falls through to the decimal parse and fails.
// Values outside the int range give nullopt.
std::optional<int> parseInteger(const QString& text) {
    QString t = text.trimmed();
    bool ok = false;
    qlonglong value = 0;
    if (t.startsWith(u'$')) {
        value = t.mid(1).toLongLong(&ok, 16);
    } else if (t.size() > 2 && t[0] == u'0' && (t[1] == u'x' || t[1] == u'X')) {
        value = t.mid(2).toLongLong(&ok, 16);
    } else {
        value = QLocale::c().toLongLong(t, &ok);
    }
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

// Writes the shortest digits that read back to the same double, with no exponent: 1e20 gives
// "100000000000000000000" and 0.1 gives "0.1". Even the longest fixed form of an extreme exponent,
// a few hundred characters, fits in the buffer. Infinities and NaN go through QString::number
// instead.
QString plainDecimal(double value) {
    if (!std::isfinite(value)) return QString::number(value);
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

}  // namespace

// Nothing is cached between calls, so each read sees the file as it is now on disk.
struct TIniIo::IniFile {
    QString path;

    IniLines load() const {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw IniError(QStringLiteral("INI文件读取失败：") + path + QStringLiteral("（") +
                           file.errorString() + QStringLiteral("）"));
        const QString content = gbk::decode(file.readAll());
        IniLines result;
        // The first CRLF found makes the file CRLF; otherwise any LF makes it LF. A file with no
        // break at all, including an empty one, keeps the CRLF default. A file with mixed breaks
        // is written back entirely with CRLF.
        if (content.contains(QLatin1String("\r\n")))
            result.lineBreak = QStringLiteral("\r\n");
        else if (content.contains(u'\n'))
            result.lineBreak = QStringLiteral("\n");
        QString normalised = content;
        normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        // An empty file yields no lines rather than one empty line.
        if (normalised.isEmpty()) return result;
        result.lines = normalised.split(u'\n');
        // Without this, a trailing break would leave an empty last line that save would write back
        // as an extra blank line.
        if (normalised.endsWith(u'\n')) result.lines.removeLast();
        return result;
    }

    void save(const IniLines& content) const {
        QString text;
        // Every line gets a break, including the last one, so the file always ends with a line
        // break.
        for (const QString& line : content.lines) text += line + content.lineBreak;
        QSaveFile file(path);
        // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves
        // the old file in place.
        if (!file.open(QIODevice::WriteOnly) || file.write(gbk::encode(text)) < 0 || !file.commit())
            throw IniError(QStringLiteral("INI文件写入失败：") + path + QStringLiteral("（") +
                           file.errorString() + QStringLiteral("）"));
    }

    std::optional<QString> read(const QString& section, const QString& key) const {
        const IniLines content = load();
        const SectionRange range = findSection(content.lines, section);
        if (range.header < 0) return std::nullopt;
        const qsizetype at = findKey(content.lines, range, key);
        if (at < 0) return std::nullopt;
        const QString& line = content.lines[at];
        // The value is everything after the first '=' on the line, trimmed, so a later '=' stays
        // in the value.
        QString value = line.mid(line.indexOf(u'=') + 1).trimmed();
        // A value enclosed in quotes is read without them.
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return value;
    }

    // The matched line is replaced whole by key=value, using the caller's spelling of the key; the
    // value is written as given.
    void write(const QString& section, const QString& key, const QString& value) const {
        IniLines content = load();
        const QString entry = key + u'=' + value;
        const SectionRange range = findSection(content.lines, section);
        if (range.header < 0) {
            content.lines << (u'[' + section + u']') << entry;
        } else if (const qsizetype at = findKey(content.lines, range, key); at >= 0) {
            content.lines[at] = entry;
        } else {
            // Inserts after the last non-blank line of the section, so blank lines that separate
            // it from the next section stay below the new key. With lines "[A]","x=1","","[B]",
            // the key goes in at index 2, before the blank line.
            qsizetype insertAt = range.header + 1;
            for (qsizetype i = range.header + 1; i < range.end; ++i)
                if (!content.lines[i].trimmed().isEmpty()) insertAt = i + 1;
            content.lines.insert(insertAt, entry);
        }
        save(content);
    }
};

// Defined here, where IniFile is complete, because unique_ptr<IniFile> needs the full type to
// destroy it.
TIniIo::TIniIo() = default;
TIniIo::~TIniIo() = default;

QString TIniIo::notReadyText() {
    return QStringLiteral("INI文件不存在,请先指定要访问的INI文件");
}

// The untrimmed path is stored. If the file does not exist, file_ is left as it was; ready()
// replaces it once the named file exists.
void TIniIo::SetIniFilePath(const QString& path) {
    path_ = path;
    const QString trimmed = path.trimmed();
    if (!trimmed.isEmpty() && QFileInfo(trimmed).isFile()) {
        file_ = std::make_unique<IniFile>();
        file_->path = trimmed;
    }
}

bool TIniIo::IniFileReady() const {
    const QString trimmed = path_.trimmed();
    return !trimmed.isEmpty() && QFileInfo(trimmed).isFile();
}

bool TIniIo::CreateIfMissing() {
    const QString trimmed = path_.trimmed();
    if (trimmed.isEmpty()) return false;
    if (!QFileInfo(trimmed).isFile()) {
        QDir().mkpath(QFileInfo(trimmed).absolutePath());
        QFile file(trimmed);
        // NewOnly fails when the file already exists, so the second isFile check accepts a file
        // that someone else created in the meantime. A failed mkpath shows up here as a failed
        // open.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && !QFileInfo(trimmed).isFile())
            return false;
    }
    SetIniFilePath(path_);
    return IniFileReady();
}

TIniIo::IniFile& TIniIo::ready() {
    if (!IniFileReady()) throw IniError(notReadyText());
    // The file named now is the one used, also when it appeared after the path was set.
    const QString trimmed = path_.trimmed();
    if (!file_ || file_->path != trimmed) {
        file_ = std::make_unique<IniFile>();
        file_->path = trimmed;
    }
    return *file_;
}

// A value that is not an integer, such as "true", reads as false, just like an absent key.
bool TIniIo::ReadBool(const QString& section, const QString& key) {
    const auto value = ready().read(section, key);
    if (!value) return false;
    const auto number = parseInteger(*value);
    return number && *number != 0;
}

int TIniIo::ReadInteger(const QString& section, const QString& key) {
    const auto value = ready().read(section, key);
    if (!value) return -1;
    // An unparseable or out-of-range value also gives -1, so it cannot be told apart from a stored
    // -1.
    return parseInteger(*value).value_or(-1);
}

double TIniIo::ReadFloat(const QString& section, const QString& key) {
    const auto value = ready().read(section, key);
    if (!value || value->isEmpty()) return -1.0;
    bool ok = false;
    // Uses the C locale, so "1.5" parses but "1,5" fails and gives -1.0.
    const double number = QLocale::c().toDouble(*value, &ok);
    return ok ? number : -1.0;
}

QString TIniIo::ReadString(const QString& section, const QString& key) {
    // An absent key gives the literal text "NULL", while a key with an empty value gives an empty
    // string.
    return ready().read(section, key).value_or(QStringLiteral("NULL"));
}

void TIniIo::WriteBool(const QString& section, const QString& key, bool value) {
    ready().write(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniIo::WriteInteger(const QString& section, const QString& key, int value) {
    ready().write(section, key, QString::number(value));
}

void TIniIo::WriteFloat(const QString& section, const QString& key, double value) {
    ready().write(section, key, plainDecimal(value));
}

void TIniIo::WriteString(const QString& section, const QString& key, const QString& value) {
    ready().write(section, key, value);
}
