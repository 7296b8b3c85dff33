#include "ClientBankExchange.h"

#include <array>

#include <QRegularExpression>
#include <QSet>

#include "Functions.h"
#include "StatementText.h"

namespace {

enum Key {
    PayerInn,
    RecipientInn,
    PayerName,
    RecipientName,
    PayerLine,
    RecipientLine,
    PayerAccount,
    RecipientAccount,
    DocDate,
    DateOut,
    Summ,
    Number,
    Purpose,
    KeyCount
};

const std::array<QString, KeyCount>& keyNames() {
    static const std::array<QString, KeyCount> names = {
        QStringLiteral("ПлательщикИНН"),    QStringLiteral("ПолучательИНН"),  QStringLiteral("Плательщик1"),
        QStringLiteral("Получатель1"),      QStringLiteral("Плательщик"),     QStringLiteral("Получатель"),
        QStringLiteral("ПлательщикСчет"),   QStringLiteral("ПолучательСчет"), QStringLiteral("Дата"),
        QStringLiteral("ДатаСписано"),      QStringLiteral("Сумма"),          QStringLiteral("Номер"),
        QStringLiteral("НазначениеПлатежа")};
    return names;
}

// The values of one document's keys: the first line with a key wins, an absent key reads empty.
struct Fields {
    std::array<QStringView, KeyCount> value;
    QString text(Key k) const { return value[k].toString(); }
};

// A key is the text before the first "=", compared without regard to letter case.
bool keyIs(QStringView line, qsizetype eq, const QString& key) {
    return eq == key.size() && line.first(eq).compare(key, Qt::CaseInsensitive) == 0;
}

Fields readFields(const QList<QStringView>& lines, qsizetype from, qsizetype to) {
    Fields f;
    std::array<bool, KeyCount> seen{};
    const auto& names = keyNames();
    for (qsizetype i = from; i < to; ++i) {
        const QStringView line = lines.at(i).trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        for (int k = 0; k < KeyCount; ++k) {
            if (seen[k] || !keyIs(line, eq, names[k])) continue;
            seen[k] = true;
            f.value[k] = line.sliced(eq + 1);
            break;
        }
    }
    return f;
}

QString documentName(const Fields& f, int ordinal) {
    const QString num = f.text(Number).trimmed();
    if (!num.isEmpty()) return QStringLiteral("Документ № ") + messageValue(num);
    return QStringLiteral("Документ без номера (%1-й в файле)").arg(ordinal);
}

// The name in a "Плательщик=" or "Получатель=" line, which banks write as "ИНН 7701000001 КПП
// 770101001 ООО «Ромашка»" or as the bare name.
QString nameFromPartyLine(QStringView line) {
    static const QRegularExpression prefix(QStringLiteral("^ИНН\\s*\\d*\\s*(КПП\\s*\\d*\\s*)?"),
                                           QRegularExpression::CaseInsensitiveOption);
    return line.trimmed().toString().remove(prefix).trimmed();
}

BankStatement refusal(const QString& what) {
    return BankStatement::failure(BankStatement::Status::Unreadable, unreadableMessage(what));
}

} // namespace

BankStatement parseClientBankExchange(const QList<QStringView>& lines) {
    const QString endAccount = QStringLiteral("КонецРасчСчет");
    const QString endDocument = QStringLiteral("КонецДокумента");
    const QString endFile = QStringLiteral("КонецФайла");
    const QString documentKey = QStringLiteral("СекцияДокумент");
    const QString accountKey = QStringLiteral("РасчСчет");

    // A document runs from its "СекцияДокумент=" line (or, without one, from the previous
    // separator) to "КонецДокумента". A file is whole only when every document is closed before the
    // next opens and "КонецФайла" ends it: a cut or damaged file is refused rather than imported in
    // part. Documents name their accounts under other keys, so every "РасчСчет=" line belongs to
    // the header or an account section and names an account the statement is about.
    QSet<QString> ownAccounts;
    QList<std::pair<qsizetype, qsizetype>> documents;
    qsizetype start = 1;
    qsizetype open = -1; // the "СекцияДокумент" line of the document not closed yet
    bool ended = false;
    const auto unclosed = [&](qsizetype to) {
        return refusal(documentName(readFields(lines, open, to), int(documents.size()) + 1) +
                       QStringLiteral(" не закончен строкой «КонецДокумента»: файл обрезан или повреждён."));
    };
    for (qsizetype i = 1; i < lines.size() && !ended; ++i) {
        const QStringView line = lines.at(i).trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (line == endAccount) {
            start = i + 1;
        } else if (line == endDocument) {
            documents.append({open >= 0 ? open : start, i});
            open = -1;
            start = i + 1;
        } else if (line == endFile) {
            ended = true;
        } else if (eq >= 0 && keyIs(line, eq, documentKey)) {
            if (open >= 0) return unclosed(i);
            open = i;
        } else if (eq >= 0 && keyIs(line, eq, accountKey)) {
            const QString account = line.sliced(eq + 1).trimmed().toString();
            if (!account.isEmpty()) ownAccounts.insert(account);
        }
    }
    if (open >= 0) return unclosed(lines.size());
    if (!ended)
        return refusal(
            QStringLiteral("Файл не заканчивается строкой «КонецФайла»: он обрезан или повреждён."));
    if (documents.isEmpty())
        return refusal(QStringLiteral("В файле не найдено ни одного документа (от «СекцияДокумент» до "
                                      "«КонецДокумента»)."));

    BankStatement statement;
    statement.format = BankStatement::Format::ClientBank;
    int ordinal = 0;
    for (const auto& [from, to] : documents) {
        ++ordinal;
        const Fields f = readFields(lines, from, to);
        if (f.value[PayerInn] == f.value[RecipientInn]) continue;

        const QString dateText = f.text(DocDate);
        const QDate date = strToDateFmt(QStringLiteral("dd.mm.yyyy"), dateText);
        if (date == zeroDate())
            return refusal(documentName(f, ordinal) + QStringLiteral(": не удалось прочитать дату «") +
                           messageValue(dateText) + QStringLiteral("»."));
        const QString summ = f.text(Summ).trimmed();
        if (const QString fault = amountFault(summ, f.value[Summ]); !fault.isEmpty())
            return refusal(documentName(f, ordinal) + QStringLiteral(": ") + fault);

        // The statement's own accounts tell the side for sure; banks fill both dates on some
        // incoming bank orders, so "ДатаСписано" decides only when the accounts do not.
        const bool toOwn = ownAccounts.contains(f.text(RecipientAccount).trimmed());
        const bool fromOwn = ownAccounts.contains(f.text(PayerAccount).trimmed());
        const bool expense = toOwn != fromOwn ? fromOwn : !f.value[DateOut].trimmed().isEmpty();

        StatementEntry e;
        e.type = expense ? QStringLiteral("-") : QStringLiteral("+");
        e.date = date;
        e.docNum = f.text(Number);
        e.summ = summ;
        e.purpose = f.text(Purpose);
        // A private person pays without an INN; an empty INN would find every client saved without one.
        e.inn = f.text(expense ? RecipientInn : PayerInn);
        e.byInn = !e.inn.trimmed().isEmpty();
        e.nameLine = f.text(expense ? RecipientName : PayerName);
        if (e.nameLine.trimmed().isEmpty())
            e.nameLine = nameFromPartyLine(f.value[expense ? RecipientLine : PayerLine]);
        statement.entries << e;
    }
    return statement;
}
