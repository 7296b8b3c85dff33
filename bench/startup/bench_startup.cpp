// Start-up without network: the time from process start to the main window shown, for a program
// folder whose database holds an active book, an organisation and 1 000, 10 000 or 100 000 income
// and expense records (so no dialog opens and the income register loads), while the update server
// is a local port that accepts the connection and never answers, against the same start-up with the
// update server on a closed port (connection refused at once). Each run is a fresh process; the
// parent times it from the start of the process to the child's "shown" line. The version request
// goes out at start-up but nothing waits for it, so the silent server should cost nothing: the
// main window within 0.3 s whatever the network does. Prints medians; fails nothing.
//
// The child (this executable with --child) builds the Program as main() does, shows the main window
// (its first show runs FormShow), prints the line and exits.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocale>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include "BenchSupport.h"
#include "DataM.h"
#include "Dialogs.h"
#include "Program.h"
#include "TfMain.h"

namespace {

int child(int argc, char** argv) {
    QElapsedTimer sinceMain;
    sinceMain.start();
    if (argc < 5) return 2;
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    PrintingDialogs dialogs;
    AppContext ctx;
    ctx.folder = ProgramFolder(QString::fromLocal8Bit(argv[2]));
    ctx.dialogs = &dialogs;
    ctx.updateBaseUrl = QString::fromLocal8Bit(argv[3]);
    ctx.updateTimeoutMs = std::atoi(argv[4]);
    QElapsedTimer t;
    t.start();
    Program program(ctx); // the update window sends its question here and goes on
    const double createMs = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    program.fMain->show();
    QApplication::processEvents(); // the first paint
    const double showMs = double(t.nsecsElapsed()) / 1e6;
    std::printf("shown %.1f %.1f %.1f %d\n", double(sinceMain.nsecsElapsed()) / 1e6, createMs, showMs,
                dialogs.shown);
    std::fflush(stdout);
    return 0;
}

// A program folder with the database the start-up opens: one active book, one organisation and
// `records` register rows spread over the year.
void makeProgramFolder(const QString& programDir, int records) {
    PrintingDialogs dialogs;
    TDM dm(dialogs);
    dm.createDB(programDir + QStringLiteral("db/"), QStringLiteral("bukhton.db"));
    dm.connect(programDir + QStringLiteral("db/bukhton.db"));
    dm.execute(Statement(
        QStringLiteral(
            "BEGIN;"
            "INSERT INTO S_YEAR(NAME, YEAR, DATE, DEFLT) VALUES('КУДИР 2024', 2024, '01.01.2024', '*');"
            "INSERT INTO S_ORG(TYPE, NAME, INN) VALUES('ip', 'Иванов Иван Иванович', '771234567890');"
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %1) "
            "INSERT INTO KNIGA(YEAR_ID, KV, TYPE, CLIENT, OPER, DATE, DOC_NUM, SUMM, OSNOV, UCHET) "
            "SELECT 1, (m - 1) / 3 + 1, CASE WHEN i % 3 = 0 THEN '-' ELSE '+' END, "
            "'ООО Клиент ' || (i % 50), 'Услуги', printf('2024-%02d-%02d', m, i % 28 + 1), "
            "CAST(i AS TEXT), (i % 997) * 10 + 0.25, 'Оплата по договору № ' || i, 1 "
            "FROM (SELECT i, i * 12 / %1 + 1 AS m FROM n);"
            "COMMIT;")
            .arg(records)));
    dm.disconnect();
}

// A port on which nothing listens: taken from the system, then given back.
quint16 closedPort() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost);
    const quint16 port = s.serverPort();
    s.close();
    return port;
}

struct Run {
    double startMs = -1; // process start to "shown", as the parent sees it
    double sinceMainMs = 0, createMs = 0, showMs = 0;
    int messages = 0;
};

Run runChild(const QString& self, const QString& programDir, const QString& url, int timeoutMs) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    QEventLoop loop;
    Run run;
    QByteArray out;
    QElapsedTimer t;
    QObject::connect(&p, &QProcess::readyReadStandardOutput, &loop, [&] {
        out += p.readAllStandardOutput();
        if (run.startMs < 0 && out.contains('\n')) {
            run.startMs = double(t.nsecsElapsed()) / 1e6;
            loop.quit();
        }
    });
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(60000);
    t.start();
    p.start(self, {QStringLiteral("--child"), programDir, url, QString::number(timeoutMs)});
    loop.exec(); // the silent server accepts its connections meanwhile
    p.waitForFinished(10000);
    out += p.readAllStandardOutput();
    // Only the messages the program showed; Qt's own notes about the offscreen platform are noise here.
    const QByteArray err = p.readAllStandardError();
    for (const QByteArray& line : err.split('\n'))
        if (line.startsWith("message:")) std::fprintf(stderr, "%s\n", line.constData());
    const QList<QByteArray> f = out.trimmed().split(' ');
    if (f.size() == 5 && f[0] == "shown") {
        run.sinceMainMs = f[1].toDouble();
        run.createMs = f[2].toDouble();
        run.showMs = f[3].toDouble();
        run.messages = f[4].toInt();
    } else {
        std::fprintf(stderr, "child gave: %s%s\n", out.constData(), err.constData());
        run.startMs = -1;
    }
    return run;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && QByteArray(argv[1]) == "--child") return child(argc, argv);
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    const int timeoutMs = BUKHTON_UPDATE_TIMEOUT_MS;

    // The silent update server: accepts every connection and never writes a byte.
    QTcpServer silent;
    silent.listen(QHostAddress::LocalHost);
    QList<QTcpSocket*> held;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = silent.nextPendingConnection())
            held << s;
    });
    const QString silentUrl = QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort());
    const QString refusedUrl = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());

    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {1000, 10000, 100000};

    std::printf("start-up, process start to main window shown (wall ms, median of runs); update time "
                "limit %d ms\n",
                timeoutMs);
    std::printf("%8s %12s %12s %7s %12s %12s %s\n", "records", "silent", "refused", "ratio", "difference",
                "construct", "<= 0.3 s");
    for (const int records : sizes) {
        QTemporaryDir dir;
        const QString programDir = dir.path() + QLatin1Char('/');
        makeProgramFolder(programDir, records);
        const int runs = 5;
        std::vector<double> s, r, create, show;
        int messages = 0, failed = 0;
        for (int i = 0; i < runs; ++i) { // taking turns, so a busy moment of the machine hits both
            const Run a = runChild(self, programDir, silentUrl, timeoutMs);
            const Run b = runChild(self, programDir, refusedUrl, timeoutMs);
            qDeleteAll(held);
            held.clear();
            if (a.startMs < 0 || b.startMs < 0) {
                ++failed;
                continue;
            }
            if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
                std::fprintf(stderr,
                             "silent %.1f (main %.1f create %.1f show %.1f); refused %.1f (main %.1f create "
                             "%.1f show %.1f)\n",
                             a.startMs, a.sinceMainMs, a.createMs, a.showMs, b.startMs, b.sinceMainMs,
                             b.createMs, b.showMs);
            s.push_back(a.startMs);
            r.push_back(b.startMs);
            create.push_back(b.createMs);
            show.push_back(b.showMs);
            messages += a.messages + b.messages;
        }
        if (s.empty()) {
            std::printf("%8d  no run finished\n", records);
            continue;
        }
        const double ms = median(s), mr = median(r);
        const bool bounded = ms <= 300;
        std::printf("%8d %12.1f %12.1f %7.2f %12.1f %12.1f %s", records, ms, mr, ms / mr, ms - mr,
                    median(create), bounded ? "yes" : "NO");
        if (messages) std::printf("  (%d messages shown)", messages);
        if (failed) std::printf("  (%d runs failed)", failed);
        std::printf("\n");
        std::fflush(stdout);
    }
    std::printf("construct: the refused start-up's Program construction (windows, data module, update "
                "question), ms; <= 0.3 s: the silent server's start-up within 0.3 s\n");
    return 0;
}
