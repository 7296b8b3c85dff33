#include "ClientBankExchange.h"

#include <array>

#include <QSet>

#include "Functions.h"
#include "StatementText.h"

namespace {

enum Key {
    PayerInn,
    RecipientInn,
    PayerName,
    RecipientName,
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
        QStringLiteral("ПлательщикИНН"), QStringLiteral("ПолучательИНН"),    QStringLiteral("Плательщик1"),
        QStringLiteral("Получатель1"),   QStringLiteral("ПлательщикСчет"),   QStringLiteral("ПолучательСчет"),
        QStringLiteral("Дата"),          QStringLiteral("ДатаСписано"),      QStringLiteral("Сумма"),
        QStringLiteral("Номер"),         QStringLiteral("НазначениеПлатежа")};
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

} // namespace

BankStatement parseClientBankExchange(const QList<QStringView>& lines) {
    const QString endAccount = QStringLiteral("КонецРасчСчет");
    const QString endDocument = QStringLiteral("КонецДокумента");
    const QString accountKey = QStringLiteral("РасчСчет");

    // Documents name their accounts under other keys, so every "РасчСчет=" line belongs to the
    // header or an account section and names an account the statement is about.
    QSet<QString> ownAccounts;
    QList<std::pair<qsizetype, qsizetype>> documents;
    qsizetype start = 1;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringView line = lines.at(i).trimmed();
        if (line == endAccount) {
            start = i + 1;
        } else if (line == endDocument) {
            documents.append({start, i});
            start = i + 1;
        } else if (const qsizetype eq = line.indexOf(QLatin1Char('='));
                   eq >= 0 && keyIs(line, eq, accountKey)) {
            const QString account = line.sliced(eq + 1).trimmed().toString();
            if (!account.isEmpty()) ownAccounts.insert(account);
        }
    }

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
            return BankStatement::failure(BankStatement::Status::Unreadable,
                                          unreadableMessage(documentName(f, ordinal) +
                                                            QStringLiteral(": не удалось прочитать дату «") +
                                                            messageValue(dateText) + QStringLiteral("».")));
        const QString summ = f.text(Summ).trimmed();
        if (!isPlainAmount(summ))
            return BankStatement::failure(BankStatement::Status::Unreadable,
                                          unreadableMessage(documentName(f, ordinal) +
                                                            QStringLiteral(": не удалось прочитать сумму «") +
                                                            messageValue(f.value[Summ]) +
                                                            QStringLiteral("».")));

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
        e.byInn = true;
        e.inn = f.text(expense ? RecipientInn : PayerInn);
        e.nameLine = f.text(expense ? RecipientName : PayerName);
        statement.entries << e;
    }
    return statement;
}
