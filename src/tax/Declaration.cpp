/*
 * Turns a calculated tax year into what is copied into the tax office's forms: the declaration's
 * lines and the notices of advance payments. The declaration is driven by one table, kLines, whose
 * entries pair a line's code and caption with a function that draws its value from the input and
 * the result. declarationLines walks that table, drops the entries of other forms and of the other
 * tax object, and expands the quarterly ones into four lines. No tax is worked out here: the
 * figures come from the rows calculateTax has filled and are only rounded to whole roubles, so the
 * input and the result passed in must belong together.
 */
#include "Declaration.h"

#include <algorithm>
#include <array>

#include <QLocale>

#include "TaxMoney.h"
#include "TaxRules.h"

namespace {

// The forms a line belongs to.
enum Forms : unsigned { k958 = 1, k813 = 2, k1017 = 4, kAll = k958 | k813 | k1017, kTo2024 = k958 | k813 };

// One bit per form lets a table entry name several forms in a single mask, which declarationLines
// tests with &. A form added to the enum without a case of its own would be treated as Order1017.
unsigned formBit(DeclarationForm f) {
    switch (f) {
    case DeclarationForm::Order958:
        return k958;
    case DeclarationForm::Order813:
        return k813;
    default:
        return k1017;
    }
}

// What a line's value is made from.
struct LineContext {
    // References, not copies: both objects must outlive the context, which declarationLines keeps
    // only for the length of its own call.
    const TaxInput& in;
    const TaxResult& r;
    // The advances of the year: lines 020 + 040 − 050 + 070 − 080, the due of nine months.
    Money advances() const { return r.periods[kNineMonths].due; }
    // The index is not checked, so p has to lie between kFirstQuarter and kYear.
    const TaxPeriodRow& row(int p) const { return r.periods[size_t(p)]; }
};

// A short name that keeps the table's entries readable. moneyCell does the rounding, so the
// entries pass amounts just as the rows hold them.
TaxCell money(Money m) {
    return moneyCell(m);
}

TaxCell text(const QString& t) {
    return textCell(t);
}

// A dash is a text cell without an amount, which keeps a line left blank apart from a line whose
// value is 0.
TaxCell notFilled() {
    return text(QStringLiteral("—"));
}

// The period is ignored, but the parameter has to stay: every value function must match the
// pointer type in LineDef. A missing OKTMO yields a hint where to enter it, so the gap shows in
// the declaration itself.
TaxCell oktmo(const LineContext& c, int) {
    return text(c.in.settings.oktmo.isEmpty() ? missingOktmoText() : c.in.settings.oktmo);
}

// Filled only when the place of business moved within the year: the book has one OKTMO.
TaxCell oktmoChanged(const LineContext&, int) {
    return notFilled();
}

// For a line the form has but the book holds no figure for: it still appears, as a real amount of
// 0 and not as a dash.
TaxCell zero(const LineContext&, int) {
    return money(Money());
}

// Code 3462010 of the form's appendix 5 and the regional law's article, point and subpoint.
TaxCell rateBasis(const LineContext& c, int) {
    // A basis is called for only when the rate is below the standard one. Rates are in hundredths
    // of a percent: if standardRate gives 600, a rate of 600 prints a dash, while 500 goes on to
    // the checks below.
    if (c.in.settings.rate >= standardRate(c.in.year, c.in.settings.object)) return notFilled();
    if (c.in.settings.rateBasis.isEmpty())
        return text(QStringLiteral("не указано: статья, пункт и подпункт закона региона — страница «Налог» "
                                   "карточки книги"));
    // The basis is appended exactly as it stands in the settings; its form is not checked here.
    return text(QStringLiteral("3462010/") + c.in.settings.rateBasis);
}

// The rate is read from the period's row, not from the settings, so the line shows the rate the
// tax was really calculated at. The captions already carry the percent sign.
TaxCell rate(const LineContext& c, int p) {
    return text(taxRateText(c.row(p).rate));
}

// One line of the form, or four: one per cumulative period, the codes running on.
struct LineDef {
    // The value "1" stands for section 1.1 or 1.2, whichever suits the tax object, and is resolved
    // in declarationLines. Other values are printed as they are.
    const char16_t* section;
    // The code of the first line. An entry with four periods takes this code and the three after
    // it, so 110 covers 110, 111, 112 and 113, and the next entry of the section must not start
    // inside that range.
    int code;
    // With 1 the value function is called once, with kYear; with 4 it is called for each period
    // from kFirstQuarter to kYear.
    int periods; // 1 or 4
    unsigned forms;
    // False where no official text of the filling order was at hand (README, "Facts not verified").
    bool verified;
    // A plain UTF-16 literal, because the table is constexpr and so cannot hold a QString;
    // declarationLines converts it when the line is built.
    const char16_t* caption;
    // A plain function pointer: a lambda in the table converts to it only while it captures
    // nothing, so whatever a value needs has to be reachable through LineContext.
    TaxCell (*value)(const LineContext&, int period);
};

// The declaration's lines, in the form's order. Section 1 is the same for both objects but for
// lines 101 (1.1) and 120 (1.2).
// clang-format off
constexpr std::array kLines{
    LineDef{u"1", 10, 1, kAll, false, u"Код по ОКТМО", oktmo},
    LineDef{u"1", 20, 1, kAll, false, u"Сумма авансового платежа к уплате по сроку не позднее двадцать восьмого апреля отчетного года",
            [](const LineContext& c, int) { return money(c.row(kFirstQuarter).payable); }},
    LineDef{u"1", 30, 1, kAll, false, u"Код по ОКТМО (при смене места нахождения)", oktmoChanged},
    LineDef{u"1", 40, 1, kAll, false, u"Сумма авансового платежа к уплате по сроку не позднее двадцать восьмого июля отчетного года",
            [](const LineContext& c, int) { return money(c.row(kHalfYear).payable); }},
    LineDef{u"1", 50, 1, kAll, true, u"Сумма авансового платежа к уменьшению по сроку не позднее двадцать восьмого июля отчетного года",
            [](const LineContext& c, int) { return money(c.row(kHalfYear).overpaid); }},
    LineDef{u"1", 60, 1, kAll, false, u"Код по ОКТМО (при смене места нахождения)", oktmoChanged},
    LineDef{u"1", 70, 1, kAll, true, u"Сумма авансового платежа к уплате по сроку не позднее двадцать восьмого октября отчетного года",
            [](const LineContext& c, int) { return money(c.row(kNineMonths).payable); }},
    LineDef{u"1", 80, 1, kAll, false, u"Сумма авансового платежа к уменьшению по сроку не позднее двадцать восьмого октября отчетного года",
            [](const LineContext& c, int) { return money(c.row(kNineMonths).overpaid); }},
    LineDef{u"1", 90, 1, kAll, false, u"Код по ОКТМО (при смене места нахождения)", oktmoChanged},
    // With the minimum tax due, line 120 carries it less the advances, and line 100 stays 0.
    LineDef{u"1", 100, 1, kAll, false, u"Сумма налога, подлежащая доплате за налоговый период (календарный год)",
            [](const LineContext& c, int) { return money(c.r.minimumTaxApplies ? Money() : c.row(kYear).payable); }},
    LineDef{u"1.1", 101, 1, kAll, false, u"Сумма налога, уплаченная в связи с применением патентной системы налогообложения, подлежащая зачету", zero},
    LineDef{u"1", 110, 1, kAll, false, u"Сумма налога к уменьшению за налоговый период (календарный год)",
            [](const LineContext& c, int) { return money(c.row(kYear).overpaid); }},
    LineDef{u"1.2", 120, 1, kAll, false, u"Сумма минимального налога, подлежащая уплате за налоговый период (календарный год)",
            [](const LineContext& c, int) { return money(c.r.minimumTaxApplies ? c.row(kYear).payable : Money()); }},

    LineDef{u"2.1.1", 101, 1, kTo2024, false, u"Признак применения налоговой ставки (1 — ставка 6 % или ставка закона субъекта)",
            [](const LineContext&, int) { return text(QStringLiteral("1")); }},
    LineDef{u"2.1.1", 102, 1, kAll, false, u"Признак налогоплательщика (1 — производящий выплаты физическим лицам, 2 — индивидуальный предприниматель, не производящий их)",
            [](const LineContext& c, int) {
                // A company is always given 1. A sole trader gets 1 only with the employees
                // setting on, the same setting that halves the cap on contributions in
                // reduceIncomeTax.
                return text(c.in.kind == OrgKind::Company || c.in.settings.employees ? QStringLiteral("1") : QStringLiteral("2"));
            }},
    LineDef{u"2.1.1", 110, 4, kAll, false, u"Сумма полученных доходов нарастающим итогом",
            [](const LineContext& c, int p) { return money(c.row(p).income); }},
    LineDef{u"2.1.1", 120, 4, kAll, false, u"Налоговая ставка (%)", rate},
    LineDef{u"2.1.1", 124, 1, kAll, true, u"Обоснование применения пониженной налоговой ставки (код / статья, пункт, подпункт закона субъекта)", rateBasis},
    LineDef{u"2.1.1", 130, 4, kAll, false, u"Сумма исчисленного налога (авансового платежа по налогу)",
            [](const LineContext& c, int p) { return money(c.row(p).tax); }},
    LineDef{u"2.1.1", 140, 4, kTo2024, false, u"Сумма страховых взносов, выплаченных пособий, уменьшающая сумму исчисленного налога (авансовых платежей по налогу)",
            [](const LineContext& c, int p) { return money(c.row(p).contributionsReduction); }},
    LineDef{u"2.1.1", 140, 4, k1017, false, u"Сумма страховых взносов за работников, выплаченных пособий, уменьшающая сумму исчисленного налога (авансовых платежей по налогу)",
            [](const LineContext& c, int p) {
                // Order1017 spreads the reduction over three groups of lines, and this one takes
                // what is left after the trader's own shares. A reduction of 20 000 with 15 000
                // fixed and 3 000 of the 1 % leaves 2 000 here. The result cannot be negative,
                // since reduceIncomeTax fits both shares inside the reduction; for a company both
                // are zero.
                const TaxPeriodRow& row = c.row(p);
                return money(row.contributionsReduction - row.ownFixedReduction - row.ownOnePercentReduction);
            }},
    LineDef{u"2.1.1", 150, 4, k1017, false, u"Сумма страховых взносов индивидуального предпринимателя за себя в фиксированном размере, уменьшающая сумму исчисленного налога",
            [](const LineContext& c, int p) { return money(c.row(p).ownFixedReduction); }},
    LineDef{u"2.1.1", 160, 4, k1017, false, u"Сумма страховых взносов индивидуального предпринимателя за себя в размере 1 % с доходов свыше 300 000 рублей, уменьшающая сумму исчисленного налога",
            [](const LineContext& c, int p) { return money(c.row(p).ownOnePercentReduction); }},

    LineDef{u"2.1.2", 110, 4, kAll, false, u"Сумма полученных доходов от вида деятельности, в отношении которого установлен торговый сбор, нарастающим итогом",
            [](const LineContext& c, int p) { return money(c.row(p).income); }},
    LineDef{u"2.1.2", 130, 4, kAll, true, u"Сумма исчисленного налога (авансового платежа по налогу) по этому виду деятельности",
            [](const LineContext& c, int p) { return money(c.row(p).tax); }},
    LineDef{u"2.1.2", 140, 4, kAll, false, u"Сумма страховых взносов, выплаченных пособий, уменьшающая сумму исчисленного по этому виду деятельности налога",
            [](const LineContext& c, int p) { return money(c.row(p).contributionsReduction); }},
    LineDef{u"2.1.2", 150, 4, kAll, false, u"Сумма уплаченного торгового сбора",
            [](const LineContext& c, int p) { return money(c.row(p).tradeFees); }},
    LineDef{u"2.1.2", 160, 4, kAll, false, u"Сумма уплаченного торгового сбора, уменьшающая сумму исчисленного налога (авансовых платежей по налогу)",
            [](const LineContext& c, int p) { return money(c.row(p).tradeFeeReduction); }},

    LineDef{u"2.2", 201, 1, kTo2024, true, u"Признак применения налоговой ставки (1 — ставка 15 % или ставка закона субъекта)",
            [](const LineContext&, int) { return text(QStringLiteral("1")); }},
    LineDef{u"2.2", 210, 4, kAll, true, u"Сумма полученных доходов нарастающим итогом",
            [](const LineContext& c, int p) { return money(c.row(p).income); }},
    LineDef{u"2.2", 220, 4, kAll, false, u"Сумма произведенных расходов нарастающим итогом",
            [](const LineContext& c, int p) { return money(c.row(p).expenses); }},
    LineDef{u"2.2", 230, 1, kAll, false, u"Сумма убытка, полученного в предыдущем (предыдущих) налоговом (налоговых) периоде (периодах), уменьшающая налоговую базу за налоговый период",
            [](const LineContext& c, int) { return money(c.row(kYear).lossUsed); }},
    LineDef{u"2.2", 240, 4, kAll, false, u"Налоговая база для исчисления налога (авансового платежа по налогу)",
            [](const LineContext& c, int p) { return money(c.row(p).base); }},
    LineDef{u"2.2", 250, 4, kAll, false, u"Сумма полученного убытка за истекший налоговый (отчетный) период нарастающим итогом",
            [](const LineContext& c, int p) { return money(c.row(p).periodLoss); }},
    LineDef{u"2.2", 260, 4, kAll, false, u"Ставка налога (%)", rate},
    LineDef{u"2.2", 264, 1, kAll, true, u"Обоснование применения пониженной налоговой ставки (код / статья, пункт, подпункт закона субъекта)", rateBasis},
    LineDef{u"2.2", 270, 4, kAll, false, u"Сумма исчисленного налога (авансового платежа по налогу)",
            [](const LineContext& c, int p) { return money(c.row(p).tax); }},
    LineDef{u"2.2", 280, 1, kAll, false, u"Сумма исчисленного минимального налога за налоговый период (ставка налога 1 %)",
            [](const LineContext& c, int) { return money(c.row(kYear).minimumTax); }},
};
// clang-format on

const QString kPeriodSuffix[] = {QStringLiteral(": за первый квартал"), QStringLiteral(": за полугодие"),
                                 QStringLiteral(": за девять месяцев"),
                                 QStringLiteral(": за налоговый период")};

// The KBK of each object (orders of the Ministry of Finance No. 85н for 2025, No. 70н for 2026; the
// minimum tax has no code of its own).
const QString kKbkIncome = QStringLiteral("18210501011011000110");
const QString kKbkIncomeLessExpenses = QStringLiteral("18210501021011000110");

} // namespace

// Rounding comes first, so the division that follows is exact and drops nothing: 1 234.50 ₽
// becomes 1 235 ₽ and then the number 1235. The grouping follows the application's default locale.
QString wholeRoublesText(Money amount) {
    return QLocale().toString(roundedTo(amount, kRouble).units() / kRouble.units());
}

// The text and the amount come from the same rounding, so the screen and a workbook cannot differ
// by a rouble.
TaxCell moneyCell(Money amount) {
    return {wholeRoublesText(amount), roundedTo(amount, kRouble)};
}

// The empty amount tells the reader of the cell that it is not a number, which is how codes and
// flags such as "1" stay text.
TaxCell textCell(const QString& text) {
    return {text, std::nullopt};
}

// The year is the tax year, not the year of filing. Every year up to 2023 falls to the first form
// and every year from 2025 on to the last, so a new form needs its own boundary here, a bit in
// Forms and a review of the masks in kLines.
DeclarationForm declarationForm(int year) {
    if (year <= 2023) return DeclarationForm::Order958;
    return year == 2024 ? DeclarationForm::Order813 : DeclarationForm::Order1017;
}

// The name is chosen through declarationForm, so the heading of a printout always matches the form
// whose lines declarationLines selects.
QString declarationFormName(int year) {
    switch (declarationForm(year)) {
    case DeclarationForm::Order958:
        return QStringLiteral("приказ ФНС России от 25.12.2020 № ЕД-7-3/958@");
    case DeclarationForm::Order813:
        return QStringLiteral("приказ ФНС России от 25.12.2020 № ЕД-7-3/958@ в ред. приказа от 02.10.2024 "
                              "№ ЕД-7-3/813@");
    default:
        return QStringLiteral("приказ ФНС России от 26.11.2025 № ЕД-7-3/1017@");
    }
}

std::vector<DeclarationLine> declarationLines(const TaxInput& in, const TaxResult& r) {
    const bool income = in.settings.object == TaxObject::Income;
    const unsigned form = formBit(declarationForm(in.year));
    // The fees in a row run from 1 January, so the year's row shows whether one was paid in any
    // quarter. Section 2.1.2 is then printed in addition to 2.1.1.
    const bool tradeFee = income && r.periods[kYear].tradeFees > Money();
    const LineContext c{in, r};
    std::vector<DeclarationLine> lines;
    for (const LineDef& d : kLines) {
        if (!(d.forms & form)) continue;
        QString section = QString::fromUtf16(d.section);
        if (section == QLatin1String("1")) section = income ? QStringLiteral("1.1") : QStringLiteral("1.2");
        // Sections 1.1 and 2.1.1 belong to "Доходы", 2.1.2 also needs a trade fee, and whatever is
        // not named here counts as "Доходы минус расходы". A new section for "Доходы" must
        // therefore be added to this condition.
        const bool ours = section == QLatin1String("1.1") || section == QLatin1String("2.1.1") ? income
                          : section == QLatin1String("2.1.2")                                  ? tradeFee
                                                                                               : !income;
        if (!ours) continue;
        const QString caption = QString::fromUtf16(d.caption);
        for (int p = 0; p < d.periods; ++p) {
            // A single line is given the year. The entries for advance payments ignore this
            // argument and name their period themselves.
            const int period = d.periods == 1 ? kYear : p;
            // The code is padded to three digits: 10 becomes "010", and 110 at p = 2 becomes
            // "112". Only entries with four periods get the period added to the caption, since
            // their captions would otherwise be identical.
            lines.push_back({section, QStringLiteral("%1").arg(d.code + p, 3, 10, QLatin1Char('0')),
                             d.periods == 1 ? caption : caption + kPeriodSuffix[p], d.value(c, period)});
        }
    }
    return lines;
}

QString taxKbk(TaxObject object) {
    return object == TaxObject::Income ? kKbkIncome : kKbkIncomeLessExpenses;
}

QString missingOktmoText() {
    return QStringLiteral("не указан: страница «Налог» карточки книги");
}

std::vector<TaxNotice> taxNotices(const TaxInput& in, const TaxResult& r) {
    std::vector<TaxNotice> notices;
    // Stops short of kYear, whose tax is reported in the declaration.
    for (int p = kFirstQuarter; p < kYear; ++p) {
        const TaxPeriodRow& row = r.periods[size_t(p)];
        // payable is already net of the period before. With 1 000, 800 and 2 500 due for the three
        // cumulative periods, it is 1 000, 0 and 1 700, so there are notices for the first and the
        // third and none for the second.
        if (!(row.payable > Money())) continue;
        // The period code ends in p + 1, as the enum counts from 0: 34/01 to 34/03. An empty OKTMO
        // is passed on as it is, and noticeText puts the hint in its place. The deadline is an
        // invalid date when the year has no rules.
        notices.push_back({taxKbk(in.settings.object), in.settings.oktmo, QStringLiteral("34/0%1").arg(p + 1),
                           in.year, roundedTo(row.payable, kRouble), row.noticeDeadline});
    }
    return notices;
}

QString noticeText(const TaxNotice& n) {
    const QString nl = QStringLiteral("\n");
    // The sum is written as bare digits, without the grouping of wholeRoublesText. The division is
    // exact because taxNotices has already rounded the amount; kopecks in a notice built elsewhere
    // would be cut off. An invalid deadline leaves nothing after its label.
    return QStringLiteral("КБК: ") + n.kbk + nl + QStringLiteral("ОКТМО: ") +
           (n.oktmo.isEmpty() ? missingOktmoText() : n.oktmo) + nl + QStringLiteral("Отчетный период: ") +
           n.periodCode + nl + QStringLiteral("Отчетный год: ") + QString::number(n.year) + nl +
           QStringLiteral("Сумма: ") + QString::number(n.amount.units() / kRouble.units()) + nl +
           QStringLiteral("Представить не позднее: ") + n.deadline.toString(QStringLiteral("dd.MM.yyyy"));
}
