/*
 * Turns the tax settings of a book between what the user types, the values in TaxSettings and the
 * book's row in NALOG. Rates are held as whole hundredths of a percent and become fractional only
 * in the database and on screen. The parsing and checking functions touch no database, and
 * validateTaxSettings combines two of them into messages. The table must have been created or
 * extended by createTaxSettingsTable before the load and save functions run, as both count on its
 * latest column.
 */
#include "TaxSettings.h"

#include <cmath>

#include <QLocale>
#include <QRegularExpression>

#include "Database.h"
#include "Query.h"

bool parseTaxRate(const QString& text, int* hundredths) {
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})(?:[.,](\\d{1,2}))?$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch()) return false;
    QString fraction = m.captured(2);
    // The decimals are padded on the right so that they count as hundredths: "7,5" gives "50" and
    // 750. Unpadded it would give 705. A whole number such as "6" has no decimals and gets "00".
    while (fraction.size() < 2)
        fraction += QLatin1Char('0');
    const int value = m.captured(1).toInt() * 100 + fraction.toInt();
    // The pattern admits up to 99,99, so the 15 % limit needs its own test. On either failure the
    // caller's value is left untouched.
    if (value > 1500) return false;
    *hundredths = value;
    return true;
}

QString taxRateText(int hundredths) {
    QString s = QString::number(hundredths / 100);
    if (const int fraction = hundredths % 100) {
        // The decimals are padded on the left here, so 605 shows as 6,05 and not 6,5. The
        // separator is that of the default locale, and one trailing zero is dropped: 750 becomes
        // 7,50 and then 7,5.
        s += QLocale().decimalPoint() + QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0'));
        if (s.endsWith(QLatin1Char('0'))) s.chop(1);
    }
    return s;
}

bool isValidOktmo(const QString& text) {
    // The whole group is optional, which is what lets an empty text pass. Spaces are not trimmed,
    // so the caller has to pass the text without them.
    static const QRegularExpression re(QStringLiteral("^(\\d{8}|\\d{11})?$"));
    return re.match(text).hasMatch();
}

QString rateBasisOf(const QString& article, const QString& point, const QString& subpoint) {
    static const QRegularExpression re(QStringLiteral("^\\d{0,4}$"));
    QString basis;
    for (const QString& part : {article.trimmed(), point.trimmed(), subpoint.trimmed()}) {
        // One bad part discards the entire basis, while an empty part is accepted and becomes
        // "0000". Article 2, point 3 and no subpoint give "000200030000".
        if (!re.match(part).hasMatch()) return QString();
        basis += part.rightJustified(4, QLatin1Char('0'));
    }
    // Twelve zeros name no article, point or subpoint, so they count as no basis, whether the
    // parts were empty or typed as 0.
    return basis == QStringLiteral("000000000000") ? QString() : basis;
}

QStringList rateBasisParts(const QString& basis) {
    QStringList parts;
    for (int i = 0; i < 3; ++i) {
        // Reading each group of four as a number removes the padding: "0002" gives "2". "0000", or
        // an empty basis, gives 0 and so an empty part.
        const int n = basis.mid(i * 4, 4).toInt();
        parts << (n > 0 ? QString::number(n) : QString());
    }
    return parts;
}

QStringList validateTaxSettings(const QString& rateText, const QString& oktmo) {
    QStringList errors;
    int rate = 0;
    // Only the verdict matters here; the parsed rate is dropped, and the caller parses again to
    // obtain it.
    if (!parseTaxRate(rateText, &rate))
        errors << QStringLiteral("Ставка налога — число от 0 до 15, не более двух знаков после запятой");
    if (!isValidOktmo(oktmo)) errors << QStringLiteral("ОКТМО — 8 или 11 цифр");
    return errors;
}

void createTaxSettingsTable(Database& db) {
    // Keyed by the book; the settings go with the book when it is deleted.
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS \"NALOG\" (\n"
                           "\t\"YEAR_ID\"\tINTEGER NOT NULL,\n"
                           "\t\"OBJ\"\ttinyint(1) NOT NULL DEFAULT 1,\n"
                           "\t\"STAVKA\"\tdecimal(4, 2) NOT NULL,\n"
                           "\t\"RABOT\"\ttinyint(1) NOT NULL DEFAULT 0,\n"
                           "\t\"OKTMO\"\tvarchar(11) DEFAULT NULL,\n"
                           "\t\"FIKS_KV1\"\ttinyint(1) NOT NULL DEFAULT 0,\n"
                           "\tFOREIGN KEY(\"YEAR_ID\") REFERENCES \"S_YEAR\"(\"ID\") ON DELETE CASCADE,\n"
                           "\tPRIMARY KEY(\"YEAR_ID\")\n"
                           ");\n"));
    // Files made before the basis of a reduced rate was kept lack its column.
    bool hasBasis = false;
    // SQLite has no "add column if missing", so the column list is read first. The CREATE above
    // does not name STAVKA_OSN either, so a new table gets it by the same route, and a second call
    // finds it and changes nothing.
    Query q(db);
    q.setSql(QStringLiteral("SELECT name FROM pragma_table_info('NALOG')"));
    q.openForward();
    for (; !q.eof(); q.next())
        hasBasis = hasBasis || q.field(0).asString() == QLatin1String("STAVKA_OSN");
    if (!hasBasis)
        db.exec(QStringLiteral("ALTER TABLE NALOG ADD COLUMN \"STAVKA_OSN\" varchar(12) DEFAULT NULL"));
}

std::optional<TaxSettings> loadTaxSettings(Database& db, int yearId) {
    Query q(db);
    // The fields are read by name below, so it does not matter that STAVKA_OSN was appended as the
    // last column.
    q.setSql(QStringLiteral("SELECT * FROM NALOG WHERE YEAR_ID = %1").arg(yearId));
    q.open();
    if (q.eof()) return std::nullopt;
    TaxSettings s;
    // Any stored value other than 2 is read as the income object, so an unknown number never
    // reaches the enum.
    s.object = q.field(QStringLiteral("OBJ")).asInteger() == int(TaxObject::IncomeLessExpenses)
                   ? TaxObject::IncomeLessExpenses
                   : TaxObject::Income;
    // Rounding is needed because the product may fall just short of the whole number: 1.15 * 100.0
    // is slightly under 115, and plain truncation would load 114.
    s.rate = int(std::llround(q.field(QStringLiteral("STAVKA")).asFloat() * 100.0));
    s.employees = q.field(QStringLiteral("RABOT")).asInteger() != 0;
    s.oktmo = q.field(QStringLiteral("OKTMO")).asString();
    s.fixedContributionsFromQ1 = q.field(QStringLiteral("FIKS_KV1")).asInteger() != 0;
    s.rateBasis = q.field(QStringLiteral("STAVKA_OSN")).asString();
    return s;
}

void saveTaxSettings(Database& db, int yearId, const TaxSettings& settings) {
    Query q(db);
    q.add(QStringLiteral("INSERT INTO NALOG(YEAR_ID, OBJ, STAVKA, RABOT, OKTMO, FIKS_KV1, STAVKA_OSN)"));
    q.add(QStringLiteral("VALUES(:fYEAR_ID, :fOBJ, :fSTAVKA, :fRABOT, :fOKTMO, :fFIKS_KV1, :fSTAVKA_OSN)"));
    // The conflict on the primary key turns the insert into an update of the same row, so one
    // statement serves both the first save and later ones. A new column has to be added to the
    // insert list, the values and this update list, or later saves would not change it.
    q.add(QStringLiteral("ON CONFLICT(YEAR_ID) DO UPDATE SET OBJ = excluded.OBJ, STAVKA = excluded.STAVKA,"));
    q.add(QStringLiteral("RABOT = excluded.RABOT, OKTMO = excluded.OKTMO, FIKS_KV1 = excluded.FIKS_KV1,"));
    q.add(QStringLiteral("STAVKA_OSN = excluded.STAVKA_OSN"));
    q.setParam(QStringLiteral("fYEAR_ID"), yearId);
    q.setParam(QStringLiteral("fOBJ"), int(settings.object));
    // Stored in per cent, so 750 is written as 7.5; the load multiplies by 100 again.
    q.setParam(QStringLiteral("fSTAVKA"), double(settings.rate) / 100.0);
    q.setParam(QStringLiteral("fRABOT"), settings.employees ? 1 : 0);
    // An empty code is stored as NULL, the column's default, and not as an empty text.
    q.setParam(QStringLiteral("fOKTMO"), settings.oktmo.isEmpty() ? QVariant() : QVariant(settings.oktmo));
    q.setParam(QStringLiteral("fFIKS_KV1"), settings.fixedContributionsFromQ1 ? 1 : 0);
    q.setParam(QStringLiteral("fSTAVKA_OSN"),
               settings.rateBasis.isEmpty() ? QVariant() : QVariant(settings.rateBasis));
    q.execute();
}
