/*
 * Writes UTF-8 cell text into XML and reads its escapes back, and converts numbers to and from
 * text without regard to locale. Characters that XML cannot carry unchanged travel as "_xHHHH_",
 * which decodeCellText turns back into one UTF-16 unit. The entities for &, < and > are not undone
 * here.
 */
#include "CellText.h"

#include <charconv>
#include <cmath>

namespace xlsx::detail {

namespace {

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// "_xHHHH_" at position i of s.
bool escapeAt(std::string_view s, size_t i) {
    if (i + 7 > s.size() || s[i] != '_' || s[i + 1] != 'x' || s[i + 6] != '_') return false;
    return isHex(s[i + 2]) && isHex(s[i + 3]) && isHex(s[i + 4]) && isHex(s[i + 5]);
}

void appendEscape(std::string& out, unsigned code) {
    static const char digits[] = "0123456789ABCDEF";
    out += "_x";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += digits[(code >> shift) & 0xF];
    out += '_';
}

} // namespace

void appendCellText(std::string& out, std::string_view s) {
    const size_t n = s.size();
    size_t plain = 0; // start of the run not yet copied
    auto flush = [&](size_t i) {
        out.append(s.data() + plain, i - plain);
        // Steps over the byte at i too, because the caller writes its replacement.
        plain = i + 1;
    };
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '&' && c != '<' && c != '>' && c != '_' && c != 0xEF) continue;
        switch (c) {
        case '&':
            flush(i), out += "&amp;";
            break;
        case '<':
            flush(i), out += "&lt;";
            break;
        case '>':
            flush(i), out += "&gt;";
            break;
        case '\t':
        case '\n':
            break;
        case '_':
            // Text that already looks like an escape must survive decoding: "_x0041_" is written
            // "_x005F_x0041_" and reads back as "_x0041_". Other underscores stay as they are.
            if (escapeAt(s, i)) flush(i), out += "_x005F_";
            break;
        case 0xEF:
            // U+FFFE and U+FFFF are not XML characters.
            if (i + 2 < n && static_cast<unsigned char>(s[i + 1]) == 0xBF &&
                (static_cast<unsigned char>(s[i + 2]) & 0xFE) == 0xBE) {
                flush(i);
                // The last UTF-8 byte, 0xBE or 0xBF, with bit 0x40 set gives the low byte of the
                // code: 0xBE becomes 0xFE, hence FFFE.
                appendEscape(out, 0xFF00u | static_cast<unsigned char>(s[i + 2]) | 0x40u);
                plain = i + 3;
                i += 2;
            }
            break;
        default:
            // A raw CR would be turned into a line feed by an XML parser, so it goes out as
            // "_x000D_".
            flush(i), appendEscape(out, c); // CR and the other control characters
        }
    }
    out.append(s.data() + plain, n - plain);
}

// True for whitespace at either end, or a tab or line break anywhere; plain spaces between words
// do not count.
bool needsPreserve(std::string_view s) {
    if (s.empty()) return false;
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    if (space(s.front()) || space(s.back())) return true;
    return s.find_first_of("\t\n\r") != std::string_view::npos;
}

QString decodeCellText(const QString& text) {
    if (!text.contains(u"_x")) return text;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] == u'_' && i + 7 <= n && text[i + 1] == u'x' && text[i + 6] == u'_') {
            uint code = 0;
            bool ok = true;
            for (qsizetype k = i + 2; k < i + 6 && ok; ++k) {
                const char16_t c = text[k].unicode();
                ok = c < 0x80 && isHex(char(c));
                if (ok)
                    code = code * 16 +
                           uint(QChar(c).digitValue() >= 0 ? QChar(c).digitValue() : (c | 0x20) - 'a' + 10);
            }
            if (ok) {
                out += QChar(char16_t(code));
                // With the loop's own step this passes all seven characters, so the closing
                // underscore cannot open another escape.
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

QByteArray formatNumber(double value) {
    char buf[40];
    // Without a precision, to_chars gives the shortest text that reads back as the same double.
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return QByteArray(buf, r.ptr - buf);
}

void appendInt(std::string& out, long long value) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, size_t(r.ptr - buf));
}

bool parseNumber(std::string_view text, double* value) {
    if (text.empty()) return false;
    const char* b = text.data();
    const char* e = b + text.size();
    // from_chars does not accept a leading plus sign.
    if (*b == '+') ++b;
    double v = 0;
    const auto r = std::from_chars(b, e, v);
    // Trailing characters, infinities and NaN are refused as well, and value is then left
    // unchanged.
    if (r.ec != std::errc() || r.ptr != e || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

} // namespace xlsx::detail
