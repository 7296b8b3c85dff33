/*
 * Turns the lines of a semicolon-separated list into StatementEntry records for the sink, refusing
 * the whole list at the first operation it cannot read. Lines go in one by one through line(),
 * which passes over blank ones, looks for the header, and from then on hands each line to
 * operation(), which reads by the column positions header() stored. Once line() has returned
 * false, the caller stops and calls finish(), which turns the stored refusal, or a header never
 * found, into a failure result.
 */
#include "WalletCsv.h"

#include "StatementText.h"

QString walletClient() {
    return QStringLiteral("ЮMoney");
}

namespace {

// "шести" for 6: how the message counts fields.
QString fieldsCount(qsizetype n) {
    // Genitive forms, because the message puts the count after «не меньше». The array starts at
    // one, so 6 takes words[5]; a count outside 1 to 10 is written in digits.
    static const char16_t* words[] = {u"одного", u"двух", u"трёх",   u"четырёх", u"пяти",
                                      u"шести",  u"семи", u"восьми", u"девяти",  u"десяти"};
    return n >= 1 && n <= 10 ? QString::fromUtf16(words[n - 1]) : QString::number(n);
}

} // namespace

bool WalletCsv::line(QStringView line, int lineNo) {
    const QList<QStringView> fields = line.split(QLatin1Char(';'));
    bool blank = true;
    for (const QStringView f : fields)
        blank = blank && f.trimmed().isEmpty();
    // A line such as ";;;" is passed over after the header too, instead of being refused for its
    // empty type.
    if (blank) return true;
    if (!headerFound_) {
        headerFound_ = header(fields);
        return true;
    }
    return operation(fields, lineNo);
}

// The header line names the type, the date and the amount; its columns are found by their names.
bool WalletCsv::header(const QList<QStringView>& fields) {
    Columns c;
    c.count = fields.size();
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QString name = fields.at(i).trimmed().toString().toLower();
        qsizetype* column = name == QStringView(u"тип")              ? &c.type
                            : name.startsWith(QStringView(u"дата"))  ? &c.date
                            : name == QStringView(u"сумма")          ? &c.summ
                            : name.startsWith(QStringView(u"номер")) ? &c.num
                            : name == QStringView(u"описание")       ? &c.purpose
                                                                     : nullptr;
        // The first matching column wins: of two headings that start with «номер», the later one
        // is ignored.
        if (column && *column < 0) *column = i;
    }
    // The positions are gathered in a local, so a line that is not the header leaves columns_
    // untouched.
    if (c.type < 0 || c.date < 0 || c.summ < 0) return false;
    columns_ = c;
    return true;
}

bool WalletCsv::operation(const QList<QStringView>& fields, int lineNo) {
    const QString lineName = QStringLiteral("Строка %1").arg(lineNo);
    const auto refuse = [&](const QString& what) {
        refusal_ = lineName + what;
        return false;
    };
    const Columns& c = columns_;
    if (fields.size() < c.count)
        return refuse(QStringLiteral(": ожидалось не меньше %1 полей через «;», в строке %2.")
                          .arg(fieldsCount(c.count))
                          .arg(fields.size()));
    // The description's own ";" made the extra fields; the columns after it move by as many.
    const qsizetype extra = c.purpose >= 0 ? fields.size() - c.count : 0;
    // Maps a header column to its field in this line. With four header columns, the description at
    // 2 and the amount at 3, the line "+;01.02.2024;a;b;100" has five fields, so extra is 1 and
    // the amount is read from field 4.
    const auto at = [&](qsizetype column) {
        return fields.at(c.purpose >= 0 && column > c.purpose ? column + extra : column);
    };

    // Everything else in the program reads any type but "+" as an expense.
    const QString type = at(c.type).trimmed().toString();
    if (type != QLatin1String("+") && type != QLatin1String("-"))
        return refuse(QStringLiteral(": тип операции «") + messageValue(type) +
                      QStringLiteral("» не распознан, ожидается «+» (поступление) или «-» (списание)."));
    // The date before the time.
    QStringView dateText = at(c.date).trimmed();
    if (const qsizetype blank = dateText.indexOf(QLatin1Char(' ')); blank >= 0)
        dateText = dateText.first(blank);
    const QDate date = statementDate(dateText);
    if (!date.isValid())
        return refuse(QStringLiteral(": не удалось прочитать дату «") + messageValue(dateText) +
                      QStringLiteral("»."));
    QString summ = at(c.summ).trimmed().toString();
    // The decimal comma becomes a point before the check, while the message still quotes the
    // amount as the file has it.
    summ.replace(QLatin1Char(','), QLatin1Char('.'));
    if (const QString fault = amountFault(summ, at(c.summ)); !fault.isEmpty())
        return refuse(QStringLiteral(": ") + fault);

    StatementEntry e;
    e.name = lineName;
    e.type = type;
    e.date = date;
    if (c.num >= 0) {
        const QString num = at(c.num).trimmed().toString();
        if (!num.isEmpty()) e.docNum = num;
    }
    e.summ = summ;
    if (c.purpose >= 0) {
        // The fields are views into one line, so the stretch from the first piece's start to the
        // last one's end keeps the separators: "a" and "b" come back as "a;b".
        const QStringView first = fields.at(c.purpose), last = fields.at(c.purpose + extra);
        e.purpose = QStringView(first.data(), last.data() + last.size() - first.data()).toString();
    }
    e.nameLine = walletClient();
    sink_.add(e);
    return true;
}

BankStatement WalletCsv::finish() const {
    if (refusal_.isEmpty() && !headerFound_)
        return BankStatement::failure(
            BankStatement::Status::Unreadable,
            unreadableMessage(QStringLiteral("В списке операций не найдена строка заголовка со столбцами "
                                             "«Тип», «Дата и время» и «Сумма».")));
    if (!refusal_.isEmpty())
        return BankStatement::failure(BankStatement::Status::Unreadable, unreadableMessage(refusal_));
    BankStatement statement;
    statement.format = BankStatement::Format::Wallet;
    return statement;
}
