#include "DbError.h"

#include <sqlite3.h>

bool DbError::isUniqueViolation() const {
    return code_ == SQLITE_CONSTRAINT_UNIQUE || code_ == SQLITE_CONSTRAINT_PRIMARYKEY;
}

bool DbError::isForeignKeyViolation() const {
    return code_ == SQLITE_CONSTRAINT_FOREIGNKEY;
}

QString errorText(const std::exception& e) {
    if (auto* db = dynamic_cast<const DbError*>(&e)) return db->text();
    if (auto* app = dynamic_cast<const AppError*>(&e)) return app->text();
    return QString::fromUtf8(e.what());
}
