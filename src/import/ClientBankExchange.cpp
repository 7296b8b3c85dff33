#include "ClientBankExchange.h"

#include <QRegularExpression>

#include "Functions.h"
#include "StatementText.h"

namespace {

using Key = ClientBankExchange::Key;

const std::array<QString, ClientBankExchange::KeyCount>& keyNames() {
    static const std::array<QString, ClientBankExchange::KeyCount> names = {
        QStringLiteral("ПлательщикИНН"),  QStringLiteral("ПолучательИНН"),    QStringLiteral("Плательщик1"),
        QStringLiteral("Получатель1"),    QStringLiteral("Плательщик"),       QStringLiteral("Получатель"),
        QStringLiteral("ПлательщикСчет"), QStringLiteral("ПолучательСчет"),   QStringLiteral("Дата"),
        QStringLiteral("ДатаСписано"),    QStringLiteral("ДатаПоступило"),    QStringLiteral("Сумма"),
        QStringLiteral("Номер"),          QStringLiteral("НазначениеПлатежа")};
    return names;
}

// A key is the text before the first "=", compared without regard to letter case.
bool keyIs(QStringView line, qsizetype eq, const QString& key) {
    return eq == key.size() && line.first(eq).compare(key, Qt::CaseInsensitive) == 0;
}

QString documentName(const QString& number, int ordinal) {
    const QString num = number.trimmed();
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

// The lines that open and close the file's parts.
struct Markers {
    QString endAccount = QStringLiteral("КонецРасчСчет");
    QString endDocument = QStringLiteral("КонецДокумента");
    QString endFile = QStringLiteral("КонецФайла");
    QString documentKey = QStringLiteral("СекцияДокумент");
    QString accountKey = QStringLiteral("РасчСчет");
};

const Markers& markers() {
    static const Markers m;
    return m;
}

} // namespace

ClientBankExchange::ClientBankExchange(StatementSink& sink, Own own) : sink_(sink), own_(std::move(own)) {}

void ClientBankExchange::learn(QSet<QString>& set, const QString& value) {
    if (value.isEmpty() || set.contains(value)) return;
    set.insert(value);
    ownLate_ = ownLate_ || decided_;
}

// A document runs from its "СекцияДокумент=" line (or, without one, from the previous separator) to
// "КонецДокумента". Documents name their accounts under other keys, so every "РасчСчет=" line belongs
// to the header or an account section and names an account the statement is about.
bool ClientBankExchange::line(QStringView raw) {
    const QStringView line = trimmedBlanks(raw);
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (ended_) {
        // A document left open names itself by its lines up to the end of the file.
        take(line, eq);
        return true;
    }
    if (line == markers().endAccount) {
        if (!open_) fields_.reset();
    } else if (line == markers().endDocument) {
        closeDocument();
        open_ = false;
        fields_.reset();
    } else if (line == markers().endFile) {
        ended_ = true;
        return open_;
    } else if (eq >= 0 && keyIs(line, eq, markers().documentKey)) {
        if (open_) {
            refusal_ = unclosed();
            return false;
        }
        open_ = true;
        fields_.reset();
    } else if (eq >= 0 && keyIs(line, eq, markers().accountKey)) {
        learn(own_.accounts, line.sliced(eq + 1).trimmed().toString());
    } else {
        take(line, eq);
    }
    return true;
}

void ClientBankExchange::take(QStringView line, qsizetype eq) {
    if (eq < 0) return;
    const auto& names = keyNames();
    for (int k = 0; k < KeyCount; ++k) {
        if (fields_.seen[size_t(k)] || !keyIs(line, eq, names[size_t(k)])) continue;
        fields_.seen[size_t(k)] = true;
        // Into the text the last document left, which holds the room for it.
        QString& value = fields_.value[size_t(k)];
        value.resize(0);
        value.append(line.sliced(eq + 1));
        break;
    }
}

QString ClientBankExchange::unclosed() const {
    return documentName(fields_.value[Number], documents_ + 1) +
           QStringLiteral(" не закончен строкой «КонецДокумента»: файл обрезан или повреждён.");
}

void ClientBankExchange::closeDocument() {
    const int ordinal = ++documents_;
    if (!fieldRefusal_.isEmpty()) return;
    const auto& f = fields_.value;
    StatementEntry e;
    e.name = documentName(f[Number], ordinal);
    const QString payerInn = f[PayerInn].trimmed(), recipientInn = f[RecipientInn].trimmed();
    if (payerInn == recipientInn) {
        e.kind = payerInn.isEmpty() ? StatementEntry::Kind::NoInn : StatementEntry::Kind::OwnTransfer;
        sink_.add(e);
        return;
    }

    // The statement's own accounts tell the side for sure; banks fill both dates on some incoming
    // bank orders, so "ДатаСписано" decides only when the accounts do not. The INN beside an own
    // account is the organisation's.
    const QString payerAccount = f[PayerAccount].trimmed(), recipientAccount = f[RecipientAccount].trimmed();
    const bool toOwn = own_.accounts.contains(recipientAccount);
    const bool fromOwn = own_.accounts.contains(payerAccount);
    if (fromOwn) learn(own_.inns, payerInn);
    if (toOwn) learn(own_.inns, recipientInn);
    const bool expense = toOwn != fromOwn ? fromOwn : !f[DateOut].trimmed().isEmpty();
    decided_ = true;

    // Under the cash method money counts on the day it reached or left the account.
    const QString& moved = f[expense ? DateOut : DateIn];
    const QString& dateText = moved.trimmed().isEmpty() ? f[DocDate] : moved;
    const QDate date = statementDate(dateText);
    if (!date.isValid()) {
        fieldRefusal_ = e.name + QStringLiteral(": не удалось прочитать дату «") + messageValue(dateText) +
                        QStringLiteral("».");
        return;
    }
    const QString summ = f[Summ].trimmed();
    if (const QString fault = amountFault(summ, f[Summ]); !fault.isEmpty()) {
        fieldRefusal_ = e.name + QStringLiteral(": ") + fault;
        return;
    }

    const QString& partyInn = expense ? recipientInn : payerInn;
    const QString& partyAccount = expense ? recipientAccount : payerAccount;
    if (own_.accounts.contains(partyAccount) || own_.inns.contains(partyInn)) {
        e.kind = StatementEntry::Kind::OwnTransfer;
        sink_.add(e);
        return;
    }
    e.type = expense ? QStringLiteral("-") : QStringLiteral("+");
    e.date = date;
    if (const QDate docDate = statementDate(f[DocDate]); docDate.isValid() && docDate != date)
        e.docDate = docDate;
    e.docNum = f[Number];
    e.summ = summ;
    e.purpose = f[Purpose];
    // A private person pays without an INN; an empty INN would find every client saved without one.
    e.inn = f[expense ? RecipientInn : PayerInn];
    e.byInn = !partyInn.isEmpty();
    e.party = partyInn.isEmpty() ? partyAccount : partyInn;
    e.nameLine = f[expense ? RecipientName : PayerName];
    if (e.nameLine.trimmed().isEmpty())
        e.nameLine = nameFromPartyLine(f[expense ? RecipientLine : PayerLine]);
    sink_.add(e);
}

BankStatement ClientBankExchange::finish() const {
    const auto refusal = [](const QString& what) {
        return BankStatement::failure(BankStatement::Status::Unreadable, unreadableMessage(what));
    };
    if (!refusal_.isEmpty()) return refusal(refusal_);
    if (open_) return refusal(unclosed());
    if (!ended_)
        return refusal(
            QStringLiteral("Файл не заканчивается строкой «КонецФайла»: он обрезан или повреждён."));
    if (documents_ == 0)
        return refusal(QStringLiteral("В файле не найдено ни одного документа (от «СекцияДокумент» до "
                                      "«КонецДокумента»)."));
    if (!fieldRefusal_.isEmpty()) return refusal(fieldRefusal_);
    BankStatement statement;
    statement.format = BankStatement::Format::ClientBank;
    return statement;
}
