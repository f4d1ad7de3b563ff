/*
 * Tests CopyProject and copiedLateralEntryFile. The fixture builds a database file under a
 * temporary folder and wraps it in a TdmKeldar. The count and tableCounts helpers read results
 * straight through SQL rather than through data sets. The first test copies map 1 twice and checks
 * the new map, its sub-projects, its runs, their per-run rows, the untouched source and the
 * identifiers of the second copy. The second test checks that a refused or failing copy leaves
 * every counted table as it was. The last test is table driven and needs no database.
 */
#include "core/database/ProjectCopy.h"

#include "core/database/DatabaseSetup.h"
#include "core/database/SqlUtil.h"
#include "core/database/TdmKeldar.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"

#include <QDir>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace keldar;
using namespace keldar::db;

namespace {

// SetUp calls initDatabaseFile with true as its second argument, and the tests rely on the
// resulting file holding map 1 with runs 000000001 to 000000003. The default project folder ends
// in a slash, and copied project paths are expected as the copy's name directly under it.
class ProjectCopyTest : public test::TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        const QString database = path(QStringLiteral("Data/MIRLE_db.sqlite"));
        initDatabaseFile(database, true, path(QStringLiteral("projects")));
        dm = std::make_unique<TdmKeldar>(prompter, DatabaseOptions{{}, database});
        dm->state().defaultProjectFolder = path(QStringLiteral("projects")) + QLatin1Char('/');
    }

    // Returns the first column of the first row, or -1 when there is no row, so a missing row
    // fails an equality check instead of reading as zero.
    qint64 count(const char *sqlText)
    {
        QSqlQuery query = sql::run(dm->database(), QString::fromLatin1(sqlText));
        return query.next() ? query.value(0).toLongLong() : -1;
    }

    // Row counts of seven tables in a fixed order, with index 0 being KeldarMap; comparing two
    // vectors shows whether rows were added or removed anywhere.
    std::vector<qint64> tableCounts()
    {
        std::vector<qint64> counts;
        for (const char *table : {"KeldarMap", "MapxProject", "Projects", "Runs",
                                  "SimulationParameters", "SegmentOutput", "HydrologyOutput"}) {
            counts.push_back(count((std::string("SELECT COUNT(*) FROM ") + table).c_str()));
        }
        return counts;
    }

    // Records every prompt it is asked to show; shown and texts let a test tell whether the code
    // under test prompted at all.
    test::ScriptedPrompter prompter;
    std::unique_ptr<TdmKeldar> dm;
};

} // namespace

// Map 1 gets Focus 1 and run 000000002 is locked first, so the test can see that the copy resets
// both while the source keeps its Focus.
TEST_F(ProjectCopyTest, copiesEveryRunIntoItsOwnSubProjectOfTheNewProject)
{
    const auto before = tableCounts();
    sql::run(dm->database(), QStringLiteral("UPDATE KeldarMap SET Focus = 1 WHERE MapID = 1"));
    sql::run(dm->database(), QStringLiteral("UPDATE Runs SET Locked = 1 WHERE RunID = '000000002'"));
    // A fixed time is passed in so that stored dates can be compared as exact strings.
    const QDateTime now(QDate(2026, 12, 13), QTime(1, 2, 3));
    const ProjectCopyResult copy =
        CopyProject(*dm, prompter, 1, QStringLiteral("c_Demo"), QStringLiteral("copy_Demo"), now);

    EXPECT_EQ(copy.runs, 3);
    EXPECT_EQ(copy.subProjects, 3);
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM KeldarMap WHERE Name = 'c_Demo' AND Focus = 0 "
                    "AND Description = 'copy_Demo'"),
              1);
    EXPECT_EQ(count("SELECT Focus FROM KeldarMap WHERE MapID = 1"), 1); // the source stays
    // The copy is new work: it is dated now, not when its source was last changed.
    EXPECT_EQ(count("SELECT COUNT(*) FROM KeldarMap WHERE Name = 'c_Demo' AND "
                    "ModificationDate = '2026-12-13 01:02:03'"),
              1);
    // Reaches the copied runs through the new map's MapxProject links; every run must be unlocked
    // and sit in a project named after the copy, at that name under the default folder, created
    // now.
    QSqlQuery runs = sql::run(
        dm->database(),
        QStringLiteral("SELECT r.RunID, r.Name, r.Locked, p.Name, p.Path, p.CreationDate FROM Runs r "
                       "JOIN MapxProject m ON m.ProjectID = r.ProjectID JOIN Projects p ON "
                       "p.ProjectID = r.ProjectID WHERE m.MapID = ? ORDER BY r.RunID"),
        {copy.mapId});
    QStringList seen;
    while (runs.next()) {
        seen << runs.value(0).toString() + QLatin1Char('|') + runs.value(1).toString();
        EXPECT_EQ(runs.value(2).toInt(), 0);
        EXPECT_EQ(runs.value(3).toString(), QStringLiteral("c_Demo"));
        EXPECT_EQ(runs.value(4).toString(), path(QStringLiteral("projects/c_Demo")));
        EXPECT_EQ(runs.value(5).toString(), QStringLiteral("2026-12-13 01:02:03"));
    }
    // New identifiers keep the source's last digits under a leading 1, and names gain the prefix
    // "copy of ".
    EXPECT_EQ(seen, (QStringList{QStringLiteral("100000001|copy of Demo ditch"),
                                 QStringLiteral("100000002|copy of Demo pond"),
                                 QStringLiteral("100000003|copy of Demo stream")}));
    // Each copied run has its parameters and per-run lists; nothing of the source changed.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SimulationParameters WHERE RunID LIKE '10000000_'"), 3);
    // Counts are compared with those of the matching source run rather than a fixed number, so the
    // check holds whatever the demo rows are.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SegmentOutput WHERE RunID = '100000001'"),
              count("SELECT COUNT(*) FROM SegmentOutput WHERE RunID = '000000001'"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM HydrologyOutput WHERE RunID = '100000001'"),
              count("SELECT COUNT(*) FROM HydrologyOutput WHERE RunID = '000000001'"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Runs WHERE RunID LIKE '00000000_'"), 3);
    // Exactly one map row is added.
    EXPECT_EQ(tableCounts()[0], before[0] + 1);
    EXPECT_TRUE(QDir(path(QStringLiteral("projects/c_Demo/keldar"))).exists());

    // A second copy takes the next free identifiers.
    CopyProject(*dm, prompter, 1, QStringLiteral("c2_Demo"), QString(), now);
    // A second copy of the same three runs gets the leading digit 2.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Runs WHERE RunID IN ('200000001','200000002','200000003')"), 3);
}

// Each call must throw and, taken together, leave all seven counted tables unchanged.
TEST_F(ProjectCopyTest, refusalsAndFailuresCopyNothing)
{
    const auto before = tableCounts();
    const QDateTime now = QDateTime::currentDateTime();
    // An existing map name is refused with one prompt and throws Aborted; ASSERT stops the test if
    // the message differs.
    EXPECT_THROW(CopyProject(*dm, prompter, 1, QStringLiteral("Demo"), QString(), now), Aborted);
    ASSERT_EQ(prompter.texts(),
              (std::vector<QString>{QStringLiteral("Name already present in Database, please change")}));
    EXPECT_THROW(CopyProject(*dm, prompter, 1, QStringLiteral("../x"), QString(), now), Error);
    EXPECT_THROW(CopyProject(*dm, prompter, 99, QStringLiteral("none"), QString(), now), Error);
    // A failure half way (a per-run list table gone) rolls the whole copy back.
    sql::run(dm->database(), QStringLiteral("ALTER TABLE InitialConcSediment RENAME TO Gone"));
    EXPECT_THROW(CopyProject(*dm, prompter, 1, QStringLiteral("c_Demo"), QString(), now), DbError);
    sql::run(dm->database(), QStringLiteral("ALTER TABLE Gone RENAME TO InitialConcSediment"));
    EXPECT_EQ(tableCounts(), before);
}

// Only a locked run with a bare file name and type runoff or drainage, in any case, is pointed
// into the source folder: runoff under PRZM, drainage under MACRO, in the crop directory, with
// "_2nd" appended for the second crop. Other types, unlocked runs and absolute paths are returned
// unchanged, and an empty name returns the folder argument.
TEST(ProjectCopy, lockedRunsPointTheirLateralEntryFileIntoTheSourceProject)
{
    const QString old = QStringLiteral("C:\\P\\F");
    struct Case
    {
        const char *file;
        bool locked;
        const char *type, *crop, *dir, *nr;
        const char *expected;
    };
    const Case cases[] = {
        {"x.p2t", true, "runoff", "Maize", "maize", "1st", "C:/P/F/PRZM/maize/x.p2t"},
        {"x.p2t", true, "RUNOFF", "Vegetables, leafy", "veg_leafy", "2nd", "C:/P/F/PRZM/veg_leafy_2nd/x.p2t"},
        {"x.m2t", true, "DRAINAGE", "Maize", "maize", "1st", "C:/P/F/MACRO/maize/x.m2t"},
        {"x.m2t", true, "OTHER", "Maize", "maize", "1st", "x.m2t"},
        {"x.m2t", false, "DRAINAGE", "Maize", "maize", "1st", "x.m2t"},
        {"", false, "DRAINAGE", "Maize", "maize", "1st", "C:\\P\\F"},
        {"/a/x.m2t", true, "DRAINAGE", "Maize", "maize", "1st", "/a/x.m2t"},
    };
    for (const auto &c : cases) {
        // The folder is passed with forward slashes, except in the one case whose expected result
        // is the raw backslash folder; that case shows an empty name returns the argument exactly
        // as given.
        const QString oldPath = QString(old).replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString given = QString::fromLatin1(c.expected) == old ? old : oldPath;
        EXPECT_EQ(copiedLateralEntryFile(QString::fromLatin1(c.file), c.locked, given,
                                         QString::fromLatin1(c.type), QString::fromLatin1(c.crop),
                                         QString::fromLatin1(c.dir), QString::fromLatin1(c.nr)),
                  QString::fromLatin1(c.expected))
            << c.file << " " << c.type;
    }
}
