#include "StatementImport.h"

#include "DataM.h"
#include "Functions.h"
#include "Job.h"
#include "PreparedStatement.h"

namespace {

// The register's duplicate check: a row stored before the import (ID up to :fLAST) in any book with
// this date, amount and type, any of up to three client texts, and this document number when there
// is one. DATE and SUMM lead the KNIGA_DATE_SUMM index.
QString duplicateSql(bool withNum) {
    return QStringLiteral("SELECT 1 FROM KNIGA WHERE DATE = :fDATE AND SUMM = :fSUMM AND TYPE = :fTYPE "
                          "AND CLIENT IN (:fCLIENT1, :fCLIENT2, :fCLIENT3) AND ID <= :fLAST") +
           (withNum ? QStringLiteral(" AND DOC_NUM = :fDOC_NUM") : QString()) + QStringLiteral(" LIMIT 1");
}

// The date as dateToIso writes it, made in one go for the four-digit years books hold.
QString isoDate(const QDate& date) {
    const int y = date.year(), m = date.month(), d = date.day();
    if (y < 1000 || y > 9999) return dateToIso(date);
    QString text(10, Qt::Uninitialized);
    char16_t* p = reinterpret_cast<char16_t*>(text.data());
    const auto put = [&p](int value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10)
            p[i] = char16_t(u'0' + value % 10);
        p += width;
    };
    put(y, 4);
    *p++ = u'-';
    put(m, 2);
    *p++ = u'-';
    put(d, 2);
    return text;
}

} // namespace

int bookYear(TDM& dm, int idYEAR) {
    return dm.bookYear(idYEAR);
}

KnigaImport::KnigaImport(TDM& dm, int idYEAR, JobProgress* progress)
    : dm_(dm), progress_(progress), year_(bookYear(dm, idYEAR)), yearText_(QString::number(year_)),
      withNum_(dm.prepare(duplicateSql(true))), withoutNum_(dm.prepare(duplicateSql(false))),
      client_(dm.prepare(QStringLiteral(
          "SELECT NIK FROM S_CLIENT WHERE INN = :fINN AND NIK IS NOT NULL ORDER BY ID LIMIT 1"))),
      insert_(dm.prepare(QStringLiteral("INSERT INTO KNIGA (YEAR_ID, KV, TYPE, CLIENT, DATE, DOC_NUM, SUMM, "
                                        "OSNOV) VALUES (:fYEAR_ID, :fKV, :fTYPE, :fCLIENT, :fDATE, "
                                        ":fDOC_NUM, :fSUMM, :fOSNOV)"))) {
    lastId_ = dm.prepare(QStringLiteral("SELECT coalesce(max(ID), 0) FROM KNIGA"))
                  ->firstText()
                  .value_or(QString())
                  .toLongLong();
    for (PreparedStatement* q : {withNum_.get(), withoutNum_.get()})
        q->bind(QStringLiteral("fLAST"), lastId_);
    insert_->bind(QStringLiteral("fYEAR_ID"), idYEAR);
    const auto checkParams = [](const PreparedStatement& q, bool withNum) {
        const auto p = [&q](const char* name) { return q.parameter(QLatin1String(name)); };
        return CheckParams{
            p("fDATE"), withNum ? p("fDOC_NUM") : 0, p("fSUMM"), p("fCLIENT1"), p("fCLIENT2"), p("fCLIENT3"),
            p("fTYPE")};
    };
    check_ = {checkParams(*withNum_, true), checkParams(*withoutNum_, false)};
    const auto p = [this](const char* name) { return insert_->parameter(QLatin1String(name)); };
    insertParams_ = {p("fKV"), p("fTYPE"), p("fCLIENT"), p("fDATE"), p("fDOC_NUM"), p("fSUMM"), p("fOSNOV")};
}

KnigaImport::~KnigaImport() = default;

void KnigaImport::add(const StatementEntry& e) {
    QString client;
    if (e.byInn && !e.inn.trimmed().isEmpty()) {
        auto it = clientByInn_.constFind(e.inn);
        if (it == clientByInn_.constEnd()) {
            client_->bind(QStringLiteral("fINN"), e.inn);
            it = clientByInn_.insert(e.inn, client_->firstText().value_or(QString()).trimmed());
        }
        client = *it;
    }
    if (client.isEmpty()) client = e.nameLine.trimmed();

    const QString date = isoDate(e.date);
    const QString num = e.docNum.value_or(QString());
    const QStringView nameTrimmed = QStringView(e.nameLine).trimmed();
    // A document imported before its client had this INN in the book was stored under the bank's name
    // text: as the file writes it, or trimmed as this import stores it.
    const bool withNum = !num.isEmpty();
    PreparedStatement& q = withNum ? *withNum_ : *withoutNum_;
    const CheckParams& c = check_[withNum ? 0 : 1];
    q.bindText(c.date, date);
    if (withNum) q.bindText(c.num, num);
    q.bindText(c.summ, e.summ);
    q.bindText(c.client1, client);
    q.bindText(c.client2, e.nameLine);
    q.bindText(c.client3, nameTrimmed);
    q.bindText(c.type, e.type);
    if (!q.firstText()) {
        PreparedStatement& insert = *insert_;
        const InsertParams& i = insertParams_;
        insert.bindInt(i.kv, getDatePart(4, e.date));
        insert.bindText(i.type, e.type);
        insert.bindText(i.client, client);
        insert.bindText(i.date, date);
        if (e.docNum)
            insert.bindText(i.num, *e.docNum);
        else
            insert.bindNull(i.num);
        insert.bindText(i.summ, e.summ);
        insert.bindText(i.osnov, e.purpose);
        insert.execute();
        ++written_;
        if (!date.startsWith(yearText_)) ++otherYears_;
    }
    if (progress_) progress_->step(0);
}

void KnigaImport::clear() {
    const auto drop = dm_.prepare(QStringLiteral("DELETE FROM KNIGA WHERE ID > :fLAST"));
    drop->bind(QStringLiteral("fLAST"), lastId_);
    drop->execute();
    written_ = otherYears_ = 0;
}

void KnigaImport::dropOtherYears() {
    const auto drop = dm_.prepare(
        QStringLiteral("DELETE FROM KNIGA WHERE ID > :fLAST AND substr(DATE, 1, length(:fYEAR)) <> :fYEAR"));
    drop->bind(QStringLiteral("fLAST"), lastId_);
    drop->bind(QStringLiteral("fYEAR"), yearText_);
    written_ -= drop->execute();
    otherYears_ = 0;
}
