#include "StatementText.h"

#include <QStringConverter>
#include <QStringDecoder>

#include "DbError.h"

QString decodeStatementText(const QByteArray& bytes) {
    if (const auto bom = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*bom);
        return decoder(bytes);
    }
    // Stateless, so that a lead byte cut off at the very end counts as an error too.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError()) return text;
    QStringDecoder cp1251("windows-1251");
    if (!cp1251.isValid())
        throw AppError(QStringLiteral("Кодировка Windows-1251 не поддерживается этой сборкой программы."));
    return cp1251(bytes);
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

bool isPlainAmount(QStringView summ) {
    qsizetype i = 0;
    const qsizetype n = summ.size();
    if (i < n && (summ.at(i) == QLatin1Char('-') || summ.at(i) == QLatin1Char('+'))) ++i;
    const auto digits = [&] {
        const qsizetype from = i;
        while (i < n && summ.at(i) >= QLatin1Char('0') && summ.at(i) <= QLatin1Char('9'))
            ++i;
        return i > from;
    };
    if (!digits()) return false;
    if (i < n && summ.at(i) == QLatin1Char('.')) {
        ++i;
        if (!digits()) return false;
    }
    return i == n;
}
