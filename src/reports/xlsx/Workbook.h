#pragma once

#include <memory>
#include <string_view>

#include <QString>
#include <QStringList>

// Our own workbook layer over libzip and pugixml: load an XLSX package (a template under any
// extension), start an output that shares the template's style table, append copies of template
// sheets, write cells, save atomically.
//
// Addressing: columns are counted from 0 (A is 0), rows from 1 (as in A1 notation).
// Every failure throws AppError (from AppError.h) whose text names the file and the reason.
namespace xlsx {

// The most rows a sheet of a loaded workbook may hold; a book template has a few hundred.
inline constexpr int kMaxTemplateRows = 100000;
// What any part of a loaded workbook may hold, counted on its text before it is parsed: a parsed
// element costs hundreds of bytes, so a few kilobytes packed can unpack into gigabytes of tree. A
// book template's largest part has a few thousand elements, nested less than ten deep, and a few
// hundred shared strings.
inline constexpr int kMaxTemplateElements = 500000;
inline constexpr int kMaxTemplateDepth = 64;
inline constexpr int kMaxTemplateSharedStrings = 100000;

// "A" -> 0, "AF" -> 31; -1 for a text that is not column letters.
int columnIndex(const QString& letters);
QString columnLetters(int index);
// "B12" -> column 1, row 12; false when the text is not an A1 reference.
bool parseRef(const QString& ref, int* col, int* row);

enum class HAlign { General, Left, Center, Right };
enum class VAlign { Bottom, Top, Center };

// How a number is shown: as typed, or as money with thousands grouped and two decimals.
enum class NumFormat { General, Money };

// A style defined by the program (the register printout): font size 0 keeps the default size, an
// empty face the default face.
struct StyleDef {
    double fontSize = 0;
    bool bold = false;
    HAlign hAlign = HAlign::General;
    VAlign vAlign = VAlign::Bottom;
    bool wrap = false;
    bool thinBorders = false;
    QString fontName;
    NumFormat numFormat = NumFormat::General;
};

// The font a cell's style names.
struct FontInfo {
    QString name;
    double size = 11;
    bool bold = false;
};

class Workbook;

class Sheet {
public:
    QString title() const;
    // Sets the title through the correcting step (trim, 31 characters, forbidden characters,
    // "Лист1", the " (2)" suffix against the other sheets of the workbook).
    void setTitle(const QString& title);

    int rowCount() const;
    void setRowCount(int rows);
    // The rows above `row` are final: they are written out to a temporary file, so that a sheet of
    // a million rows does not keep all its cells in memory. Such rows read as empty afterwards and
    // any change to them fails; merges and column settings are not affected.
    void streamRowsBefore(int row);
    int colCount() const;
    void setColCount(int cols);

    void setText(int col, int row, const QString& text);
    // The same for a text in UTF-8 (a text that is not valid UTF-8 goes in as QString::fromUtf8 reads it).
    void setTextUtf8(int col, int row, std::string_view utf8);
    void setInteger(int col, int row, qint64 value);
    void setNumber(int col, int row, double value);
    void setText(const QString& ref, const QString& text);
    void setInteger(const QString& ref, qint64 value);
    void setNumber(const QString& ref, double value);

    // The cell's text (a number in its shortest form); empty for an empty cell.
    QString text(int col, int row) const;
    QString text(const QString& ref) const;
    // The cell's value as a number; 0 for text that is not a number or an empty cell.
    double number(int col, int row) const;

    // Style index into the workbook's cell formats.
    int style(int col, int row) const;
    FontInfo font(int col, int row) const;
    void setStyle(int col, int row, int xf);
    // The target takes the source's formatting (both cells of this sheet).
    void copyCellStyle(int srcCol, int srcRow, int dstCol, int dstRow);

    void merge(int leftCol, int topRow, int rightCol, int bottomRow);
    // Merged ranges as "A1:C1" texts, for tests.
    QStringList mergedRanges() const;

    void setRowHeightPx(int row, double px);
    void setRowHeightMm(int row, double mm);
    void setColWidthMm(int col, double mm);
    double colWidthMm(int col) const;
    void setColAutoFit(int col, bool on);

    // Stores a text of digits and a decimal point as a numeric cell.
    void markAsNumber(int col, int row);

    // Page set-up for a sheet made from nothing: A4 in the given orientation, one page wide,
    // as many pages high as it takes, page numbers in the footer.
    void setPageSetup(bool landscape, const QString& footer = QString());
    // Rows repeated at the top of every printed page (the print titles).
    void setPrintTitleRows(int firstRow, int lastRow);

    // Changes one property of a cell's formatting, reusing or adding a style.
    void setCellHAlign(int col, int row, HAlign a);
    void setCellBold(int col, int row, bool bold);

private:
    friend class Workbook;
    struct Impl;
    explicit Sheet(Impl* impl) : d(impl) {}
    Impl* d;
};

class Workbook {
public:
    // An empty workbook with a minimal style table and no sheets.
    Workbook();
    ~Workbook();
    Workbook(Workbook&&) noexcept;
    Workbook& operator=(Workbook&&) noexcept;

    // Reads an XLSX package whatever its extension, read-only.
    static Workbook load(const QString& path);
    static Workbook fromBytes(const QByteArray& bytes, const QString& nameForErrors);
    // The same, but a file read before is not read and parsed again while its size and times stay
    // as they were: books load their template on every run. The workbook is shared between the
    // callers and must not be changed.
    static std::shared_ptr<Workbook> loadShared(const QString& path);

    // Replaces this workbook's style table (with its theme and shared strings) by the other's.
    void copyStylesFrom(const Workbook& other);

    int sheetCount() const;
    Sheet sheet(int index);
    Sheet appendSheet(const QString& title);
    // Appends a copy of the other workbook's sheet at `index` with everything it carries. The
    // copy's style indexes stay those of `src`, so this workbook's style table must have been
    // taken from `src` by copyStylesFrom first (AppError otherwise).
    Sheet appendSheetCopy(const Workbook& src, int index, const QString& title);

    // Adds (or finds) a cell format built from the definition; returns its index.
    int addStyle(const StyleDef& def);

    // Writes a temporary file beside `path` and renames it over it.
    void save(const QString& path) const;
    QByteArray toBytes() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    friend class Sheet;
};

// The sheet-title correcting step on its own: `taken` are the titles already in the workbook.
QString correctSheetTitle(const QString& wanted, const QStringList& taken);

} // namespace xlsx
