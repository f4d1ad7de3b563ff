#pragma once

#include "core/database/Clock.h"
#include "core/database/DatabaseSetup.h"
#include "core/database/EditRules.h"
#include "core/database/SqlUtil.h"
#include "core/database/TdmKeldar.h"
#include "core/runs/RunFiles.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

namespace keldar::test {

/// Moves nothing to a real trash: removes the file and remembers its name.
class RemovingRecycler : public runs::Recycler
{
public:
    void recycle(const QString &path) override
    {
        recycled << QFileInfo(path).fileName();
        QFile::remove(path);
    }
    QStringList recycled;
};

/// The demo database in a temporary folder, its project folder made, the module open on it with
/// the editing rules installed. Runs 000000001 (ditch), 000000002 (pond), 000000003 (stream),
/// all selected, in the project "Demo".
class DemoProjectTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        databasePath = path(QStringLiteral("Data/MIRLE_db.sqlite"));
        keldar::db::initDatabaseFile(databasePath, true, path(QStringLiteral("projects")));
        runFolder = path(QStringLiteral("projects/Demo/keldar"));
        ASSERT_TRUE(QDir().mkpath(runFolder));
        dm = std::make_unique<db::TdmKeldar>(prompter, db::DatabaseOptions{{}, databasePath});
        rules = db::install(*dm, recycler, clock);
    }

    void TearDown() override
    {
        rules.reset();
        dm.reset();
    }

    /// Runs a statement with bound values on the module's connection.
    QSqlQuery execute(const QString &statement, const std::vector<QVariant> &binds = {})
    {
        return db::sql::run(dm->database(), statement, binds);
    }

    QVariant scalar(const QString &statement, const std::vector<QVariant> &binds = {})
    {
        QSqlQuery query = execute(statement, binds);
        return query.next() ? query.value(0) : QVariant();
    }

    QString runFile(const QString &name) const { return runFolder + QLatin1Char('/') + name; }

    ScriptedPrompter prompter;
    RemovingRecycler recycler;
    db::FixedClock clock{QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))};
    QString databasePath, runFolder;
    std::unique_ptr<db::TdmKeldar> dm;
    std::unique_ptr<db::EditRules> rules;
};

} // namespace keldar::test
