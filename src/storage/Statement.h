#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

// The text of one or more SQL statements with their named parameters (":fNAME"), built by the pure
// statement functions and handed to the data module to run. Holds no connection.
class Statement {
public:
    Statement() = default;
    explicit Statement(const QString& sql) { lines_ << sql; }

    void clear() {
        lines_.clear();
        params_.clear();
    }
    void add(const QString& line) { lines_ << line; }
    void setSql(const QString& sql) {
        clear();
        lines_ << sql;
    }
    QString sql() const { return lines_.join(QLatin1Char('\n')); }
    bool isEmpty() const { return lines_.isEmpty(); }

    // `name` without the colon, e.g. "fSUMM". A null QVariant binds NULL.
    void setParam(const QString& name, const QVariant& value) { params_.insert(name, value); }
    const QHash<QString, QVariant>& params() const { return params_; }

private:
    QStringList lines_;
    QHash<QString, QVariant> params_;
};
