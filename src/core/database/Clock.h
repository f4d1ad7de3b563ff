#pragma once

#include <QDateTime>

namespace keldar::db {

/// The present date and time, as the database stores it (local wall-clock time, no zone).
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    /// Today at midnight.
    QDateTime today() const { return QDateTime(now().date(), QTime(0, 0), Qt::UTC); }
};

/// The machine's clock.
class SystemClock : public Clock
{
public:
    QDateTime now() const override
    {
        const QDateTime local = QDateTime::currentDateTime();
        return QDateTime(local.date(),
                         QTime(local.time().hour(), local.time().minute(), local.time().second()),
                         Qt::UTC);
    }
};

/// A clock that always says the same time (tests).
class FixedClock : public Clock
{
public:
    explicit FixedClock(QDateTime at) : m_at(std::move(at)) {}
    QDateTime now() const override { return m_at; }
    void set(const QDateTime &at) { m_at = at; }

private:
    QDateTime m_at;
};

} // namespace keldar::db
