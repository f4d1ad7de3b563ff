#pragma once

#include "DatabaseFixture.h"
#include "WidgetHelpers.h"
#include "app/projects/TfrmMain.h"
#include "core/database/Clock.h"
#include "core/database/DataSet.h"
#include "core/database/EditRules.h"
#include "core/runs/RunFiles.h"
#include "core/shell/ProcessRunner.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <memory>

namespace keldar::test {

/// A recycler that deletes (tests have no trash) and notes what it was given.
class DeletingRecycler : public runs::Recycler
{
public:
    void recycle(const QString &path) override
    {
        recycled << path;
        QFile::remove(path);
    }
    QStringList recycled;
};

/// The demo project of a fresh demo database, opened as the project manager leaves it for the
/// run browser: the project current in tblKeldarMap, its folder present, the editing rules
/// installed and the model's range file in the program folder.
class RunBrowserFixture : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        QDir().mkpath(projectFolder() + QStringLiteral("/keldar"));
        QDir().mkpath(path(QStringLiteral("program")));
        QFile::copy(QStringLiteral(KELDAR_SOURCE_DIR "/data/Param.for"),
                    path(QStringLiteral("program/Param.for")));
        rules = db::install(*dm, recycler, clock);
        db::DataSet &maps = dm->dataSet(QStringLiteral("tblKeldarMap"));
        dm->OpenUnfiltered(maps);
        ASSERT_TRUE(maps.locate(QStringLiteral("MapID"), 1));
    }

    void TearDown() override
    {
        window.reset();
        rules.reset();
        DatabaseTest::TearDown();
    }

    QString projectFolder() const { return path(QStringLiteral("projects/Demo")); }

    app::RunBrowserEnvironment environment()
    {
        return {*dm,   prompter, recycler,
                clock, runner,   shell::Paths(path(QStringLiteral("program")))};
    }

    /// Opens the run browser (not modally, so that the test goes on).
    app::TfrmMain &openWindow()
    {
        window = std::make_unique<app::TfrmMain>(environment());
        window->show();
        return *window;
    }

    db::DataSet &runs() { return dm->dataSet(QStringLiteral("qryRuns")); }

    DeletingRecycler recycler;
    db::FixedClock clock{QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC)};
    shell::QProcessRunner runner{50};
    std::unique_ptr<db::EditRules> rules;
    std::unique_ptr<app::TfrmMain> window;
};

} // namespace keldar::test
