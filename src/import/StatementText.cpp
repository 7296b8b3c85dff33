#include "StatementText.h"

#include <QStringConverter>
#include <QStringDecoder>
#include <QStringEncoder>

#include "DbError.h"

namespace {

QStringDecoder codePage(const char* name) {
    QStringDecoder decoder(name);
    if (!decoder.isValid())
        throw AppError(QStringLiteral("Кодировка %1 не поддерживается этой сборкой программы.")
                           .arg(QLatin1String(name)));
    return decoder;
}

QByteArray encoded(const char* codePageName, const QString& text) {
    QStringEncoder encoder(codePageName);
    return encoder.isValid() ? QByteArray(encoder(text)) : QByteArray();
}

// The code page a 1C file names in its "Кодировка=" line, when that line is itself written in an
// 8-bit code page (a key written in UTF-8 says nothing about the bytes: banks leave "Windows" in
// their UTF-8 exports). Null when the file names none.
const char* namedCodePage(const QByteArray& bytes) {
    const QString key = QStringLiteral("Кодировка=");
    for (const char* keyCodePage : {"windows-1251", "IBM866"}) {
        const QByteArray k = encoded(keyCodePage, key);
        if (k.isEmpty()) continue;
        for (qsizetype at = bytes.indexOf(k); at >= 0; at = bytes.indexOf(k, at + 1)) {
            // A key starts a line, blanks aside.
            qsizetype before = at;
            while (before > 0 && (bytes.at(before - 1) == ' ' || bytes.at(before - 1) == '\t'))
                --before;
            if (before > 0 && bytes.at(before - 1) != '\n' && bytes.at(before - 1) != '\r') continue;
            qsizetype end = at + k.size();
            while (end < bytes.size() && bytes.at(end) != '\n' && bytes.at(end) != '\r')
                ++end;
            const QByteArray value = bytes.mid(at + k.size(), end - at - k.size()).trimmed().toLower();
            if (value == "dos") return "IBM866";
            if (value == "windows") return "windows-1251";
            return keyCodePage;
        }
    }
    return nullptr;
}

// Counts well-formed UTF-8 sequences of two to four bytes and bytes that start no well-formed
// sequence; `firstBad` receives the offset of the first such byte.
void scanUtf8(const QByteArray& bytes, qsizetype* valid, qsizetype* invalid, qsizetype* firstBad) {
    *valid = *invalid = 0;
    *firstBad = -1;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = b[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len = 0;
        unsigned char lo = 0x80, hi = 0xBF; // the range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        }
        bool ok = len > 0 && i + len <= n && b[i + 1] >= lo && b[i + 1] <= hi;
        for (int k = 2; ok && k < len; ++k)
            ok = b[i + k] >= 0x80 && b[i + k] <= 0xBF;
        if (ok) {
            ++*valid;
            i += len;
        } else {
            if (*firstBad < 0) *firstBad = i;
            ++*invalid;
            ++i;
        }
    }
}

} // namespace

QString decodeStatementText(const QByteArray& bytes, qsizetype* damagedAt) {
    if (damagedAt) *damagedAt = -1;
    if (const auto bom = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*bom);
        return decoder(bytes);
    }
    qsizetype valid = 0, invalid = 0, firstBad = -1;
    scanUtf8(bytes, &valid, &invalid, &firstBad);
    if (invalid == 0) return QString::fromUtf8(bytes);
    if (const char* named = namedCodePage(bytes)) {
        QStringDecoder decoder = codePage(named);
        return decoder(bytes);
    }
    // Text in an 8-bit code page hardly ever forms a UTF-8 sequence; a file where nearly all of them
    // are well formed is UTF-8 damaged in a few places (a stray byte, a cut inside a letter).
    constexpr qsizetype kValidPerDamaged = 10;
    if (valid >= kValidPerDamaged * invalid) {
        if (damagedAt) *damagedAt = QString::fromUtf8(bytes.first(firstBad)).size();
        return QString::fromUtf8(bytes);
    }
    QStringDecoder cp1251 = codePage("windows-1251");
    return cp1251(bytes);
}

int lineNumberAt(QStringView text, qsizetype index) {
    int line = 1;
    for (qsizetype i = 0; i < index && i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\n'))
            ++line;
        else if (text.at(i) == QLatin1Char('\r') &&
                 (i + 1 >= text.size() || text.at(i + 1) != QLatin1Char('\n')))
            ++line;
    }
    return line;
}

QList<QStringView> statementLines(QStringView text, int* firstLineNo) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && text.at(begin).isSpace())
        ++begin;
    while (end > begin && text.at(end - 1).isSpace())
        --end;

    int skipped = 0;
    for (qsizetype i = 0; i < begin; ++i) {
        if (text.at(i) == QLatin1Char('\n'))
            ++skipped;
        else if (text.at(i) == QLatin1Char('\r') && (i + 1 >= begin || text.at(i + 1) != QLatin1Char('\n')))
            ++skipped;
    }
    if (firstLineNo) *firstLineNo = skipped + 1;

    QList<QStringView> lines;
    if (begin == end) return lines;
    qsizetype start = begin;
    for (qsizetype i = begin; i < end; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r')) continue;
        lines << text.sliced(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < end && text.at(i + 1) == QLatin1Char('\n')) ++i;
        start = i + 1;
    }
    lines << text.sliced(start, end - start);
    return lines;
}

QString unreadableMessage(const QString& what) {
    return what + QStringLiteral("\r\nФайл не загружен.");
}

QString messageValue(QStringView value) {
    constexpr qsizetype kMaxChars = 40;
    if (value.size() <= kMaxChars) return value.toString();
    return value.first(kMaxChars).toString() + QChar(0x2026);
}

QString amountFault(QStringView summ, QStringView asWritten) {
    const QString quoted = QStringLiteral("«") + messageValue(asWritten) + QStringLiteral("»");
    qsizetype i = 0;
    const qsizetype n = summ.size();
    const bool negative = i < n && summ.at(i) == QLatin1Char('-');
    if (i < n && (negative || summ.at(i) == QLatin1Char('+'))) ++i;
    const auto digits = [&] {
        const qsizetype from = i;
        while (i < n && summ.at(i) >= QLatin1Char('0') && summ.at(i) <= QLatin1Char('9'))
            ++i;
        return summ.sliced(from, i - from);
    };
    QStringView whole = digits(), fraction;
    bool readable = !whole.isEmpty();
    if (readable && i < n && summ.at(i) == QLatin1Char('.')) {
        ++i;
        fraction = digits();
        readable = !fraction.isEmpty();
    }
    if (!readable || i != n)
        return QStringLiteral("не удалось прочитать сумму ") + quoted + QStringLiteral(".");

    while (!whole.isEmpty() && whole.front() == QLatin1Char('0'))
        whole = whole.sliced(1);
    // Zeros after the kopecks change nothing.
    while (fraction.size() > 2 && fraction.back() == QLatin1Char('0'))
        fraction.chop(1);
    if (fraction.size() > 2)
        return QStringLiteral("в сумме ") + quoted +
               QStringLiteral(" больше двух знаков после точки или запятой: копейки пишутся двумя знаками.");
    const bool zero = whole.isEmpty() && fraction.count(QLatin1Char('0')) == fraction.size();
    if (negative || zero)
        return QStringLiteral("сумма ") + quoted +
               QStringLiteral(" не больше нуля, а в книгу записываются только суммы больше нуля.");
    constexpr qsizetype kMaxWholeDigits = 9; // 999 999 999.99
    if (whole.size() > kMaxWholeDigits)
        return QStringLiteral("сумма ") + quoted +
               QStringLiteral(" больше 999 999 999,99 — такой суммы в книге быть не может.");
    return QString();
}
