// The book of income of a sole trader under the patent system: a title page with the patent and
// one section sheet listing the year's income with one total.

#include "BookBlocks.h"
#include "Functions.h"
#include "ReportFunctions.h"

using namespace Qt::StringLiterals;
using namespace reports;

namespace {

enum TemplateSheet { shTitle, shSection1 };

// The patent's term: its first and last day, each null when the book leaves it empty or unreadable.
struct Term {
    QDate from, to;
};

Term readTerm(const BookRun& run) {
    const auto day = [&run](const QString& key) {
        const QDate d = strToDateFmt(u"DD.MM.YYYY"_s, run.bookValue(key).trimmed());
        return d == zeroDate() ? QDate() : d;
    };
    return {day(u"DATE_S"_s), day(u"DATE_E"_s)};
}

// "c 1 февраля 2024 г. по 31 декабря 2024 г.", or the part that is known.
QString termText(const Term& t) {
    const auto words = [](const QDate& d) { return dateInWords(d.toString(u"dd.MM.yyyy"_s)) + u" г."_s; };
    // Latin "c": the term must read exactly as in the books printed in earlier years.
    QStringList parts;
    if (t.from.isValid()) parts << u"c "_s + words(t.from);
    if (t.to.isValid()) parts << u"по "_s + words(t.to);
    return parts.join(u' ');
}

void writeTitlePage(BookRun& run, const Term& term) {
    xlsx::Sheet sheet = run.appendSheetCopy(shTitle);
    TitleCells cells{u"H15"_s, u"BB15"_s, u"BG15"_s, u"BJ15"_s, u"U18"_s, u"BB16"_s};
    cells.innRow = 24;
    cells.innStep = 2;
    cells.bankRow = 39;
    run.writeTitleFields(sheet, cells);
    sheet.setText(u"Q27"_s, run.bookValue(u"PATENT"_s));
    if (const QString text = termText(term); !text.isEmpty()) sheet.setText(u"O32"_s, text);
}

// The income of the patent's term: the book records the income of the patent activity, whose tax
// period is the term. A side of the term the book leaves open does not limit it.
void writeSection1(BookRun& run, const Term& term) {
    SectionWriter w(run.appendSheetCopy(shSection1), 5, 4);
    const qint64 count = run.env.dm.countKniga(0);
    run.progress.stage(0, 1, count);
    w.reserve(int(count) + 4);
    qint64 number = 0;
    Money total;
    // Rows are written as they are stepped: a year of a million records is never held whole.
    if (const auto rows = run.env.dm.getDbKnigaStepped(0)) {
        SteppedStatement& rs = *rows;
        const RecordFields f(rs);
        while (rs.step()) {
            run.progress.step();
            if (rs.text(f.type) != "+") continue;
            if (term.from.isValid() || term.to.isValid()) {
                const std::string_view iso = rs.text(f.date);
                const QDate date = isoToDate(QString::fromUtf8(iso.data(), qsizetype(iso.size())));
                if ((term.from.isValid() && date < term.from) || (term.to.isValid() && date > term.to))
                    continue;
            }
            const Money summ = rs.money(f.summ);
            w.writeRecord(++number, rs, f, false, summ, true);
            total += summ;
        }
    }
    w.writeTotal(u"Итого за налоговый период"_s, total, nullptr);
}

} // namespace

void CreateKudirPsn(ReportEnv& env) {
    runReport(env, u"CreateKudirPsn"_s, [&](JobProgress& progress) {
        BookRun run(env, progress, u"kudir2024psn.bhtmp"_s);
        const Term term = readTerm(run);
        writeTitlePage(run, term);
        writeSection1(run, term);
        return run.finish();
    });
}
