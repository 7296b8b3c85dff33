/*
 * Tells constraint failures apart by SQLite's extended result code.
 */
#include "DbError.h"

#include <sqlite3.h>

// A bare primary code, SQLITE_CONSTRAINT, gives false.
bool DbError::isUniqueViolation() const {
    return code_ == SQLITE_CONSTRAINT_UNIQUE || code_ == SQLITE_CONSTRAINT_PRIMARYKEY;
}

bool DbError::isForeignKeyViolation() const {
    return code_ == SQLITE_CONSTRAINT_FOREIGNKEY;
}
