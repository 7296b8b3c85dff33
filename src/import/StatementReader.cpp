/*
 * Turns a statement file into entries for a sink, going over the device in separate passes. The
 * first pass feeds raw bytes to the encoding scan; the next decodes lines from the starting
 * position, checks the format by the first line and hands the rest to one of two parsers. Exchange
 * text may need one more pass, with the own accounts and INNs found by the one before it. The
 * device must therefore be seekable, and the sink must be able to forget what it was given.
 */
#include "StatementReader.h"

#include <QBuffer>
#include <QFileInfo>
#include <QIODevice>

#include "ClientBankExchange.h"
#include "Job.h"
#include "StatementText.h"
#include "WalletCsv.h"

namespace {

class Collect : public StatementSink {
public:
    QList<StatementEntry> entries;
    void add(const StatementEntry& e) override {
        if (e.kind == StatementEntry::Kind::Booked) entries << e;
    }
    void clear() override { entries.clear(); }
};

} // namespace

BankStatement readBankStatement(QIODevice& device, const QString& fileName, StatementSink& sink,
                                JobProgress* progress, const QSet<QString>& ownInns) {
    // Most files tell their encoding in the first lines; valid UTF-8 only by its last byte.
    const qint64 start = device.pos();
    EncodingScan scan;
    while (!scan.settled()) {
        // Small pieces: a code page file is told by its first lines.
        const QByteArray piece = device.read(qint64(1) << 16);
        if (piece.isEmpty()) break;
        scan.feed(piece);
        // No stage has begun yet, and a valid UTF-8 file is read whole in this loop, so cancelling
        // has to be noticed here too.
        if (progress) progress->checkCancelled();
    }
    const StatementEncoding encoding = scan.result();

    const qint64 size = device.size() - start;
    const QString ext = QFileInfo(fileName).suffix();
    // One reading of the file from its first line: the format, then the entries.
    const auto read = [&](auto&& entries) {
        device.seek(start);
        if (progress) progress->stage(0, 1, size);
        StatementLines lines(device, encoding, [progress](qint64 n) {
            if (progress) progress->step(n);
        });
        QStringView first;
        if (!lines.next(&first)) first = QStringView();
        const bool clientBank = first.trimmed() == QLatin1String("1CClientBankExchange");
        const bool wallet = first.startsWith(QStringLiteral("Список операций по счету №"));
        if ((ext == QLatin1String("txt") && !clientBank) || (ext == QLatin1String("csv") && !wallet))
            return BankStatement::failure(BankStatement::Status::WrongFormat);
        // Tested after the format, so a damaged ".txt" of another kind is reported as WrongFormat,
        // not as Unreadable.
        if (encoding.damagedAt >= 0)
            return BankStatement::failure(
                BankStatement::Status::Unreadable,
                unreadableMessage(
                    QStringLiteral("Строка %1: файл в кодировке UTF-8 повреждён, часть знаков в "
                                   "нём не читается.")
                        .arg(encoding.damagedLine)));
        return entries(lines, clientBank, first);
    };

    // Kept outside the lambda so that what one pass learns reaches the next.
    ClientBankExchange::Own own;
    own.inns = ownInns;
    bool again = false;
    const auto entries = [&](StatementLines& lines, bool clientBank, QStringView first) {
        QStringView line;
        if (!clientBank) {
            // A list read by its content may start with its header line.
            WalletCsv wallet(sink);
            // `first` is a view into the line buffer, which the next call of next() changes, so it
            // is used up before that.
            if (!wallet.line(first, lines.lineNo())) return wallet.finish();
            while (lines.next(&line) && wallet.line(line, lines.lineNo())) {
            }
            return wallet.finish();
        }
        ClientBankExchange exchange(sink, own);
        while (lines.next(&line) && exchange.line(line)) {
        }
        const BankStatement statement = exchange.finish();
        // A failed pass is returned as it is; only a good one is worth repeating.
        again = statement.status == BankStatement::Status::Ok && exchange.ownLate();
        own = exchange.own();
        return statement;
    };
    BankStatement statement = read(entries);
    if (again) {
        // An own account or INN named after the documents changes what those read before it are.
        sink.clear();
        // This pass sets `again` too, but nothing reads it any more, so there are two parsing
        // passes at the most.
        statement = read(entries);
    }
    return statement;
}

BankStatement readBankStatement(QIODevice& device, const QString& fileName) {
    Collect collect;
    BankStatement statement = readBankStatement(device, fileName, collect);
    // After a failure the entries gathered so far are dropped with `collect`.
    if (statement.status == BankStatement::Status::Ok) statement.entries = std::move(collect.entries);
    return statement;
}

BankStatement readBankStatement(const QByteArray& bytes, const QString& fileName) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readBankStatement(buffer, fileName);
}
