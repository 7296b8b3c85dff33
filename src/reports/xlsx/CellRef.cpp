/*
 * Converts between column letters, cell references and zero-based column indexes, and makes a
 * wanted sheet title acceptable and unique. parseRef leaves its letters to columnIndex and reads
 * the row digits itself; columnLetters goes the opposite way. Bad input is answered by -1, an
 * empty string or false.
 */
#include "Workbook.h"

#include "SheetData.h"

namespace xlsx {

namespace {

using detail::kMaxCols;
using detail::kMaxRows;
constexpr int kMaxTitle = 31;

bool isAsciiLetter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Cuts to n UTF-16 units without leaving half of a surrogate pair.
QString cut(const QString& s, qsizetype n) {
    if (s.size() <= n) return s;
    QString r = s.left(n);
    if (!r.isEmpty() && r.back().isHighSurrogate()) r.chop(1);
    return r;
}

} // namespace

int columnIndex(const QString& letters) {
    if (letters.isEmpty() || letters.size() > 3) return -1;
    int col = 0;
    for (QChar c : letters) {
        if (!isAsciiLetter(c)) return -1;
        // Letters count from 1, there being no zero digit: "AB" is 1 * 26 + 2 = 28, returned as
        // index 27.
        col = col * 26 + (c.toUpper().unicode() - u'A' + 1);
    }
    return col <= kMaxCols ? col - 1 : -1;
}

QString columnLetters(int index) {
    if (index < 0) return {};
    QString out;
    // The n - 1 makes up for the missing zero digit: index 27 starts as n = 28, gives B, then n =
    // 1 gives A.
    for (int n = index + 1; n > 0; n = (n - 1) / 26)
        out.prepend(QChar(u'A' + (n - 1) % 26));
    return out;
}

bool parseRef(const QString& ref, int* col, int* row) {
    qsizetype i = 0;
    const qsizetype n = ref.size();
    if (i < n && ref[i] == u'$') ++i;
    const qsizetype lettersStart = i;
    while (i < n && isAsciiLetter(ref[i]))
        ++i;
    const int c = columnIndex(ref.mid(lettersStart, i - lettersStart));
    if (c < 0) return false;
    if (i < n && ref[i] == u'$') ++i;
    if (i == n || ref[i] == u'0') return false;
    qint64 r = 0;
    for (; i < n; ++i) {
        if (ref[i] < u'0' || ref[i] > u'9') return false;
        r = r * 10 + (ref[i].unicode() - u'0');
        // Tested after each digit, so a long run of digits stops here before r can overflow; col
        // and row stay untouched on failure.
        if (r > kMaxRows) return false;
    }
    *col = c;
    *row = int(r);
    return true;
}

QString correctSheetTitle(const QString& wanted, const QStringList& taken) {
    QString title = cut(wanted.trimmed(), kMaxTitle);
    for (QChar& c : title)
        if (QStringView(u"\\/*[]?:").contains(c)) c = u' ';
    // Excel cannot keep a title that starts or ends with an apostrophe (its quoting character).
    while (title.startsWith(u'\''))
        title.remove(0, 1);
    while (title.endsWith(u'\''))
        title.chop(1);
    if (title.isEmpty()) title = QStringLiteral("Лист1");

    auto isTaken = [&taken](const QString& t) {
        for (const QString& other : taken)
            if (other.compare(t, Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    if (!isTaken(title)) return title;
    for (int n = 2;; ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        // The title is cut again to make room for the suffix: with " (2)" at most 27 units of it
        // remain.
        const QString candidate = cut(title, kMaxTitle - suffix.size()) + suffix;
        if (!isTaken(candidate)) return candidate;
    }
}

} // namespace xlsx
