// The book of income and expenses of the unified agricultural tax: built like the simplified-system
// book with expenses, but by half-years and without the reference sheet, section III and trade fees.

#include "BookBlocks.h"
#include "ReportFunctions.h"

using namespace Qt::StringLiterals;
using namespace reports;

namespace {

enum TemplateSheet { shTitle, shSection1, shSection2 };

const QString kHalfName[] = {{}, u"I"_s, u"II"_s};
const QString kHalfEnd[] = {{}, u"30.06."_s, u"31.12."_s};
// The period selector of the data module's queries for a half-year.
int halfYearKV(int h) {
    return 20 + h;
}

void writeTitlePage(BookRun& run) {
    xlsx::Sheet sheet = run.appendSheetCopy(shTitle);
    TitleCells cells{u"H16"_s, u"BB16"_s, u"BG16"_s, u"BJ16"_s, u"U19"_s, u"BB17"_s};
    cells.innRow = 25;
    cells.innStep = 2;
    cells.bankRow = 31;
    run.writeTitleFields(sheet, cells);
}

void writeSection1(BookRun& run) {
    const QString year = run.bookValue(u"YEAR"_s);
    qint64 number = 0;
    Money inc[3], exp[3];
    const std::vector<Money> assets =
        run.env.dm.getDbAktivItogKVA(std::vector<int>{halfYearKV(1), halfYearKV(2)});
    for (int h = 1; h <= 2; ++h) {
        SectionWriter w(run.appendPeriodCopy(shSection1, h), 5, 5);
        const qint64 count = run.env.dm.countKniga(halfYearKV(h));
        run.progress.stage(h - 1, 2, count);
        w.reserve(int(count) + 10);
        // Rows are written as they are stepped: a year of a million records is never held whole.
        if (const auto rows = run.env.dm.getDbKnigaStepped(halfYearKV(h))) {
            SteppedStatement& rs = *rows;
            const RecordFields f(rs);
            while (rs.step()) {
                run.progress.step();
                const bool income = rs.text(f.type) == "+";
                const Money summ = rs.money(f.summ);
                w.writeRecord(++number, rs, f, false, summ, income);
                (income ? inc[h] : exp[h]) += summ;
            }
        }
        if (assets[size_t(h - 1)] > Money()) {
            w.writeRecord(++number, kHalfEnd[h] + year, u"Расходы на ОС и НМА"_s, assets[size_t(h - 1)],
                          false);
            exp[h] += assets[size_t(h - 1)];
        }
        w.writeTotal(u"Итого за "_s + kHalfName[h] + u" полугодие"_s, inc[h], &exp[h]);
        if (h == 2) {
            const Money yearExp = exp[1] + exp[2];
            w.writeTotal(u"Итого за год"_s, inc[1] + inc[2], &yearExp);
        }
    }
}

// A copy for the first half-year and one for the year, each listing the assets in use by its end
// with their half-year shares of it: the cost is taken in equal parts over the half-years of use from
// commissioning, as section I counts it.
void writeSection2(BookRun& run) {
    const QString year = run.bookValue(u"YEAR"_s);
    for (int h = 1; h <= 2; ++h) {
        xlsx::Sheet sheet = run.appendPeriodCopy(shSection2, h);
        writeSectionCaption(sheet,
                            h == 1 ? u"за I полугодие "_s + year + u" года"_s : u"за "_s + year + u" год"_s);
        writeAssetSection(sheet, *run.env.dm.getDbAktivToQuery(0), QuarterRange{1, 2 * h}, false, true);
    }
}

} // namespace

void CreateKudirEsn(ReportEnv& env) {
    runReport(env, u"CreateKudirEsn"_s, [&](JobProgress& progress) {
        BookRun run(env, progress, u"kudir2024esn.bhtmp"_s);
        writeTitlePage(run);
        writeSection1(run);
        writeSection2(run);
        return run.finish();
    });
}
