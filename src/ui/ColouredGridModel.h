#pragma once

#include <QColor>

#include "StringGridModel.h"

// The string grid as a window shows it: each column's text colour as Qt::ForegroundRole.
class ColouredGridModel : public StringGridModel {
public:
    using StringGridModel::StringGridModel;

    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::ForegroundRole) {
            const quint32 argb = index.isValid() ? columnForeground(index.column()) : 0;
            return argb ? QVariant(QColor::fromRgba(argb)) : QVariant();
        }
        return StringGridModel::data(index, role);
    }
};
