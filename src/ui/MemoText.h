#pragma once

#include <QPlainTextEdit>
#include <QString>

// Multi-line texts are stored with CR LF between lines, the form the books and the bank lines of
// the organisation record are kept in; the edit itself works with bare line feeds.
inline QString memoText(const QPlainTextEdit* edit) {
    QString t = edit->toPlainText();
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

inline void setMemoText(QPlainTextEdit* edit, QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    edit->setPlainText(text);
}
