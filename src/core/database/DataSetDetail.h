/*
 * Inline helpers shared by the DataSet sources: the stored date-time text format, index casts and
 * a comparison that treats nulls specially.
 */
#pragma once

// Helpers shared by the two source files of DataSet; not part of its interface.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>
#include <cstddef>
#include <optional>

namespace keldar::db::detail {

inline const QString isoFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

inline std::size_t at(int index)
{
    return static_cast<std::size_t>(index);
}

// Reads the first ten characters as the date and, if more text follows, the eight after the
// separator as the time. A date alone gives midnight UTC, and any invalid part gives nullopt.
inline std::optional<QDateTime> parseStoredDateTime(const QString &text)
{
    const QString t = text.trimmed();
    const QDate date = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid()) {
        return std::nullopt;
    }
    QTime time(0, 0);
    if (t.size() > 10) {
        time = QTime::fromString(t.mid(11, 8), QStringLiteral("HH:mm:ss"));
        if (!time.isValid()) {
            return std::nullopt;
        }
    }
    return QDateTime(date, time, Qt::UTC);
}

// Two nulls count as equal, and a null never equals a non-null value.
inline bool differs(const QVariant &a, const QVariant &b)
{
    if (a.isNull() != b.isNull()) {
        return true;
    }
    return !a.isNull() && a != b;
}

} // namespace keldar::db::detail
