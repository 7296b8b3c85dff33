// Reads arbitrary bytes as a bank statement named *.csv: every input gives a statement, a refusal
// or a clear error, never a crash or a hang.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "DbError.h"
#include "StatementReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const BankStatement s =
            readBankStatement(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)),
                              QStringLiteral("statement.csv"));
        for (const StatementEntry& e : s.entries)
            if (s.status == BankStatement::Status::Ok && !e.date.isValid()) __builtin_trap();
    } catch (const AppError&) {
    }
    return 0;
}
