/*
 * Writes a statement's entries into KNIGA as they arrive and remembers enough to take some of them
 * back before the caller commits. The highest ID found at construction divides the table: rows up
 * to it are the earlier records searched for duplicates, rows above it belong to this import and
 * are what the later counts, drops and summary work on. The drops come after the last add(), and
 * summary() comes last because it reads the rows that are left. No transaction is opened here, so
 * undoing a failed import is up to the caller.
 */
#include "StatementImport.h"

#include "DataM.h"
#include "Functions.h"
#include "Job.h"
#include "Money.h"
#include "PreparedStatement.h"

namespace {

// The register's duplicate check: the records stored before the import (ID up to :fLAST), in any
// book, that may be this document; a record with the same number, then the oldest, first. DATE and
// SUMM lead the KNIGA_DATE_SUMM index.
const char* const kDuplicateSql =
    "SELECT k.ID FROM KNIGA k LEFT JOIN KNIGA_BANK b ON b.KNIGA_ID = k.ID "
    "WHERE k.DATE IN (:fDATE, :fDOC_DATE) AND k.SUMM = :fSUMM AND k.TYPE = :fTYPE AND k.ID <= :fLAST "
    "AND (:fDOC_NUM = '' OR trim(coalesce(k.DOC_NUM, '')) IN ('', :fDOC_NUM)) "
    "AND (:fPARTY = '' OR b.PARTY IS NULL OR b.PARTY = :fPARTY) "
    "ORDER BY trim(coalesce(k.DOC_NUM, '')) = :fDOC_NUM DESC, k.ID";

// The date as dateToIso writes it, made in one go for the four-digit years books hold.
QString isoDate(const QDate& date) {
    const int y = date.year(), m = date.month(), d = date.day();
    // The code below writes exactly four year digits. An invalid QDate has year 0 and goes this
    // way too.
    if (y < 1000 || y > 9999) return dateToIso(date);
    QString text(10, Qt::Uninitialized);
    char16_t* p = reinterpret_cast<char16_t*>(text.data());
    const auto put = [&p](int value, int width) {
        // Digits are filled from the right, so 7 in a width of 2 becomes "07".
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

// What tells one document of a file from another: the amount as a number, "1500.50" and "1500.5" alike.
QString documentKey(const StatementEntry& e, const QString& date) {
    Money amount;
    // An amount that does not parse is compared by its text.
    const QString summ = Money::parse(e.summ, &amount) ? QString::number(amount.units()) : e.summ;
    return e.type + QLatin1Char('|') + date + QLatin1Char('|') + e.docNum.value_or(QString()) +
           QLatin1Char('|') + summ + QLatin1Char('|') + e.party;
}

qint64 count(TDM& dm, const QString& sql, qint64 lastId, const QString& yearText = QString()) {
    const auto q = dm.prepare(sql);
    q->bind(QStringLiteral("fLAST"), lastId);
    // A null year means that the query has no :fYEAR to bind.
    if (!yearText.isNull()) q->bind(QStringLiteral("fYEAR"), yearText);
    return q->firstText().value_or(QString()).toLongLong();
}

// Compares the leading characters of the date: for the year 2024, "2023-12-31" gives "2023" and
// counts as another year. The count and the delete share this condition, so the number shown to
// the user is the number removed.
const QString kOtherYear = QStringLiteral("substr(DATE, 1, length(:fYEAR)) <> :fYEAR");

} // namespace

int bookYear(TDM& dm, int idYEAR) {
    return dm.bookYear(idYEAR);
}

QString ImportSummary::text() const {
    QString s = QStringLiteral("Загружено в книгу: %1 (поступлений: %2, списаний: %3).")
                    .arg(income + expense)
                    .arg(income)
                    .arg(expense);
    const auto line = [&s](qint64 n, const QString& what) {
        if (n > 0) s += QStringLiteral("\r\n") + what + QStringLiteral(": %1.").arg(n);
    };
    line(already, QStringLiteral("Уже были в книге"));
    line(ownTransfers, QStringLiteral("Пропущены переводы между своими счетами"));
    line(noInn, QStringLiteral("Пропущены документы без ИНН плательщика и получателя"));
    line(otherYears, QStringLiteral("Пропущены документы не из %1 года").arg(year));
    return s;
}

KnigaImport::KnigaImport(TDM& dm, int idYEAR, JobProgress* progress)
    : dm_(dm), progress_(progress), year_(bookYear(dm, idYEAR)), yearText_(QString::number(year_)),
      check_(dm.prepare(QLatin1String(kDuplicateSql))),
      client_(dm.prepare(QStringLiteral(
          "SELECT NIK FROM S_CLIENT WHERE INN = :fINN AND NIK IS NOT NULL ORDER BY ID LIMIT 1"))),
      insert_(dm.prepare(QStringLiteral("INSERT INTO KNIGA (YEAR_ID, KV, TYPE, CLIENT, DATE, DOC_NUM, SUMM, "
                                        "OSNOV) VALUES (:fYEAR_ID, :fKV, :fTYPE, :fCLIENT, :fDATE, "
                                        ":fDOC_NUM, :fSUMM, :fOSNOV)"))),
      party_(dm.prepare(
          QStringLiteral("INSERT INTO KNIGA_BANK (KNIGA_ID, PARTY) VALUES (last_insert_rowid(), :fPARTY)"))) {
    // Must be read before the first insert. On an empty table it is 0, and every row then counts
    // as new.
    lastId_ = dm.prepare(QStringLiteral("SELECT coalesce(max(ID), 0) FROM KNIGA"))
                  ->firstText()
                  .value_or(QString())
                  .toLongLong();
    const QString orgInn = dm.prepare(QStringLiteral("SELECT INN FROM S_ORG ORDER BY rowid LIMIT 1"))
                               ->firstText()
                               .value_or(QString());
    if (!orgInn.trimmed().isEmpty()) ownInns_.insert(orgInn.trimmed());
    check_->bind(QStringLiteral("fLAST"), lastId_);
    insert_->bind(QStringLiteral("fYEAR_ID"), idYEAR);
    // Parameter positions are looked up once here, so that add() binds by position for each
    // document.
    const auto c = [this](const char* name) { return check_->parameter(QLatin1String(name)); };
    checkParams_ = {c("fDATE"), c("fDOC_DATE"), c("fDOC_NUM"), c("fSUMM"), c("fTYPE"), c("fPARTY")};
    const auto p = [this](const char* name) { return insert_->parameter(QLatin1String(name)); };
    insertParams_ = {p("fKV"), p("fTYPE"), p("fCLIENT"), p("fDATE"), p("fDOC_NUM"), p("fSUMM"), p("fOSNOV")};
    partyParam_ = party_->parameter(QStringLiteral("fPARTY"));
}

KnigaImport::~KnigaImport() = default;

void KnigaImport::add(const StatementEntry& e) {
    if (progress_) progress_->step(0);
    switch (e.kind) {
    case StatementEntry::Kind::OwnTransfer:
        ++ownTransfers_;
        return;
    case StatementEntry::Kind::NoInn:
        ++noInn_;
        return;
    case StatementEntry::Kind::Booked:
        break;
    }
    const QString date = isoDate(e.date);
    const QString num = e.docNum.value_or(QString()).trimmed();
    const CheckParams& c = checkParams_;
    PreparedStatement& check = *check_;
    check.bindText(c.date, date);
    // Without a separate document date both places in the IN list hold the booked date, so only
    // that day is searched.
    check.bindText(c.docDate, e.docDate.isValid() ? isoDate(e.docDate) : date);
    check.bindText(c.num, num);
    check.bindText(c.summ, e.summ);
    check.bindText(c.type, e.type);
    check.bindText(c.party, e.party);
    // The key is recorded before the register is searched, so a document already stored still
    // makes its next copy in the file a repeat. With one stored record and two copies in the file,
    // the first copy matches the record and counts as already there; the second finds it used, is
    // inserted and is listed as a repeat.
    const bool repeat = [&] {
        const QString key = documentKey(e, date);
        if (inFile_.contains(key)) return true;
        inFile_.insert(key);
        return false;
    }();
    // One stored record accounts for one document only: records matched earlier are passed over
    // and the next candidate is tried.
    if (const auto stored = check.firstInt([this](qint64 id) { return !matched_.contains(id); })) {
        matched_.insert(*stored);
        ++already_;
        return;
    }

    QString client;
    if (e.byInn && !e.inn.trimmed().isEmpty()) {
        auto it = clientByInn_.constFind(e.inn);
        // An INN without a client is cached as an empty name, so it is not searched for again
        // either.
        if (it == clientByInn_.constEnd()) {
            client_->bind(QStringLiteral("fINN"), e.inn);
            it = clientByInn_.insert(e.inn, client_->firstText().value_or(QString()).trimmed());
        }
        client = *it;
    }
    // Covers an entry without an INN, an INN unknown to the client book and a client whose name is
    // blank.
    if (client.isEmpty()) client = e.nameLine.trimmed();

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
    // Taken before the KNIGA_BANK insert, which can change the last inserted ID. That insert
    // itself uses last_insert_rowid(), so no other insert may come between it and the KNIGA row.
    const qint64 id = dm_.lastInsertId();
    if (!e.party.isEmpty()) {
        party_->bindText(partyParam_, e.party);
        party_->execute();
    }
    // A repeat is stored like any other document; its ID is kept so that dropRepeats() can delete
    // it if the user declines.
    if (repeat)
        repeats_ << Repeat{id,
                           e.name + QStringLiteral(" от ") + e.date.toString(QStringLiteral("dd.MM.yyyy")) +
                               QStringLiteral(" на сумму ") + QString(e.summ).replace(u'.', u',') +
                               QStringLiteral(" (") + client + QStringLiteral(")"),
                           !date.startsWith(yearText_)};
}

// `where` is appended to an existing condition, so it is empty or starts with " AND ". The ID
// bound keeps earlier records out of reach.
void KnigaImport::drop(const QString& where, const std::function<void(PreparedStatement&)>& bind) {
    const auto q = dm_.prepare(QStringLiteral("DELETE FROM KNIGA WHERE ID > :fLAST") + where);
    q->bind(QStringLiteral("fLAST"), lastId_);
    if (bind) bind(*q);
    q->execute();
}

// Brings the import back to its state before the first add(). The client cache stays, as it
// depends on the client book and not on the entries.
void KnigaImport::clear() {
    drop(QString(), {});
    already_ = ownTransfers_ = noInn_ = otherYearsDropped_ = 0;
    matched_.clear();
    inFile_.clear();
    repeats_.clear();
}

qint64 KnigaImport::otherYears() {
    return count(dm_, QStringLiteral("SELECT count(*) FROM KNIGA WHERE ID > :fLAST AND ") + kOtherYear,
                 lastId_, yearText_);
}

// The first copy in the file is never in the list. If three equal new documents got IDs 101, 102
// and 103, then 102 and 103 are deleted and 101 stays.
void KnigaImport::dropRepeats() {
    const auto q = dm_.prepare(QStringLiteral("DELETE FROM KNIGA WHERE ID = :fID"));
    for (const Repeat& r : repeats_) {
        q->bind(QStringLiteral("fID"), r.id);
        q->execute();
    }
    repeats_.clear();
}

void KnigaImport::dropOtherYears() {
    // Counted before the delete, after which the same query would give 0. Repeats have to be
    // dropped earlier, or those of other years would be included in this number.
    otherYearsDropped_ += otherYears();
    drop(QStringLiteral(" AND ") + kOtherYear,
         [this](PreparedStatement& q) { q.bind(QStringLiteral("fYEAR"), yearText_); });
}

ImportSummary KnigaImport::summary() {
    ImportSummary s;
    s.year = year_;
    s.already = already_;
    s.ownTransfers = ownTransfers_;
    s.noInn = noInn_;
    s.otherYears = otherYearsDropped_;
    const auto q = dm_.prepare(QStringLiteral("SELECT ID FROM KNIGA WHERE ID > :fLAST ORDER BY ID"));
    q->bind(QStringLiteral("fLAST"), lastId_);
    // The callback accepts no row, which makes firstInt() go through all of them while the IDs are
    // collected.
    q->firstInt([&s](qint64 id) {
        s.loaded.push_back(id);
        return false;
    });
    s.income =
        count(dm_, QStringLiteral("SELECT count(*) FROM KNIGA WHERE ID > :fLAST AND TYPE = '+'"), lastId_);
    // Whatever is not "+" counts as an expense: 10 rows with 7 receipts give 3.
    s.expense = qint64(s.loaded.size()) - s.income;
    return s;
}
