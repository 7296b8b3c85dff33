#pragma once

#include <string_view>
#include <vector>

#include <QString>
#include <QStringView>

#include "xlsx/Workbook.h"

// Neither Excel nor LibreOffice grows a row to its wrapped text when it opens a file, so the
// program gives every row whose text wraps the height of its lines. Texts are measured with the
// advance widths of the books' serif type (FontWidths.h), so a line count here is the count on
// paper, not an estimate from an average character.
namespace reports {

struct TextFont {
    double pt = 10;
    bool bold = false;
};

// The size and weight of the font a cell's style names.
TextFont cellFont(const xlsx::Sheet& sheet, int col, int row);

// Width of a one-line text in pixels at 96 dpi.
double textWidthPx(QStringView text, TextFont font);

// Lines that `text` takes in a cell `cellWidthMm` wide (all columns of a merged range together):
// broken at spaces, a word wider than the cell broken between characters, "\n" (or "\r\n")
// starting a new line.
int wrappedLines(QStringView text, double cellWidthMm, TextFont font);

// Height in points that `lines` lines of the font need, the cell's margins included.
double linesHeightPt(int lines, TextFont font);

// UTF-8 text as UTF-16, decoded as QString::fromUtf8 does, into `buffer` (reused from call to call).
QStringView utf16(std::string_view utf8, QString& buffer);

// A text written into a cell (or a merged range) of the row.
struct RowText {
    QStringView text;
    double widthMm;
    TextFont font;
};

// Gives the row the height its tallest text needs, and at least `minPt`. A row whose texts all
// take one line and that asks for no minimum keeps the sheet's default height.
void fitRowHeight(xlsx::Sheet& sheet, int row, const std::vector<RowText>& texts, double minPt = 0);

} // namespace reports
