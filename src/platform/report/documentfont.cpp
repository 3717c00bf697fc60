// The font of the printed documents.
//
// A PDF reader takes the characters of a text from the font's own map from glyphs back to code points, and
// Qt's PDF writer builds that map by asking, for each glyph, for the lowest code point the font draws with
// it. CJK fonts draw many ideographs with the same glyph as a radical that has a lower code point (车 U+8F66
// and ⻫ U+2EEB, 金 U+91D1 and ⾦ U+2FA6), so a PDF printed in such a font reads back as radicals. The
// documents therefore use a copy of the system's CJK font, taken from its tables, whose character map no
// longer holds those look-alikes; the copy carries a name of its own so that it never stands in for the
// desktop's font. The copy also leaves out the glyph substitutions (GSUB): they put glyphs into the text
// that no character maps to (a digit after a Latin letter is drawn with a variant that reads back as
// nothing), while every glyph a document needs is one a character maps to. Latin letters and digits come
// from the same font, so that a line mixing Chinese and Latin text is drawn in one font (the print preview
// draws text set in several fonts at the wrong size and height).

#include <QFontDatabase>
#include <QRawFont>
#include <QStringList>
#include <algorithm>
#include <map>
#include <vector>

#include "report.h"

namespace report {

namespace {

const QString kSourceFamily = QStringLiteral("Noto Sans CJK SC");
const QString kFamily = QStringLiteral("Kartovia Document Sans");

quint16 u16(const QByteArray& data, qsizetype at) {
    if (at < 0 || at + 2 > data.size()) return 0;
    const auto* p = reinterpret_cast<const uchar*>(data.constData() + at);
    return static_cast<quint16>((p[0] << 8) | p[1]);
}

quint32 u32(const QByteArray& data, qsizetype at) {
    return (quint32(u16(data, at)) << 16) | u16(data, at + 2);
}

void put16(QByteArray& out, quint32 v) {
    out.append(char((v >> 8) & 0xFF));
    out.append(char(v & 0xFF));
}

void put32(QByteArray& out, quint32 v) {
    put16(out, v >> 16);
    put16(out, v & 0xFFFF);
}

void set32(QByteArray& out, qsizetype at, quint32 v) {
    out[at] = char((v >> 24) & 0xFF);
    out[at + 1] = char((v >> 16) & 0xFF);
    out[at + 2] = char((v >> 8) & 0xFF);
    out[at + 3] = char(v & 0xFF);
}

quint32 checksum(const QByteArray& data) {
    quint32 sum = 0;
    for (qsizetype i = 0; i < data.size(); i += 4) {
        quint32 word = 0;
        for (int b = 0; b < 4; ++b)
            word = (word << 8) | (i + b < data.size() ? static_cast<uchar>(data[i + b]) : 0u);
        sum += word;
    }
    return sum;
}

// Code point to glyph, from the best Unicode subtable of a cmap table (format 12, else format 4).
std::map<char32_t, quint32> readCmap(const QByteArray& cmap) {
    std::map<char32_t, quint32> map;
    qsizetype format12 = -1, format4 = -1;
    const int count = u16(cmap, 2);
    for (int i = 0; i < count; ++i) {
        const qsizetype record = 4 + 8 * i;
        const quint16 platform = u16(cmap, record);
        const quint16 encoding = u16(cmap, record + 2);
        const qsizetype offset = u32(cmap, record + 4);
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        if (!unicode) continue;
        const quint16 format = u16(cmap, offset);
        if (format == 12 && format12 < 0) format12 = offset;
        if (format == 4 && format4 < 0) format4 = offset;
    }
    if (format12 >= 0) {
        const quint32 groups = u32(cmap, format12 + 12);
        for (quint32 g = 0; g < groups; ++g) {
            const qsizetype at = format12 + 16 + 12 * qsizetype(g);
            const quint32 start = u32(cmap, at), end = u32(cmap, at + 4), glyph = u32(cmap, at + 8);
            if (end < start || end > 0x10FFFF) continue;
            for (quint32 c = start; c <= end; ++c) map[char32_t(c)] = glyph + (c - start);
        }
        return map;
    }
    if (format4 >= 0) {
        const int segments = u16(cmap, format4 + 6) / 2;
        const qsizetype ends = format4 + 14;
        const qsizetype starts = ends + 2 * segments + 2;
        const qsizetype deltas = starts + 2 * segments;
        const qsizetype ranges = deltas + 2 * segments;
        for (int s = 0; s < segments; ++s) {
            const quint32 start = u16(cmap, starts + 2 * s), end = u16(cmap, ends + 2 * s);
            const quint16 delta = u16(cmap, deltas + 2 * s);
            const quint16 range = u16(cmap, ranges + 2 * s);
            for (quint32 c = start; c <= end && c != 0xFFFF; ++c) {
                quint32 glyph = 0;
                if (range == 0) {
                    glyph = (c + delta) & 0xFFFF;
                } else {
                    glyph = u16(cmap, ranges + 2 * s + range + 2 * (c - start));
                    if (glyph != 0) glyph = (glyph + delta) & 0xFFFF;
                }
                if (glyph != 0) map[char32_t(c)] = glyph;
            }
        }
    }
    return map;
}

// Which of the code points that share a glyph a printed text most likely holds: basic Latin first, then
// the unified ideographs, then the punctuation and full-width forms of Chinese text, then anything else.
int rank(char32_t c) {
    if (c >= 0x20 && c <= 0x7E) return 0;
    if (c >= 0x4E00 && c <= 0x9FFF) return 1;
    if ((c >= 0xA0 && c <= 0xFF) || (c >= 0x2000 && c <= 0x206F) || (c >= 0x3000 && c <= 0x303F) ||
        (c >= 0xFF00 && c <= 0xFFEF))
        return 2;
    return 3;
}

// Leaves out, for every glyph, the code points below the one a text most likely holds, so that the lowest
// code point left for the glyph is that one.
std::map<char32_t, quint32> withoutLookAlikes(const std::map<char32_t, quint32>& map) {
    std::map<quint32, char32_t> preferred;
    for (const auto& [c, glyph] : map) {
        auto it = preferred.find(glyph);
        if (it == preferred.end() || rank(c) < rank(it->second)) preferred[glyph] = c;
    }
    std::map<char32_t, quint32> kept;
    for (const auto& [c, glyph] : map)
        if (c >= preferred[glyph]) kept.emplace(c, glyph);
    return kept;
}

// A cmap table with one format 12 subtable, for Unicode (0, 4) and Windows full Unicode (3, 10).
QByteArray writeCmap(const std::map<char32_t, quint32>& map) {
    struct Group {
        quint32 start, end, glyph;
    };
    std::vector<Group> groups;
    for (const auto& [c, glyph] : map) {
        if (!groups.empty() && groups.back().end + 1 == c &&
            groups.back().glyph + (groups.back().end - groups.back().start) + 1 == glyph) {
            groups.back().end = c;
        } else {
            groups.push_back({quint32(c), quint32(c), glyph});
        }
    }
    QByteArray out;
    put16(out, 0);  // version
    put16(out, 2);  // subtables
    const quint32 subtable = 4 + 2 * 8;
    put16(out, 0);
    put16(out, 4);
    put32(out, subtable);
    put16(out, 3);
    put16(out, 10);
    put32(out, subtable);
    put16(out, 12);
    put16(out, 0);
    put32(out, 16 + 12 * quint32(groups.size()));
    put32(out, 0);  // language
    put32(out, quint32(groups.size()));
    for (const Group& g : groups) {
        put32(out, g.start);
        put32(out, g.end);
        put32(out, g.glyph);
    }
    return out;
}

// A name table naming the font family and style.
QByteArray writeName(const QString& family, const QString& style) {
    const QString postscript = QString(family + QLatin1Char('-') + style).remove(QLatin1Char(' '));
    const std::vector<std::pair<int, QString>> names = {
        {1, family}, {2, style}, {3, postscript}, {4, family + QLatin1Char(' ') + style}, {6, postscript}};
    QByteArray strings;
    QByteArray out;
    put16(out, 0);
    put16(out, quint32(names.size()));
    put16(out, quint32(6 + 12 * names.size()));
    for (const auto& [id, text] : names) {
        QByteArray utf16;
        for (const QChar c : text) put16(utf16, c.unicode());
        put16(out, 3);       // Windows
        put16(out, 1);       // Unicode BMP
        put16(out, 0x0409);  // English (United States)
        put16(out, quint32(id));
        put16(out, quint32(utf16.size()));
        put16(out, quint32(strings.size()));
        strings += utf16;
    }
    return out + strings;
}

// An OpenType file from its tables (tag to data).
QByteArray writeFont(const std::map<QByteArray, QByteArray>& tables) {
    const bool cff = tables.count("CFF ") || tables.count("CFF2");
    const quint32 count = quint32(tables.size());
    quint32 power = 1, exponent = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++exponent;
    }
    QByteArray out;
    put32(out, cff ? 0x4F54544F : 0x00010000);  // "OTTO" or TrueType outlines
    put16(out, count);
    put16(out, power * 16);
    put16(out, exponent);
    put16(out, count * 16 - power * 16);
    quint32 offset = 12 + 16 * count;
    qsizetype headAt = -1;
    for (const auto& [tag, data] : tables) {  // std::map keeps the tags sorted, as the directory wants
        out += tag;
        put32(out, checksum(data));
        put32(out, offset);
        put32(out, quint32(data.size()));
        offset += (quint32(data.size()) + 3) & ~3u;
    }
    for (const auto& [tag, data] : tables) {
        if (tag == "head") headAt = out.size();
        out += data;
        while (out.size() % 4) out.append('\0');
    }
    if (headAt >= 0) set32(out, headAt + 8, 0xB1B0AFBA - checksum(out));
    return out;
}

// Registers the copy of the source face of that weight; false when the face is not on the system.
bool addCopy(bool bold) {
    QFont source(kSourceFamily);
    source.setBold(bold);
    const QRawFont raw = QRawFont::fromFont(source);
    if (!raw.isValid() || raw.familyName() != kSourceFamily) return false;
    std::map<QByteArray, QByteArray> tables;
    static const char* const kept[] = {"BASE", "CFF ", "CFF2", "GDEF", "GPOS", "OS/2", "VORG",
                                       "cvt ", "fpgm", "gasp", "glyf", "head", "hhea", "hmtx",
                                       "kern", "loca", "maxp", "post", "prep", "vhea", "vmtx"};
    for (const char* tag : kept) {
        const QByteArray data = raw.fontTable(tag);
        if (!data.isEmpty()) tables[QByteArray(tag)] = data;
    }
    const std::map<char32_t, quint32> map = readCmap(raw.fontTable("cmap"));
    if (map.empty() || !tables.count("head") || !tables.count("maxp")) return false;
    tables["cmap"] = writeCmap(withoutLookAlikes(map));
    tables["name"] = writeName(kFamily, bold ? QStringLiteral("Bold") : QStringLiteral("Regular"));
    QByteArray& head = tables["head"];
    if (head.size() >= 12) set32(head, 8, 0);  // checkSumAdjustment, recomputed for the whole file
    const int id = QFontDatabase::addApplicationFontFromData(writeFont(tables));
    return id >= 0 && QFontDatabase::applicationFontFamilies(id).contains(kFamily);
}

}  // namespace

QString fontFamily() {
    static const QString family = [] {
        if (addCopy(false)) {
            addCopy(true);
            return kFamily;
        }
        if (QFontDatabase::families().contains(kSourceFamily)) return kSourceFamily;
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return family;
}

QFont documentFont(double pointSize, bool bold) {
    QFont font;
    font.setFamilies({fontFamily()});
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

}  // namespace report
