// The book of income of a sole trader under the patent system: a title page with the patent and
// one section sheet listing the year's income with one total.

#include "BookBlocks.h"
#include "Functions.h"
#include "ReportFunctions.h"

using namespace Qt::StringLiterals;
using namespace reports;

namespace {

enum TemplateSheet { shTitle, shSection1 };

void writeTitlePage(BookRun& run) {
    xlsx::Sheet sheet = run.appendSheetCopy(shTitle);
    TitleCells cells{u"H15"_s, u"BB15"_s, u"BG15"_s, u"BJ15"_s, u"U18"_s, u"BB16"_s};
    cells.innRow = 24;
    cells.innStep = 2;
    cells.bankRow = 39;
    run.writeTitleFields(sheet, cells);
    sheet.setText(u"Q27"_s, run.bookValue(u"PATENT"_s));
    // Latin "c": the term must read exactly as in the books printed in earlier years.
    sheet.setText(u"O32"_s, u"c "_s + dateInWords(run.bookValue(u"DATE_S"_s)) + u" г."_s + u" по "_s +
                                dateInWords(run.bookValue(u"DATE_E"_s)) + u" г."_s);
}

void writeSection1(BookRun& run) {
    SectionWriter w(run.appendSheetCopy(shSection1), 5, 4);
    Query& rs = run.env.dm.getDbKnigaToQuery(0);
    const RecordFields f(rs);
    w.reserve(rs.recordCount() + 4);
    qint64 number = 0;
    Money total;
    for (rs.first(); !rs.eof(); rs.next()) {
        if (rs.field(f.type).asString() != u"+") continue;
        const Money summ = rs.field(f.summ).asMoney();
        w.writeRecord(++number,
                      recordDateDoc(rs.field(f.date).asString(), rs.field(f.docNum).asString(), u"\r\n"_s),
                      recordDescription(rs, f, false), summ, true);
        total += summ;
    }
    w.writeTotal(u"Итого за налоговый период"_s, total, nullptr);
}

} // namespace

void CreateKudirPsn(ReportEnv& env) {
    runReport(env, u"CreateKudirPsn"_s, [&] {
        BookRun run(env, u"kudir2024psn.bhtmp"_s);
        writeTitlePage(run);
        writeSection1(run);
        run.finish();
    });
}
