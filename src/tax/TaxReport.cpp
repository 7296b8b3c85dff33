#include "TaxReport.h"

#include <QLocale>

#include "DataM.h"
#include "TaxMoney.h"
#include "TaxRules.h"

namespace {

QDate periodEnd(int year, int period) {
    return QDate(year, 3 * (period + 1), 1).addMonths(1).addDays(-1);
}

TaxCell money(Money m) {
    return {wholeRoublesText(m), m};
}

TaxCell text(const QString& t) {
    return {t, std::nullopt};
}

QString dateText(const QDate& d) {
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString rateText(int hundredths) {
    return taxRateText(hundredths) + QStringLiteral(" %");
}

} // namespace

QString wholeRoublesText(Money amount) {
    return QLocale().toString(roundedTo(amount, kRouble).units() / kRouble.units());
}

QString taxObjectText(TaxObject object) {
    return object == TaxObject::Income ? QStringLiteral("Доходы") : QStringLiteral("Доходы минус расходы");
}

TaxInput taxInputFromBook(const TaxBookFigures& book, const TaxSettings& settings) {
    TaxInput in;
    in.year = book.year;
    in.kind = book.company ? OrgKind::Company : OrgKind::SoleTrader;
    in.settings = settings;
    const bool lessExpenses = settings.object == TaxObject::IncomeLessExpenses;
    Money income, expenses, fees;
    for (int p = 0; p < kTaxPeriods; ++p) {
        income += book.income[size_t(p)];
        // Under "Доходы минус расходы" a trade fee is an expense of the book, not a reduction of the tax.
        expenses += book.expenses[size_t(p)] + (lessExpenses ? book.tradeFees[size_t(p)] : Money());
        fees += lessExpenses ? Money() : book.tradeFees[size_t(p)];
        in.income[size_t(p)] = income;
        in.expenses[size_t(p)] = expenses;
        in.tradeFees[size_t(p)] = fees;
        const QDate from(book.year, 1, 1), to = periodEnd(book.year, p);
        for (const ContributionPayment& c : book.contributions) {
            if (c.date < from || c.date > to) continue;
            in.contributions[size_t(p)] += c.amount;
            if (c.kind == contribution::kFixed && c.forYear == book.year)
                in.fixedContributionsPaid[size_t(p)] += c.amount;
        }
    }
    if (lessExpenses) {
        in.minimumTaxDifference = book.line030;
        in.earlierLossUsed = book.earlierLosses;
    }
    return in;
}

BookTax calculateBookTax(TDM& dm) {
    BookTax t;
    t.figures = dm.taxBookFigures();
    const std::optional<TaxSettings> saved = dm.taxSettings(t.figures.yearId);
    t.settingsSaved = saved.has_value();
    t.settings = saved.value_or(defaultTaxSettings(t.figures.year));
    t.input = taxInputFromBook(t.figures, t.settings);
    t.result = calculateTax(t.input);
    return t;
}

std::optional<ContributionProposal> proposeBookContributions(const TaxBookFigures& book,
                                                             const TaxSettings& settings) {
    const TaxInput in = taxInputFromBook(book, settings);
    return proposeContributions(book.year, settings.object, in.income[kYear], in.expenses[kYear]);
}

QString contributionProposalText(int year, const ContributionProposal& p) {
    const QLocale l;
    const QString nl = QStringLiteral("\r\n");
    return QStringLiteral("Взносы индивидуального предпринимателя за %1 год").arg(year) + nl + nl +
           QStringLiteral("Фиксированные: %1, уплатить до %2")
               .arg(p.fixed.amount.toCurrencyString(l), dateText(p.fixed.due)) +
           nl +
           QStringLiteral("1 % с доходов свыше 300 000 ₽: %1, уплатить до %2")
               .arg(p.onePercent.amount.toCurrencyString(l), dateText(p.onePercent.due)) +
           nl +
           QStringLiteral("(доход для взносов %1, свыше 300 000 ₽ — %2)")
               .arg(p.income.toCurrencyString(l), p.overThreshold.toCurrencyString(l));
}

TaxTable taxTable(const TaxInput& in, const TaxResult& r) {
    const bool income = in.settings.object == TaxObject::Income;
    TaxTable t;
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

    Money dueBefore;
    for (int p = 0; p < kTaxPeriods; ++p) {
        const TaxPeriodRow& row = r.periods[size_t(p)];
        std::vector<TaxCell> cells{text(taxPeriodName(p)), money(row.income)};
        if (!income) {
            cells.push_back(money(row.expenses));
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
            cells.push_back(p == kYear ? money(row.minimumTax) : text(QString()));
        }
        cells.push_back(money(row.due));
        cells.push_back(money(dueBefore));
        cells.push_back(money(row.payable));
        cells.push_back(money(row.overpaid));
        cells.push_back(text(dateText(row.deadline)));
        cells.push_back(text(dateText(row.noticeDeadline)));
        dueBefore = row.due;
        t.rows.push_back(std::move(cells));
    }
    return t;
}

std::vector<DeclarationLine> declarationLines(const TaxInput& in, const TaxResult& r) {
    std::vector<DeclarationLine> lines;
    const auto& rows = r.periods;
    auto add = [&](const QString& section, int code, const QString& caption, TaxCell value) {
        lines.push_back({section, QStringLiteral("%1").arg(code, 3, 10, QLatin1Char('0')), caption, value});
    };
    const QString periods[] = {QStringLiteral("за первый квартал"), QStringLiteral("за полугодие"),
                               QStringLiteral("за девять месяцев"), QStringLiteral("за налоговый период")};
    auto perPeriod = [&](const QString& section, int code, const QString& caption, auto value) {
        for (int p = 0; p < kTaxPeriods; ++p)
            add(section, code + p, caption + QStringLiteral(": ") + periods[p], value(rows[size_t(p)]));
    };
    const bool income = in.settings.object == TaxObject::Income;
    const QString s1 = income ? QStringLiteral("1.1") : QStringLiteral("1.2");
    const QString oktmo = in.settings.oktmo;
    const QString months[] = {QStringLiteral("апреля"), QStringLiteral("июля"), QStringLiteral("октября")};
    add(s1, 10, QStringLiteral("Код по ОКТМО"), text(oktmo));
    add(s1, 20,
        QStringLiteral("Сумма авансового платежа к уплате по сроку не позднее двадцать восьмого апреля "
                       "отчетного года"),
        money(rows[kFirstQuarter].payable));
    for (int p = kHalfYear; p <= kNineMonths; ++p) {
        const int base = p == kHalfYear ? 30 : 60;
        add(s1, base + 10,
            QStringLiteral("Сумма авансового платежа к уплате по сроку не позднее двадцать восьмого %1 "
                           "отчетного года")
                .arg(months[p]),
            money(rows[size_t(p)].payable));
        add(s1, base + 20,
            QStringLiteral("Сумма авансового платежа к уменьшению по сроку не позднее двадцать восьмого %1 "
                           "отчетного года")
                .arg(months[p]),
            money(rows[size_t(p)].overpaid));
    }
    add(s1, 100, QStringLiteral("Сумма налога, подлежащая доплате за налоговый период (календарный год)"),
        money(rows[kYear].payable));
    add(s1, 110, QStringLiteral("Сумма налога к уменьшению за налоговый период (календарный год)"),
        money(rows[kYear].overpaid));

    auto rate = [](const TaxPeriodRow& row) { return text(taxRateText(row.rate)); };
    if (income) {
        const QString s = QStringLiteral("2.1.1");
        perPeriod(s, 110, QStringLiteral("Сумма полученных доходов нарастающим итогом"),
                  [](const TaxPeriodRow& row) { return money(row.income); });
        perPeriod(s, 120, QStringLiteral("Налоговая ставка (%)"), rate);
        perPeriod(s, 130, QStringLiteral("Сумма исчисленного налога (авансового платежа по налогу)"),
                  [](const TaxPeriodRow& row) { return money(row.tax); });
        perPeriod(s, 140,
                  QStringLiteral("Сумма страховых взносов, уменьшающая сумму исчисленного налога "
                                 "(авансовых платежей по налогу)"),
                  [](const TaxPeriodRow& row) { return money(row.contributionsReduction); });
        if (rows[kYear].tradeFees > Money()) {
            const QString f = QStringLiteral("2.1.2");
            perPeriod(f, 150, QStringLiteral("Сумма уплаченного торгового сбора"),
                      [](const TaxPeriodRow& row) { return money(row.tradeFees); });
            perPeriod(f, 160,
                      QStringLiteral("Сумма уплаченного торгового сбора, уменьшающая сумму исчисленного "
                                     "налога (авансовых платежей по налогу)"),
                      [](const TaxPeriodRow& row) { return money(row.tradeFeeReduction); });
        }
    } else {
        const QString s = QStringLiteral("2.2");
        perPeriod(s, 210, QStringLiteral("Сумма полученных доходов нарастающим итогом"),
                  [](const TaxPeriodRow& row) { return money(row.income); });
        perPeriod(s, 220, QStringLiteral("Сумма произведенных расходов нарастающим итогом"),
                  [](const TaxPeriodRow& row) { return money(row.expenses); });
        add(s, 230,
            QStringLiteral("Сумма убытка, полученного в предыдущем (предыдущих) налоговом (налоговых) "
                           "периоде (периодах), уменьшающая налоговую базу за налоговый период"),
            money(rows[kYear].lossUsed));
        perPeriod(s, 240,
                  QStringLiteral("Налоговая база для исчисления налога (авансового платежа по налогу)"),
                  [](const TaxPeriodRow& row) { return money(row.base); });
        perPeriod(s, 260, QStringLiteral("Ставка налога (%)"), rate);
        perPeriod(s, 270, QStringLiteral("Сумма исчисленного налога (авансового платежа по налогу)"),
                  [](const TaxPeriodRow& row) { return money(row.tax); });
        add(s, 280,
            QStringLiteral("Сумма исчисленного минимального налога за налоговый период (ставка налога 1 %)"),
            money(rows[kYear].minimumTax));
    }
    return lines;
}

QString nearestDeadlineText(const BookTax& tax, const QDate& today) {
    QDate when;
    QString text;
    const auto consider = [&](const QDate& due, const QString& line) {
        if (!due.isValid() || due < today || (when.isValid() && when <= due)) return;
        when = due;
        text = line;
    };
    const TaxResult& result = tax.result;
    for (int p = 0; p < kTaxPeriods; ++p) {
        const TaxPeriodRow& row = result.periods[size_t(p)];
        if (!(row.payable > Money())) continue;
        consider(row.deadline,
                 QStringLiteral("Ближайший срок уплаты налога: %1, %2 ₽ (%3)")
                     .arg(dateText(row.deadline), wholeRoublesText(row.payable),
                          p == kYear ? QStringLiteral("налог за год")
                                     : QStringLiteral("аванс за ") + taxPeriodName(p)));
    }
    // A sole trader's own contributions for the book's year, less what the register holds as paid for it.
    if (!tax.figures.company) {
        if (const auto proposal = proposeBookContributions(tax.figures, tax.settings)) {
            const auto owed = [&](const ContributionDue& due, const QString& kind, const QString& name) {
                Money left = due.amount;
                for (const ContributionPayment& c : tax.figures.contributions)
                    if (c.kind == kind && c.forYear == tax.figures.year) left -= c.amount;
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
