/*
 * Turns a list mode into SQL, fills the grid from the result and carries out the changes made from
 * that grid. load() must come first: it stores the mode and the table settings that switchType()
 * and deleteEntry() use later. The changing steps write to the database only and leave the grid as
 * it is, so a caller has to load again to show their effect. Exceptions from the updates and the
 * delete become a message and a failure result, while those from the select in load() pass to the
 * caller.
 */
#include "SpravLogic.h"

#include <QStringList>

#include "DataM.h"
#include "DbError.h"
#include "Dialogs.h"
#include "StringGridModel.h"

std::optional<SpravSettings> spravSettings(TSpravType mode) {
    switch (mode) {
    case TSpravType::stBook:
        return SpravSettings{QStringLiteral("Выбор книги"), QStringLiteral("S_YEAR"),
                             QStringLiteral("YEAR_ID")};
    case TSpravType::stClient:
        return SpravSettings{QStringLiteral("Клиенты"), QStringLiteral("S_CLIENT"), QStringLiteral("CLIENT")};
    case TSpravType::stOper:
        return SpravSettings{QStringLiteral("Операции"), QStringLiteral("S_OPER"), QStringLiteral("OPER")};
    case TSpravType::stOsnov:
        return SpravSettings{QStringLiteral("Основания"), QStringLiteral("S_OSNOV"), QStringLiteral("OSNOV")};
    }
    return std::nullopt;
}

QString spravListSql(TSpravType mode, const QString& table, const QString& filter, const QString& pickType) {
    const bool book = mode == TSpravType::stBook;
    const QString f = filterTerm(filter);
    QStringList conditions;
    // Entries without a type serve both kinds of record, so NULL and the empty text are let
    // through beside the wanted sign. Books are not filtered by type.
    if (!book && !pickType.isEmpty())
        conditions << QStringLiteral("TYPE = %1 OR TYPE IS NULL OR TYPE = ''").arg(sqlQuote(pickType));
    if (!f.isEmpty()) {
        // A percent sign or an underscore typed by the user stays a wildcard, as in every filter
        // of the program; the quotes are doubled so the text cannot leave the literal.
        const QString pattern = sqlQuote(QLatin1Char('%') + f + QLatin1Char('%'));
        // Books are matched by name alone. For the other lists one arg() call fills both %1 places
        // and does not scan the inserted pattern again, so a percent sign in the filter stays as
        // typed.
        if (book)
            conditions << QStringLiteral("ru_lower(NAME) LIKE ") + pattern;
        else
            conditions << QStringLiteral("ru_lower(NAME) LIKE %1 OR ru_lower(NIK) LIKE %1").arg(pattern);
    }
    QString sql = QStringLiteral("SELECT * FROM ") + table;
    // Each condition may hold an OR, which binds weaker than AND, hence the brackets. Picking a
    // client for "+" with the filter "ab" gives WHERE (TYPE = '+' OR ... ) AND (ru_lower(NAME)
    // LIKE '%ab%' OR ru_lower(NIK) LIKE '%ab%'); without them a matching type alone would let a
    // row through.
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE (") + conditions.join(QStringLiteral(") AND (")) + QLatin1Char(')');
    sql += book ? QStringLiteral(" ORDER BY YEAR DESC") : QStringLiteral(" ORDER BY NIK ASC");
    return sql;
}

QString nextSpravType(const QString& current) {
    if (current == QLatin1String("+")) return QStringLiteral("-");
    if (current == QLatin1String("-")) return QString();
    // Besides the empty text, any unknown value also starts the cycle again at "+".
    return QStringLiteral("+");
}

bool SpravLogic::load(TSpravType mode, const QString& filter, const QString& pickType,
                      StringGridModel& grid) {
    mode_ = mode;
    if (auto s = spravSettings(mode))
        settings_ = *s;
    else
        dm_.dialogs().showMessage(QStringLiteral("Справочник не задан"));
    if (!dm_.connected()) {
        dm_.dialogs().showMessage(QStringLiteral("База данных не доступна"));
        return false;
    }
    if (settings_.table.isEmpty()) return false;

    // The select runs before the grid is touched, so when it throws the grid keeps its former
    // rows.
    const TDM::Rows rows = dm_.select(Statement(spravListSql(mode, settings_.table, filter, pickType)));
    Query& q = *rows;

    const bool book = mode == TSpravType::stBook;
    grid.beginFill();
    grid.setRowCount(q.recordCount());
    // setRowCount() keeps the texts of the rows that remain. Column 0 is written for books only,
    // so without this step the years of a book list would stay beside clients loaded after it.
    grid.clearCells();
    int row = 0;
    for (q.first(); !q.eof(); q.next(), ++row) {
        if (book) {
            grid.setCell(0, row, q.field(QStringLiteral("YEAR")).asString());
            grid.setCell(1, row, q.field(QStringLiteral("NAME")).asString());
            grid.setCell(2, row, q.field(QStringLiteral("DEFLT")).asString());
        } else {
            grid.setCell(1, row, q.field(QStringLiteral("NIK")).asString());
            grid.setCell(2, row, q.field(QStringLiteral("TYPE")).asString());
        }
        // The ID has the same column in every mode, whichever of the others are filled.
        grid.setCell(3, row, q.field(QStringLiteral("ID")).asString());
    }
    grid.endFill();
    return true;
}

// The next type follows from the cell text handed in, not from the stored row. The third step
// writes an empty text rather than NULL, and the list's type condition accepts either.
bool SpravLogic::switchType(int id, const QString& typeCell) {
    try {
        dm_.execute(Statement(QStringLiteral("UPDATE ") + settings_.table + QStringLiteral(" SET TYPE=") +
                              sqlQuote(nextSpravType(typeCell)) + QStringLiteral(" WHERE ID=") +
                              QString::number(id) + QLatin1Char(';')));
        return true;
    } catch (const std::exception& e) {
        dm_.dialogs().showMessage(QStringLiteral("Ошибка БД [change type/FormKeyUp\r\n") + errorText(e));
        return false;
    }
}

bool SpravLogic::switchActiveBook(int id, const QString& defltCell) {
    // The book is active already, so the database is left alone.
    if (defltCell == QLatin1String("*")) return false;
    try {
        // Both statements or neither: a failure half-way must not leave the program without an
        // active book.
        const auto tr = dm_.transaction();
        Statement q;
        // The marks are cleared first; in the opposite order this statement would wipe the mark
        // just set.
        q.add(QStringLiteral("UPDATE S_YEAR SET DEFLT=null;"));
        q.add(QStringLiteral("UPDATE S_YEAR SET DEFLT=") + sqlQuote(QStringLiteral("*")) +
              QStringLiteral(" WHERE ID=") + QString::number(id) + QLatin1Char(';'));
        dm_.execute(q);
        tr->commit();
        return true;
    } catch (const std::exception& e) {
        dm_.dialogs().showMessage(QStringLiteral("Ошибка БД [change default/FormKeyUp\r\n") + errorText(e));
        return false;
    }
}

SpravLogic::DeleteOutcome SpravLogic::deleteEntry(int id, const QString& name) {
    // The usage check looks for a book by its ID and for the other entries by name: book 12 is
    // sought as "12" in YEAR_ID, a client by its name in CLIENT.
    const QString key = mode_ == TSpravType::stBook ? QString::number(id) : name;
    // Checked before the question, so the user is not asked to confirm a delete that would be
    // refused.
    if (dm_.ifExistCheck(QStringLiteral("KNIGA"), settings_.usageColumn, key)) {
        dm_.dialogs().showMessage(name + QStringLiteral(" используется в Книге.") + QStringLiteral("\r\n") +
                                  QStringLiteral("Удаление невозможно."));
        return DeleteOutcome::InUse;
    }
    if (!dm_.dialogs().confirm(QStringLiteral("Удалить выделенные данные?\r\n") + settings_.caption +
                               QStringLiteral(": ") + name))
        return DeleteOutcome::Declined;
    if (!dm_.connected()) return DeleteOutcome::Failed;
    try {
        dm_.deleteById(settings_.table, id);
        return DeleteOutcome::Deleted;
    } catch (const std::exception& e) {
        dm_.reportDbError(QStringLiteral("acDelRowExecute"), e);
        return DeleteOutcome::Failed;
    }
}

// No value means that the text could not be read and a message was shown; an empty string is a
// basis whose name is empty.
std::optional<QString> SpravLogic::osnovText(int id) {
    if (!dm_.connected()) {
        dm_.dialogs().showMessage(QStringLiteral("База данных не доступна"));
        return std::nullopt;
    }
    try {
        const TDM::Rows q =
            dm_.select(Statement(QStringLiteral("SELECT NAME FROM S_OSNOV WHERE ID=") + QString::number(id)));
        return q->field(QStringLiteral("NAME")).asString();
    } catch (const std::exception& e) {
        dm_.dialogs().showMessage(QStringLiteral("Ошибка БД [grSpravCellDblClick\r\n") + errorText(e));
        return std::nullopt;
    }
}
