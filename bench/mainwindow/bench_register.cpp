// Times the refresh of the income and expense register (the income view's update: the statement through the
// shared query, the rows laid out under quarter headings, the totals, the view reset and its paint)
// against bare SQLite stepping through the same statement on the same connection, for registers of
// 1 000, 10 000 and 100 000 records of the active book; prints medians, their ratio and the peak
// memory of the process.

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include <sys/resource.h>
#include <time.h>

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

#include <sqlite3.h>

#include "BenchSupport.h"
#include "DataM.h"
#include "Dialogs.h"
#include "RegisterLayout.h"
#include "RegisterModel.h"
#include "RegisterView.h"
#include "SteppedStatement.h"
#include "StringGridModel.h"
#include "TfMain.h"

namespace {

double wallMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double timeMs(const std::function<void()>& f, int reps) {
    std::vector<double> t;
    for (int i = 0; i < reps; ++i) {
        const double start = cpuMs();
        f();
        t.push_back(cpuMs() - start);
    }
    return median(t);
}

void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

// A book with `n` income and expense records spread over the year, names and bases as people write them.
void fill(TDM& dm, int n) {
    dm.execute(Statement(
        QStringLiteral("INSERT INTO S_YEAR(NAME, YEAR, DATE, DEFLT) VALUES('КУДИР 2024', 2024, "
                       "'01.01.2024', '*'); INSERT INTO S_ORG(TYPE, NAME) VALUES('ip', 'Петров П.П.');")));
    sqlite3* db = dm.FDConn.handle();
    const char* sql = "INSERT INTO KNIGA(YEAR_ID, KV, TYPE, CLIENT, OPER, DATE, DOC_NUM, SUMM, OSNOV, UCHET) "
                      "VALUES(1, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db);
    static const char* firms[] = {"ООО Ромашка", "ИП Сидоров", "АО Восток",    "ООО Техснаб",
                                  "ПАО Связь",   "ООО Гермес", "ИП Кузнецова", "ООО Левобережье",
                                  "ЗАО Орион",   "ООО Звезда"};
    static const char* opers[] = {"Услуги", "Товар", "Аренда", "Зарплата", "Налог", "Комиссия банка"};
    std::mt19937 rnd(42);
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    for (int i = 0; i < n; ++i) {
        const int day = int(rnd() % 365);
        const QDate date = QDate(2024, 1, 1).addDays(day);
        const QByteArray iso = date.toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
        const QByteArray client =
            (QString::fromUtf8(firms[rnd() % 10]) + QStringLiteral(" %1").arg(rnd() % 40)).toUtf8();
        const QByteArray doc = QByteArray::number(int(rnd() % 5000));
        const QByteArray osnov = QStringLiteral("Оплата по договору № %1 от %2")
                                     .arg(rnd() % 900)
                                     .arg(date.toString(QStringLiteral("dd.MM.yyyy")))
                                     .toUtf8();
        sqlite3_bind_int(st, 1, (date.month() - 1) / 3 + 1);
        sqlite3_bind_text(st, 2, rnd() % 10 < 6 ? "+" : "-", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 3, client.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, opers[rnd() % 6], -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 5, iso.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 6, doc.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 7, double(rnd() % 10000000) / 100.0);
        sqlite3_bind_text(st, 8, osnov.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 9, rnd() % 20 ? 1 : 0);
        check(sqlite3_step(st), db);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
}

// The reference: the same statement prepared and stepped on the same connection, every column read.
// `bytes` gets the size of the result itself: the text of every cell, eight bytes a number.
int bareStep(TDM& dm, const QString& sqlText, size_t* bytes = nullptr) {
    sqlite3* db = dm.FDConn.handle();
    const QByteArray sql = sqlText.toUtf8();
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr), db);
    const int cols = sqlite3_column_count(st);
    int rows = 0;
    volatile size_t sink = 0;
    size_t size = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < cols; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER:
                sink = sink + size_t(sqlite3_column_int64(st, c));
                size += 8;
                break;
            case SQLITE_FLOAT:
                sink = sink + size_t(sqlite3_column_double(st, c));
                size += 8;
                break;
            case SQLITE_TEXT:
                sink = sink + size_t(sqlite3_column_bytes(st, c)) + size_t(*sqlite3_column_text(st, c));
                size += size_t(sqlite3_column_bytes(st, c));
                break;
            default:
                break;
            }
        }
        ++rows;
    }
    sqlite3_finalize(st);
    if (bytes) *bytes = size;
    return rows;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QApplication app(argc, argv);

    QTemporaryDir tmp;
    PrintingDialogs dialogs;
    AppContext ctx;
    ctx.folder = ProgramFolder(tmp.path());
    ctx.dialogs = &dialogs;
    TDM dm(dialogs);
    TfMain main(ctx);
    TfMain::Links links;
    links.dm = &dm;
    main.link(links);
    RegisterView& view = *main.findChild<RegisterView*>(QStringLiteral("DohodLayout"));

    std::printf("income register refresh (the view's update) vs bare SQLite on the same statement;\n"
                "medians of the thread's CPU time in ms\n");
    std::printf("baseline peak memory before any register: %.1f MB\n\n", peakMb());
    std::printf("refresh: the view's update; bare: the same statement stepped on the same connection, every\n"
                "column read; paint: the event loop's repaint of the visible rows afterwards\n\n");
    std::printf("peak MB: the process's ru_maxrss after the refreshes; data MB: the size of the statement's\n"
                "result itself (cell texts, eight bytes a number)\n\n");
    std::printf(
        "refresh: the view's update, the keys read and the grid reset; old: the previous refresh (every row\n"
        "stepped and laid out as text) in the same run; peak new: ru_maxrss before the old refresh ran;\n"
        "first key / key: applyFilter of the first letter of \"ромашка\" (reads the searched texts) and\n"
        "the median of the next letters; bare filter: the filtered statement stepped bare\n\n");
    std::printf("%8s %9s %9s %9s %6s %6s %7s %9s %8s %8s %8s %9s %9s %8s\n", "records", "refresh", "old",
                "bare", "ratio", "old/b", "paint", "grid rows", "peak new", "peak MB", "data MB", "first key",
                "key", "bare flt");

    // The sizes to run, smallest first; by default 1 000, 10 000 and 100 000 records.
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(QByteArray(argv[i]).toInt());
    if (sizes.empty()) sizes = {1000, 10000, 100000, 1000000};

    bool shown = false;
    for (int n : sizes) {
        const QString dbDir = !shown ? ctx.folder.db() : tmp.path() + QStringLiteral("/db%1/").arg(n);
        dm.createDB(dbDir, QStringLiteral("bukhton.db"));
        dm.connect(dbDir + QStringLiteral("bukhton.db"));
        dm.CreateFunc();
        fill(dm, n);
        if (!shown) {
            // The first show runs the start-up steps on this database; the income page then shows.
            main.show();
            shown = true;
        } else {
            dm.disconnect();
            dm.connect(dbDir + QStringLiteral("bukhton.db"));
            dm.CreateFunc();
        }
        main.showRegister(dohodRegister().name);
        QApplication::processEvents();
        // Refresh and bare statement take turns, so that a busy moment of the machine hits both.
        const int reps = n >= 1000000 ? 3 : n >= 100000 ? 7 : 15;
        const QString sql = registerStatement(dohodRegister(), QString(), 0).join(QLatin1Char('\n'));
        std::vector<double> refresh, paint, bare;
        int bareRows = 0;
        size_t dataBytes = 0;
        for (int i = 0; i < reps; ++i) {
            refresh.push_back(timeMs([&] { view.update(QString()); }, 1));
            paint.push_back(timeMs([&] { QApplication::processEvents(); }, 1));
            bare.push_back(timeMs([&] { bareRows = bareStep(dm, sql, &dataBytes); }, 1));
        }
        const int shownRows = view.gridModel->rowCount();
        const double peakNew = peakMb();
        // The filter: each key searches the database, on a worker thread above RegisterView::
        // kInlineSearch records. "hold": the window thread's CPU time in applyFilter; "done": the wall
        // time until the rows found are shown. The reference: the filtered statement stepped bare.
        const QString word = QStringLiteral("ромашка");
        const double peakBeforeFilter = peakMb();
        auto filterOnce = [&](const QString& text, double* hold) {
            const double wall = wallMs();
            *hold = timeMs([&] { view.applyFilter(text); }, 1);
            while (view.searching())
                QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            return wallMs() - wall;
        };
        double firstHold = 0;
        const double firstKey = filterOnce(word.left(1), &firstHold);
        std::vector<double> keys, holds, bareFilter;
        for (int k = 2; k <= word.size(); ++k) {
            double hold = 0;
            keys.push_back(filterOnce(word.left(k), &hold));
            holds.push_back(hold);
            const QString fsql = registerStatement(dohodRegister(), word.left(k), 0).join(QLatin1Char('\n'));
            bareFilter.push_back(timeMs([&] { bareStep(dm, fsql); }, 1));
        }
        const double peakAfterFilter = peakMb();
        // The old first key, for comparison: every searched text of the register read into memory on
        // the window thread, then searched there.
        double oldFirstKey = 0;
        {
            const double start = wallMs();
            QByteArray texts;
            std::vector<qint64> ids, starts;
            const QStringList& searched = dohodRegister().sql.searched;
            QString osql = QStringLiteral("SELECT k.ID");
            for (const QString& c : searched)
                osql += QStringLiteral(", ru_lower(k.") + c + QLatin1Char(')');
            SteppedStatement st(dm.FDConn, osql + QStringLiteral(" FROM KNIGA k ORDER BY k.ID"));
            while (st.step()) {
                ids.push_back(sqlite3_column_int64(st.handle(), 0));
                starts.push_back(texts.size());
                for (int c = 1; c <= int(searched.size()); ++c) {
                    texts.append(st.text(c).data(), qsizetype(st.text(c).size()));
                    texts.append('\0');
                }
            }
            volatile qsizetype at = texts.indexOf(word.left(1).toUtf8());
            (void)at;
            oldFirstKey = wallMs() - start;
        }
        const double peakOld = peakMb();
        std::printf("  filter: first key hold %.2f ms, done %.1f ms; next keys hold %.2f, done %.1f ms; "
                    "bare %.1f ms; old first key (texts read on the window thread) %.1f ms; peak MB before "
                    "the filter %.1f, after %.1f, after the old texts %.1f\n",
                    firstHold, firstKey, median(holds), median(keys), median(bareFilter), oldFirstKey,
                    peakBeforeFilter, peakAfterFilter, peakOld);
        // The old refresh in the same run: every row stepped and its texts laid out in a string grid.
        std::vector<double> old;
        {
            StringGridModel grid(int(dohodRegister().columns.size()));
            for (int i = 0; i < qMax(1, reps / 2); ++i)
                old.push_back(timeMs(
                    [&] {
                        grid.setRowCount(0);
                        const TDM::Rows q = dm.selectForward(Statement(sql));
                        layoutRegister(dohodRegister(), *q, grid);
                    },
                    1));
        }
        const double r = median(refresh), b = median(bare), o = median(old);
        std::printf("%8d %9.1f %9.1f %9.1f %6.2f %6.2f %7.1f %9d %8.1f %8.1f %8.1f %9.1f %9.1f %8.1f\n", n, r,
                    o, b, r / b, o / b, median(paint), shownRows, peakNew, peakMb(),
                    double(dataBytes) / (1024.0 * 1024.0), firstKey, median(keys), median(bareFilter));
        std::fflush(stdout);
        // Every record plus at most four quarter headings.
        if (shownRows < bareRows || shownRows > bareRows + 4)
            std::printf("  rows differ: the statement gives %d\n", bareRows);
        dm.disconnect();
    }
    return 0;
}
