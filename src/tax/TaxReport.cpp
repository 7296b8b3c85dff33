/*
 * Links the book to the tax calculation and puts the outcome into words and tables.
 * calculateBookTax reads the book's figures and settings, taxInputFromBook turns the quarterly
 * figures into cumulative ones, and calculateTax does the arithmetic. The other functions only
 * present that result: as a table, as sentences for each period, or as the nearest deadline. A
 * sole trader's own contributions follow a second path, in which the proposed amounts are set
 * against what the register shows as paid for the year.
 */
#include "TaxReport.h"

#include <algorithm>

#include <QLocale>

#include "DataM.h"
#include "TaxMoney.h"
#include "TaxRules.h"

namespace {

// Goes to the first day of the period's last month, then a month on and a day back, so the month's
// length need not be known. Period 0 gives 1 March, 1 April and then 31 March; period 3 gives 31
// December.
QDate periodEnd(int year, int period) {
    return QDate(year, 3 * (period + 1), 1).addMonths(1).addDays(-1);
}

TaxCell money(Money m) {
    return moneyCell(m);
}

TaxCell text(const QString& t) {
    return textCell(t);
}

// An invalid date becomes an empty string, so a deadline that was never set leaves its table cell
// blank.
QString dateText(const QDate& d) {
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString rateText(int hundredths) {
    return taxRateText(hundredths) + QStringLiteral(" %");
}

} // namespace

QString taxObjectText(TaxObject object) {
    return object == TaxObject::Income ? QStringLiteral("Доходы") : QStringLiteral("Доходы минус расходы");
}

// The book gives income, expenses and fees by quarter, while TaxInput wants each amount from 1
// January. Contributions come as dated payments and are sorted into the periods here.
TaxInput taxInputFromBook(const TaxBookFigures& book, const TaxSettings& settings) {
    TaxInput in;
    in.year = book.year;
    in.kind = book.company ? OrgKind::Company : OrgKind::SoleTrader;
    in.settings = settings;
    const bool lessExpenses = settings.object == TaxObject::IncomeLessExpenses;
    // Declared outside the loop because they are running totals: quarters of 100, 50, 0 and 200
    // give 100, 150, 150 and 350.
    Money income, expenses, fees;
    for (int p = 0; p < kTaxPeriods; ++p) {
        income += book.income[size_t(p)];
        // Under "Доходы минус расходы" a trade fee is an expense of the book, not a reduction of the tax.
        expenses += book.expenses[size_t(p)] + (lessExpenses ? book.tradeFees[size_t(p)] : Money());
        // The fee goes to one side only. Were it left here under "Доходы минус расходы" as well,
        // it would stand both among the expenses and among the fees.
        fees += lessExpenses ? Money() : book.tradeFees[size_t(p)];
        in.income[size_t(p)] = income;
        in.expenses[size_t(p)] = expenses;
        in.tradeFees[size_t(p)] = fees;
        // The start is always 1 January and only the end moves, so a payment of 10 May is counted
        // in the half-year, the nine months and the year, but not in the first quarter.
        const QDate from(book.year, 1, 1), to = periodEnd(book.year, p);
        for (const ContributionPayment& c : book.contributions) {
            // The date of payment decides, and both ends of the period are included. The year a
            // payment is for plays no part in the total below.
            if (c.date < from || c.date > to) continue;
            in.contributions[size_t(p)] += c.amount;
            if (c.kind == contribution::kFixed && c.forYear == book.year)
                in.fixedContributionsPaid[size_t(p)] += c.amount;
            // Unlike the fixed amount, this is taken for any year. The fixed part has to match the
            // book's year because reduceIncomeTax may swap it for that year's full amount.
            if (c.kind == contribution::kOnePercent) in.onePercentPaid[size_t(p)] += c.amount;
        }
    }
    // Under "Доходы" both stay zero.
    if (lessExpenses) {
        in.minimumTaxDifference = book.line030;
        in.earlierLosses = book.earlierLosses;
    }
    return in;
}

BookTax calculateBookTax(TDM& dm) {
    BookTax t;
    // The figures must be read first: they supply the id the settings are looked up by and the
    // year the defaults are chosen for.
    t.figures = dm.taxBookFigures();
    const std::optional<TaxSettings> saved = dm.taxSettings(t.figures.yearId);
    // Without saved settings the calculation still runs on the defaults. This flag is the only
    // sign of it, so code that shows the result has to check it, as nearestDeadlineText does.
    t.settingsSaved = saved.has_value();
    t.settings = saved.value_or(defaultTaxSettings(t.figures.year));
    t.input = taxInputFromBook(t.figures, t.settings);
    t.result = calculateTax(t.input);
    return t;
}

std::optional<ContributionProposal> proposeBookContributions(const TaxBookFigures& book,
                                                             const TaxSettings& settings) {
    // Going through the same input as the tax means that a trade fee counts as an expense under
    // "Доходы минус расходы" here too. The minimum tax difference and the earlier losses lie in
    // fields of their own and do not lower the income for contributions.
    const TaxInput in = taxInputFromBook(book, settings);
    return proposeContributions(book.year, settings.object, in.income[kYear], in.expenses[kYear]);
}

// Selects by the year a payment is for and not by its date, the reverse of the totals in
// taxInputFromBook: a payment in the register made after the year's end still counts towards that
// year's obligation.
Money contributionsPaidFor(const TaxBookFigures& book, const QString& kind) {
    Money paid;
    for (const ContributionPayment& c : book.contributions)
        if (c.kind == kind && c.forYear == book.year) paid += c.amount;
    return paid;
}

QString contributionProposalText(const TaxBookFigures& book, const ContributionProposal& p) {
    const QLocale l;
    const QString nl = QStringLiteral("\r\n");
    // Writes one line for one kind of contribution. The code picks the payments in the register
    // and the name is only printed, so the two must be passed as a matching pair.
    const auto kind = [&](const QString& name, const ContributionDue& due, const QString& code) {
        const Money paid = contributionsPaidFor(book, code);
        // Paying too much leaves 0, not a negative remainder.
        const Money left = std::max(due.amount - paid, Money());
        QString line = name + QStringLiteral(": ") + due.amount.toCurrencyString(l);
        if (paid > Money())
            line += QStringLiteral(", уже уплачено %1, осталось %2")
                        .arg(paid.toCurrencyString(l), left.toCurrencyString(l));
        // The due date appears only while something is left: 50 000 due with 20 000 paid shows
        // both sums, 30 000 as the remainder and the date.
        if (left > Money()) return line + QStringLiteral(", уплатить до ") + dateText(due.due) + nl;
        // Nothing is left for one of two reasons, and the wording tells them apart: the amount has
        // been covered, or there was none, as when income does not exceed the threshold.
        return line +
               (due.amount > Money() ? QStringLiteral(" — уплачено полностью")
                                     : QStringLiteral(" — платить нечего")) +
               nl;
    };
    return QStringLiteral("Взносы индивидуального предпринимателя за %1 год").arg(book.year) + nl + nl +
           kind(QStringLiteral("Фиксированные"), p.fixed, contribution::kFixed) +
           kind(QStringLiteral("1 % с доходов свыше 300 000 ₽"), p.onePercent,
                contribution::kOnePercent) +
           QStringLiteral("(доход для взносов %1, свыше 300 000 ₽ — %2)")
               .arg(p.income.toCurrencyString(l), p.overThreshold.toCurrencyString(l));
}

QString otherObjectBookText(TaxObject saved, TaxObject printed) {
    return QStringLiteral("В настройках налога книги объект налогообложения «%1», а печатается книга для "
                          "объекта «%2». Печатать ее?")
        .arg(taxObjectText(saved), taxObjectText(printed));
}

// The columns and the cells are built separately and matched by position alone. A column added to
// one part has to be added to the other at the same place and under the same condition; at present
// both come to 16 for "Доходы" and 14 for "Доходы минус расходы".
TaxTable taxTable(const TaxInput& in, const TaxResult& r) {
    const bool income = in.settings.object == TaxObject::Income;
    TaxTable t;
    // Adds a header together with its hint, which keeps the two lists the same length.
    auto column = [&](const QString& header, const QString& hint) {
        t.headers << header;
        t.hints << hint;
    };
    column(QStringLiteral("Период"), QStringLiteral("Отчетный период нарастающим итогом с 1 января"));
    column(QStringLiteral("Доходы"), QStringLiteral("Доходы по разделу I книги, в рублях"));
    if (!income) {
        column(QStringLiteral("Расходы"),
               QStringLiteral("Расходы по разделу I книги (с расходами на ОС и НМА); "
                              "за год — со строкой 030 справки"));
        column(QStringLiteral("Убыток прошлых лет"),
               QStringLiteral("Убытки прошлых лет (раздел III), на которые уменьшена база за год"));
    }
    column(QStringLiteral("Налоговая база"),
           income ? QStringLiteral("Доходы") : QStringLiteral("Доходы − расходы − убыток прошлых лет"));
    column(QStringLiteral("Ставка"), QStringLiteral("Ставка налога"));
    column(QStringLiteral("Налог"), QStringLiteral("Налоговая база × ставка, в целых рублях"));
    if (income) {
        column(QStringLiteral("Взносы"),
               QStringLiteral("Страховые взносы, уплаченные с 1 января до конца периода"));
        column(QStringLiteral("Предел взносов"),
               QStringLiteral("Налог целиком, а при работниках — не больше половины налога"));
        column(QStringLiteral("Уменьшение на взносы"), QStringLiteral("Взносы, но не больше предела"));
        column(QStringLiteral("Торговый сбор"), QStringLiteral("Торговый сбор, уплаченный с 1 января"));
        column(QStringLiteral("Уменьшение на сбор"),
               QStringLiteral("Торговый сбор, но не больше налога, оставшегося после взносов"));
    } else {
        column(QStringLiteral("Минимальный налог"), QStringLiteral("За год: 1 % доходов"));
    }
    column(QStringLiteral("Налог за период"),
           income ? QStringLiteral("Налог − уменьшение на взносы − уменьшение на сбор")
                  : QStringLiteral("Налог; за год — не меньше минимального налога"));
    column(QStringLiteral("Начислено ранее"), QStringLiteral("Налог за предыдущий период"));
    column(QStringLiteral("К уплате"), QStringLiteral("Налог за период − начислено ранее, если больше нуля"));
    column(QStringLiteral("К уменьшению"),
           QStringLiteral("Начислено ранее − налог за период, если больше нуля"));
    column(QStringLiteral("Срок уплаты"), QStringLiteral("Перенесен с выходного или праздничного дня"));
    column(QStringLiteral("Уведомление до"),
           QStringLiteral("Срок уведомления об исчисленном авансовом платеже"));

    // A row does not store what was due before it, so the running value of calculateTax is
    // repeated here. The column then explains the two that follow it: 3 000 due after 5 000 shows
    // 5 000 as charged earlier and 2 000 to be set off.
    Money dueBefore;
    for (int p = 0; p < kTaxPeriods; ++p) {
        const TaxPeriodRow& row = r.periods[size_t(p)];
        std::vector<TaxCell> cells{text(taxPeriodName(p)), money(row.income)};
        if (!income) {
            cells.push_back(money(row.expenses));
            // Left blank for the advance periods, where earlier losses are not applied; a 0 would
            // read as a calculated figure.
            cells.push_back(p == kYear ? money(row.lossUsed) : text(QString()));
        }
        cells.push_back(money(row.base));
        cells.push_back(text(rateText(row.rate)));
        cells.push_back(money(row.tax));
        if (income) {
            cells.push_back(money(row.contributions));
            cells.push_back(money(row.contributionsCap));
            cells.push_back(money(row.contributionsReduction));
            cells.push_back(money(row.tradeFees));
            cells.push_back(money(row.tradeFeeReduction));
        } else {
            // The minimum tax exists only for the whole year, so the other rows stay blank.
            cells.push_back(p == kYear ? money(row.minimumTax) : text(QString()));
        }
        cells.push_back(money(row.due));
        cells.push_back(money(dueBefore));
        cells.push_back(money(row.payable));
        cells.push_back(money(row.overpaid));
        cells.push_back(text(dateText(row.deadline)));
        // Blank in the year's row, because calculateTax sets a notice deadline for advances only.
        cells.push_back(text(dateText(row.noticeDeadline)));
        // Updated only after the row's cells are made, or the row would show its own amount as
        // charged earlier.
        dueBefore = row.due;
        t.rows.push_back(std::move(cells));
    }
    return t;
}

QString missingSettingsText(int year) {
    return QStringLiteral("Настройки налога книги за %1 год не заданы: объект налогообложения, ставка, "
                          "работники, ОКТМО. Без них налог не рассчитывается — задайте их на странице "
                          "«Налог» карточки книги.")
        .arg(year);
}

// Gives one sentence for each period, the year last. Each has one of three outcomes: an amount to
// pay, an amount to set off, or nothing to pay.
QStringList taxAnswerLines(const BookTax& tax) {
    QStringList lines;
    const TaxResult& r = tax.result;
    // Brings its own leading words, so an unknown date drops out of the sentence together with
    // them.
    const auto by = [](const QDate& d) {
        return d.isValid() ? QStringLiteral(" до ") + dateText(d) : QString();
    };
    for (int p = 0; p < kTaxPeriods; ++p) {
        const TaxPeriodRow& row = r.periods[size_t(p)];
        const bool year = p == kYear;
        QString line = (year ? QStringLiteral("За год") : QStringLiteral("Аванс за ") + taxPeriodName(p)) +
                       QStringLiteral(": ");
        if (row.payable > Money()) {
            // The minimum tax is named only if some of it is still to be paid. When the advances
            // have already covered it, one of the other two outcomes applies.
            line += (year && r.minimumTaxApplies ? QStringLiteral("минимальный налог к уплате ")
                                                 : QStringLiteral("к уплате ")) +
                    wholeRoublesText(row.payable) + QStringLiteral(" ₽") + by(row.deadline);
            if (!year) line += QStringLiteral(", уведомление") + by(row.noticeDeadline);
        } else if (row.overpaid > Money()) {
            line += QStringLiteral("к уменьшению ") + wholeRoublesText(row.overpaid) +
                    QStringLiteral(" ₽ (зачитывается), платить нечего");
        } else {
            line += QStringLiteral("платить нечего");
        }
        // Stands outside the three outcomes: the declaration's date is given even when there is
        // nothing to pay.
        if (year && r.declarationDeadline.isValid())
            line += QStringLiteral("; декларация") + by(r.declarationDeadline);
        lines << line + QLatin1Char('.');
    }
    return lines;
}

// Keeps the earliest date that has not passed among the tax payments and, for a sole trader, the
// contributions. The result is empty when none is left.
QString nearestDeadlineText(const BookTax& tax, const QDate& today) {
    // Nothing is calculated on settings nobody saved.
    if (!tax.settingsSaved) return QString();
    QDate when;
    QString text;
    const auto consider = [&](const QDate& due, const QString& line) {
        // A deadline falling today still counts. On equal dates the one considered first stays, so
        // a tax payment takes precedence over a contribution due the same day.
        if (!due.isValid() || due < today || (when.isValid() && when <= due)) return;
        when = due;
        text = line;
    };
    const TaxResult& result = tax.result;
    for (int p = 0; p < kTaxPeriods; ++p) {
        const TaxPeriodRow& row = result.periods[size_t(p)];
        // A period with nothing to pay has a date in its row but no payment, so it must not hide a
        // later one that has.
        if (!(row.payable > Money())) continue;
        consider(row.deadline,
                 QStringLiteral("Ближайший срок уплаты налога: %1, %2 ₽ (%3)")
                     .arg(dateText(row.deadline), wholeRoublesText(row.payable),
                          p == kYear ? QStringLiteral("налог за год")
                                     : QStringLiteral("аванс за ") + taxPeriodName(p)));
    }
    // A sole trader's own contributions for the book's year, less what the register holds as paid for it.
    if (!tax.figures.company) {
        // Gives nothing for a year the rules table does not hold; the contributions are then
        // passed over and the tax deadlines still stand.
        if (const auto proposal = proposeBookContributions(tax.figures, tax.settings)) {
            const auto owed = [&](const ContributionDue& due, const QString& kind, const QString& name) {
                // The difference may be negative after an overpayment. The test below lets through
                // only a real remainder, so a contribution paid in full no longer brings up its
                // deadline.
                const Money left = due.amount - contributionsPaidFor(tax.figures, kind);
                if (left > Money())
                    consider(due.due, QStringLiteral("Ближайший срок уплаты взносов: %1, %2 (%3 за %4 год)")
                                          .arg(dateText(due.due), left.toCurrencyString(QLocale()), name)
                                          .arg(tax.figures.year));
            };
            owed(proposal->fixed, contribution::kFixed, QStringLiteral("фиксированные"));
            owed(proposal->onePercent, contribution::kOnePercent,
                 QStringLiteral("1 % свыше 300 000 ₽"));
        }
    }
    return text;
}
