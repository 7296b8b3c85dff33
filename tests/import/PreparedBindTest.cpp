#include <gtest/gtest.h>

#include "DataM.h"
#include "PreparedStatement.h"
#include "TestSupport.h"

// The import binds its texts by index into rooms SQLite reads in place: each parameter must keep its own
// value, a longer text after a shorter must not read stale bytes, and the empty text is not NULL.
TEST(PreparedStatement, TextsBoundByIndexKeepTheirOwnValues) {
    TestProgram p;
    const auto q =
        p.dm->prepare(QStringLiteral("SELECT quote(:fA) || '|' || quote(:fB) || '|' || quote(:fC)"));
    const int a = q->parameter(QStringLiteral("fA")), b = q->parameter(QStringLiteral("fB")),
              c = q->parameter(QStringLiteral("fC"));
    const struct {
        QString a, b;
        bool cNull;
        QString expected;
    } cases[] = {
        {QStringLiteral("ab"), QStringLiteral("Ромашка"), true, QStringLiteral("'ab'|'Ромашка'|NULL")},
        {QStringLiteral("длинный текст после короткого"), QString(), false,
         QStringLiteral("'длинный текст после короткого'|''|7")},
        {QStringLiteral("x"), QStringLiteral("ООО «Ромашка» и сыновья"), false,
         QStringLiteral("'x'|'ООО «Ромашка» и сыновья'|7")},
    };
    for (const auto& t : cases) {
        q->bindText(a, t.a);
        q->bindText(b, t.b);
        if (t.cNull)
            q->bindNull(c);
        else
            q->bindInt(c, 7);
        EXPECT_EQ(q->firstText(), t.expected);
    }
    EXPECT_ANY_THROW(q->parameter(QStringLiteral("fD")));
}
