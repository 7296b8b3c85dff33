#include "RowFit.h"

#include <algorithm>

#include <QStringDecoder>

#include "FontWidths.h"

namespace reports {

namespace {

using fontwidths::Advance;

// The cell's text area is narrower than its column: Excel and LibreOffice keep 2 to 3 px free on
// each side, and the grid line takes one more.
constexpr double kCellPaddingPx = 7;

// A character missing from the table is taken as wide as the widest one: a line too many costs a
// little paper, a line too few cuts the text.
unsigned short widestAdvance(bool bold) {
    unsigned short w = 0;
    for (int i = 0; i < fontwidths::kAdvanceCount; ++i)
        w = std::max(w, bold ? fontwidths::kAdvances[i].bold : fontwidths::kAdvances[i].regular);
    return w;
}

int searchedAdvance(char16_t c, bool bold) {
    static const unsigned short widest[2] = {widestAdvance(false), widestAdvance(true)};
    const Advance* begin = fontwidths::kAdvances;
    const Advance* end = begin + fontwidths::kAdvanceCount;
    if (c == u'\t') c = u' ';
    const Advance* it =
        std::lower_bound(begin, end, c, [](const Advance& a, char16_t v) { return a.ch < v; });
    if (it == end || it->ch != c) return widest[bold];
    return bold ? it->bold : it->regular;
}

// Latin and Cyrillic, nearly every character of a book, looked up directly: the widths of a year's
// texts are measured character by character.
constexpr char16_t kDirect = 0x500;
struct DirectAdvances {
    unsigned short w[2][kDirect];
    DirectAdvances() {
        for (int b = 0; b < 2; ++b)
            for (char16_t c = 0; c < kDirect; ++c)
                w[b][c] = static_cast<unsigned short>(searchedAdvance(c, b != 0));
    }
};

int advanceUnits(QChar ch, bool bold) {
    static const DirectAdvances direct;
    const char16_t c = ch.unicode();
    return c < kDirect ? direct.w[bold][c] : searchedAdvance(c, bold);
}

double pxPerUnit(TextFont font) {
    return font.pt * 96.0 / 72.0 / fontwidths::kUnitsPerEm;
}

// Lines of one paragraph (no line breaks inside).
int paragraphLines(QStringView text, double widthPx, TextFont font) {
    const double scale = pxPerUnit(font);
    const double space = advanceUnits(u' ', font.bold) * scale;
    int lines = 1;
    double line = 0; // width of the current line; 0 while it is empty
    bool empty = true;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] == u' ') {
            ++i;
            continue;
        }
        qsizetype j = i;
        double word = 0;
        while (j < text.size() && text[j] != u' ')
            word += advanceUnits(text[j++], font.bold) * scale;
        if (!empty && line + space + word <= widthPx) {
            line += space + word;
        } else {
            if (!empty) ++lines;
            if (word <= widthPx) {
                line = word;
            } else {
                // Wider than the cell: broken between characters.
                line = 0;
                for (qsizetype k = i; k < j; ++k) {
                    const double w = advanceUnits(text[k], font.bold) * scale;
                    if (line > 0 && line + w > widthPx) {
                        ++lines;
                        line = 0;
                    }
                    line += w;
                }
            }
            empty = false;
        }
        i = j;
    }
    return lines;
}

} // namespace

TextFont cellFont(const xlsx::Sheet& sheet, int col, int row) {
    const xlsx::FontInfo f = sheet.font(col, row);
    return {f.size, f.bold};
}

double textWidthPx(QStringView text, TextFont font) {
    double units = 0;
    for (const QChar ch : text)
        units += advanceUnits(ch, font.bold);
    return units * pxPerUnit(font);
}

int wrappedLines(QStringView text, double cellWidthMm, TextFont font) {
    const double widthPx = std::max(1.0, cellWidthMm / 25.4 * 96 - kCellPaddingPx);
    int lines = 0;
    qsizetype start = 0;
    while (true) {
        const qsizetype nl = text.indexOf(u'\n', start);
        QStringView para = text.mid(start, nl < 0 ? text.size() - start : nl - start);
        if (para.endsWith(u'\r')) para.chop(1);
        lines += paragraphLines(para, widthPx, font);
        if (nl < 0) break;
        start = nl + 1;
    }
    return lines;
}

QStringView utf16(std::string_view utf8, QString& buffer) {
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QByteArrayView bytes(utf8.data(), qsizetype(utf8.size()));
    buffer.resize(decoder.requiredSpace(bytes.size()));
    const QChar* end = decoder.appendToBuffer(buffer.data(), bytes);
    return QStringView(buffer.constData(), end - buffer.constData());
}

double linesHeightPt(int lines, TextFont font) {
    // 12.75 pt a line of 10-point type, the height Excel gives such a row, and 2 pt of margin.
    return std::max(1, lines) * font.pt * 1.275 + 2;
}

void fitRowHeight(xlsx::Sheet& sheet, int row, const std::vector<RowText>& texts, double minPt) {
    bool wraps = false;
    double pt = minPt;
    for (const RowText& t : texts) {
        const int lines = wrappedLines(t.text, t.widthMm, t.font);
        wraps = wraps || lines > 1;
        pt = std::max(pt, linesHeightPt(lines, t.font));
    }
    if (wraps || minPt > 0) sheet.setRowHeightMm(row, pt * 25.4 / 72);
}

} // namespace reports
