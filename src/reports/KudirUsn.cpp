// The book of income and expenses of the simplified tax system, in its two variants: "Доходы"
// (income only, with the trade-fee sheet) and "Доходы, уменьшенные на величину расходов" (income
// and expenses, with the reference to section I, section II and section III).

#include <algorithm>
#include <vector>

#include "BookBlocks.h"
#include "ReportFunctions.h"
#include "TaxCalculation.h"
#include "TaxMoney.h"
#include "TaxRules.h"

using namespace Qt::StringLiterals;
using namespace reports;

namespace {

enum TemplateSheet { shTitle, shSection1, shReference, shSection2, shSection3, shTradeFees };

const QString kQuarterName[] = {{}, u"I"_s, u"II"_s, u"III"_s, u"IV"_s};
// The period that ends with the quarter: the cumulative totals and the section II captions.
const QString kCumulativeName[] = {{}, {}, u"полугодие"_s, u"9 месяцев"_s, u"год"_s};
const QString kQuarterEnd[] = {{}, u"31.03."_s, u"30.06."_s, u"30.09."_s, u"31.12."_s};

// The caption of a sheet that covers the whole tax year: "за 2024 год".
QString yearCaption(const QString& year) {
    return u"за "_s + year + u" год"_s;
}

// "020" to "110": the lines of section III, each a year (G) and that year's loss (S).
QString lossKey(int k) {
    return k >= 10 ? QString::number(k) + u'0' : u"0"_s + QString::number(k) + u'0';
}

struct Amounts {
    Money inc[5];
    Money exp[5];
    Money incTo(int q) const {
        Money m;
        for (int i = 1; i <= q; ++i)
            m += inc[i];
        return m;
    }
    Money expTo(int q) const {
        Money m;
        for (int i = 1; i <= q; ++i)
            m += exp[i];
        return m;
    }
};

// Numeric book values read before anything is written, so a bad value stops the run at once.
struct LossFigures {
    Money r1s030;
    Money s[12]; // s[k] is the amount of line lossKey(k), k from 2 to 11
};

LossFigures readLossFigures(const BookRun& run) {
    LossFigures f;
    f.r1s030 = dictMoney(run.book, u"R1S030"_s);
    for (int k = 2; k <= 11; ++k)
        f.s[k] = dictMoney(run.book, u"S"_s + lossKey(k));
    return f;
}

void writeTitlePage(BookRun& run, bool withExpenses) {
    xlsx::Sheet sheet = run.appendSheetCopy(shTitle);
    const QString type = run.orgValue(u"TYPE"_s);
    TitleCells cells{u"D9"_s, u"Z9"_s, u"AB9"_s, u"AD9"_s, u"M11"_s, u"Z14"_s};
    cells.innRow = type == u"ip" ? 20 : 17;
    cells.bankRow = 30;
    run.writeTitleFields(sheet, cells);
    if (type == u"ul") writeCharsAcross(sheet, run.orgValue(u"KPP"_s), 17, 13, 1);
    sheet.setText(u"I22"_s, withExpenses ? u"Доходы, уменьшенные на величину расходов"_s : u"Доходы"_s);
}

void writeSection1(BookRun& run, bool withExpenses, Amounts& a) {
    const QString year = run.bookValue(u"YEAR"_s);
    qint64 number = 0;
    // Rows are written as they are stepped, their texts in UTF-8 as SQLite holds them and the sheet
    // stores them: a year of a million records is never held whole.
    const auto rows = run.env.dm.getDbKnigaAndTorgStepped();
    const auto counts = run.env.dm.countKnigaAndTorg();
    // Under the object "Доходы" expenses do not exist: no asset line, nothing in column 5.
    const std::vector<Money> assets =
        withExpenses ? run.env.dm.getDbAktivItogKVA(std::vector<int>{1, 2, 3, 4}) : std::vector<Money>();
    // Under "Доходы" column 5 shows the contributions that reduce the tax, on the days they were paid
    // (the filling order of 2024, point 11).
    const std::vector<ContributionPayment> contributions =
        withExpenses ? std::vector<ContributionPayment>()
                     : run.env.dm.contributionPayments(run.bookValue(u"ID"_s).toInt());
    for (int q = 1; q <= 4; ++q) {
        SectionWriter w(run.appendPeriodCopy(shSection1, q), 5, 5);
        qint64 count = 0;
        if (counts) {
            counts->restart(q);
            const DbValue n = counts->step() ? counts->value(0) : DbValue();
            count = Field(&n).asInteger();
        }
        run.progress.stage(q - 1, 4, count);
        w.reserve(int(count) + 10);
        if (rows) {
            SteppedStatement& rs = *rows;
            rs.restart(q);
            const RecordFields f(rs);
            while (rs.step()) {
                run.progress.step();
                const bool income = rs.text(f.type) == "+";
                if (!withExpenses && !income) continue;
                const Money summ = rs.money(f.summ);
                w.writeRecord(++number, rs, f, true, summ, income);
                (income ? a.inc[q] : a.exp[q]) += summ;
            }
        }
        for (const ContributionPayment& c : contributions) {
            if (c.date.year() != year.toInt() || (c.date.month() + 2) / 3 != q) continue;
            w.writeRecord(++number, recordDateDoc(c.date.toString(Qt::ISODate), c.document, u"\r\n"_s),
                          u"Страховые взносы, уменьшающие налог"_s, c.amount, false);
            a.exp[q] += c.amount;
        }
        if (withExpenses && assets[size_t(q - 1)] > Money()) {
            w.writeRecord(++number, kQuarterEnd[q] + year, u"Расходы на ОС и НМА"_s, assets[size_t(q - 1)],
                          false);
            a.exp[q] += assets[size_t(q - 1)];
        }
        const Money exp = a.expTo(q);
        // Under "Доходы" column 5 totals the contributions.
        w.writeTotal(u"Итого за "_s + kQuarterName[q] + u" квартал"_s, a.inc[q], &a.exp[q]);
        if (q >= 2) w.writeTotal(u"Итого за "_s + kCumulativeName[q], a.incTo(q), &exp);
    }
}

void writeNumberOrDash(xlsx::Sheet& sheet, const QString& ref, Money m) {
    if (m > Money())
        sheet.setNumber(ref, m.toDouble());
    else
        sheet.setText(ref, u"-"_s);
}

void writeReference(BookRun& run, Money inc, Money exp, Money r) {
    xlsx::Sheet sheet = run.appendSheetCopy(shReference);
    sheet.setNumber(u"E2"_s, inc.toDouble());
    sheet.setNumber(u"E3"_s, exp.toDouble());
    sheet.setNumber(u"E4"_s, r.toDouble());
    writeNumberOrDash(sheet, u"E5"_s, inc - exp - r);
    writeNumberOrDash(sheet, u"E8"_s, exp + r - inc);
}

// A copy of section II per reporting period (I квартал, полугодие, 9 месяцев) and one for the year,
// each listing every asset in use by the period's end.
void writeSection2(BookRun& run) {
    const QString year = run.bookValue(u"YEAR"_s);
    const TDM::Rows assets = run.env.dm.getDbAktivToQuery(0);
    for (int q = 1; q <= 4; ++q) {
        xlsx::Sheet sheet = run.appendPeriodCopy(shSection2, q);
        const QString period = q == 1 ? u"I квартал"_s : kCumulativeName[q];
        writeSectionCaption(sheet, q == 4 ? yearCaption(year) : u"за "_s + period + u' ' + year + u" года"_s);
        writeAssetSection(sheet, *assets, QuarterRange{1, q}, q == 4);
    }
}

struct YearLoss {
    QString year;
    Money amount;
};

// What remains of the earlier losses once `used` of them reduced this year's base: the oldest are
// used first, and a loss used in full is gone.
std::vector<YearLoss> oldestFirst(std::vector<YearLoss> losses) {
    // A year that does not read as a number counts as the oldest.
    std::stable_sort(losses.begin(), losses.end(),
                     [](const YearLoss& a, const YearLoss& b) { return a.year.toInt() < b.year.toInt(); });
    return losses;
}

std::vector<YearLoss> remainingLosses(const std::vector<YearLoss>& losses, Money used) {
    std::vector<YearLoss> left;
    for (const YearLoss& l : losses) {
        const Money take = std::min(used, l.amount);
        used -= take;
        if (l.amount - take > Money()) left.push_back({l.year, l.amount - take});
    }
    return left;
}

// Year and amount pairs two rows apart from `row`, year in B, amount in E.
void writeLosses(xlsx::Sheet& sheet, const std::vector<YearLoss>& losses, int row) {
    for (const YearLoss& l : losses) {
        sheet.setNumber(4, row, l.amount.toDouble());
        sheet.setText(1, row, l.year);
        row += 2;
    }
}

void writeSection3(BookRun& run, const LossFigures& f, Money income, Money base, Money loss) {
    xlsx::Sheet sheet = run.appendSheetCopy(shSection3);
    const QString year = run.bookValue(u"YEAR"_s);
    sheet.setText(u"A1"_s, sheet.text(u"A1"_s) + u"\r\n"_s + yearCaption(year));

    // Lines 020 to 110: the earlier losses, oldest first as in lines 160 to 250, packed one under
    // another.
    std::vector<YearLoss> earlier;
    Money prevLosses;
    for (int k = 2; k <= 11; ++k) {
        if (!(f.s[k] > Money())) continue;
        earlier.push_back({run.bookValue(u"G"_s + lossKey(k)), f.s[k]});
        prevLosses += f.s[k];
    }
    earlier = oldestFirst(std::move(earlier));
    writeLosses(sheet, earlier, 6);

    // Taken only where they lower the tax, as the tax calculation takes them: with the minimum tax due
    // anyway they stay carried forward.
    const int bookId = run.bookValue(u"ID"_s).toInt();
    const std::optional<TaxSettings> settings = run.env.dm.taxSettings(bookId);
    const int rate = settings ? settings->rate : standardRate(year.toInt(), TaxObject::IncomeLessExpenses);
    const Money thisLoss = std::max(loss, Money());
    const Money used = base > Money() ? earlierLossTaken(roundedTo(income, kRouble), roundedTo(base, kRouble),
                                                         roundedTo(prevLosses, kRouble), rate)
                                      : Money();
    sheet.setNumber(u"E4"_s, prevLosses.toDouble());
    if (base > Money()) sheet.setNumber(u"E26"_s, base.toDouble());
    sheet.setNumber(u"E27"_s, used.toDouble());
    sheet.setNumber(u"E28"_s, thisLoss.toDouble());
    sheet.setNumber(u"E29"_s, (prevLosses - used + thisLoss).toDouble());

    // Lines 160 to 250: what may be carried forward, this year's loss last. The form has ten
    // lines; should eleven losses remain, the oldest, whose ten years end with this one, goes.
    std::vector<YearLoss> carried = remainingLosses(earlier, used);
    if (thisLoss > Money()) carried.push_back({year, thisLoss});
    if (carried.size() > 10) carried.erase(carried.begin(), carried.end() - 10);
    writeLosses(sheet, carried, 31);
}

void writeTradeFees(BookRun& run) {
    const int labelStyle = run.templateStyle(shSection1, 2, 5);
    xlsx::Sheet sheet = run.appendSheetCopy(shTradeFees);
    sheet.setText(u"A1"_s, sheet.text(u"A1"_s) + u"\r\n"_s + yearCaption(run.bookValue(u"YEAR"_s)));
    SectionWriter w(sheet, 4, 4);
    const int sumStyle = w.firstRowStyle(3);
    qint64 number = 0;
    Money total[5];
    for (int q = 1; q <= 4; ++q) {
        const TDM::Rows rows = run.env.dm.getDbTorgToQuery(q);
        Query& rs = *rows;
        const int fDate = fieldIndex(rs, u"DATE"_s), fDoc = fieldIndex(rs, u"DOC_NUM"_s),
                  fPeriod = fieldIndex(rs, u"PERIOD"_s), fSumm = fieldIndex(rs, u"SUMM"_s);
        w.reserve(rs.recordCount() + 2);
        for (rs.first(); !rs.eof(); rs.next()) {
            const Money summ = rs.field(fSumm).asMoney();
            w.writeRecord(++number,
                          recordDateDoc(rs.field(fDate).asString(), rs.field(fDoc).asString(), u", "_s),
                          rs.field(fPeriod).asString(), summ, true);
            total[q] += summ;
        }
        w.writeTotal(u"Итого за "_s + kQuarterName[q] + u" квартал"_s, total[q], nullptr, labelStyle,
                     sumStyle, 0);
        if (q >= 2) {
            Money cumulative;
            for (int i = 1; i <= q; ++i)
                cumulative += total[i];
            w.writeTotal(u"Итого за "_s + kCumulativeName[q], cumulative, nullptr, labelStyle, sumStyle, 0);
        }
    }
}

} // namespace

void CreateKudirUsn(ReportEnv& env, bool withExpenses) {
    runReport(env, u"CreateKudirUsn"_s, [&](JobProgress& progress) {
        BookRun run(env, progress, u"kudir2024usn.bhtmp"_s);
        LossFigures figures;
        if (withExpenses) figures = readLossFigures(run);
        writeTitlePage(run, withExpenses);
        Amounts a;
        writeSection1(run, withExpenses, a);
        if (withExpenses) {
            const Money inc = a.incTo(4), exp = a.expTo(4), r = figures.r1s030;
            writeReference(run, inc, exp, r);
            writeSection2(run);
            writeSection3(run, figures, inc, inc - exp - r, exp + r - inc);
        } else {
            writeTradeFees(run);
        }
        return run.finish();
    });
}
