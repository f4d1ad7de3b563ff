#pragma once

#include "core/database/Clock.h"
#include "core/database/DatabaseSetup.h"
#include "core/database/EditRules.h"
#include "core/database/TdmKeldar.h"
#include "core/runs/RunFiles.h"
#include "support/ScriptedPrompter.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>
#include <gtest/gtest.h>
#include <memory>

namespace keldar::test {

/// A fresh demo database in a temporary folder with the database module on it; messages go to
/// a scripted prompter.
class DatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString database = m_dir.filePath(QStringLiteral("Data/MIRLE_db.sqlite"));
        db::initDatabaseFile(database, true, m_dir.filePath(QStringLiteral("projects")));
        db::DatabaseOptions options;
        options.programFolder = m_dir.filePath(QStringLiteral("program"));
        options.databasePath = database;
        dm = std::make_unique<db::TdmKeldar>(prompter, options);
        dm->state().defaultProjectFolder =
            m_dir.filePath(QStringLiteral("projects")) + QLatin1Char('/');
    }

    void TearDown() override { dm.reset(); }

    /// Runs a statement with bound values on the test database (fixture data only).
    void exec(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery query(dm->database());
        ASSERT_TRUE(query.prepare(sql)) << sql.toStdString();
        for (const QVariant &value : values) {
            query.addBindValue(value);
        }
        ASSERT_TRUE(query.exec()) << sql.toStdString();
    }

    /// The first value of a query's first row (invalid when there is none).
    QVariant scalar(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery query(dm->database());
        query.prepare(sql);
        for (const QVariant &value : values) {
            query.addBindValue(value);
        }
        if (!query.exec() || !query.next()) {
            return {};
        }
        return query.value(0);
    }

    QString path(const QString &name = QString()) const
    {
        return name.isEmpty() ? m_dir.path() : m_dir.filePath(name);
    }

    ScriptedPrompter prompter;
    std::unique_ptr<db::TdmKeldar> dm;

private:
    QTemporaryDir m_dir;
};

/// Records what would go to the trash.
class RecordingRecycler : public runs::Recycler
{
public:
    void recycle(const QString &path) override { recycled.append(path); }
    QStringList recycled;
};

/// The demo database with the program's editing rules installed.
class RulesDatabaseTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        rules = db::install(*dm, recycler, clock);
    }

    void TearDown() override
    {
        rules.reset();
        DatabaseTest::TearDown();
    }

    RecordingRecycler recycler;
    db::FixedClock clock{QDateTime(QDate(2026, 12, 1), QTime(10, 0), Qt::UTC)};
    std::unique_ptr<db::EditRules> rules;
};

} // namespace keldar::test
