/*
 * Runs the init-db subcommand in-process and checks the database file, the printed path, the error
 * text and the demo project folders. rowCount() and a local lambda read the finished file through
 * their own short-lived connections. Tests that create demo projects point HOME at the temporary
 * folder and restore it before their assertions.
 */
#include "cli/Command.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <sstream>

using namespace keldar::cli;
using keldar::test::TempDirTest;

namespace {

/// Number of rows in `table` of the database file at `path`.
int rowCount(const QString &path, const QString &table)
{
    const QString name = QStringLiteral("init-db-test");
    int result = -1;
    {
        // The named connection is closed and its handle dropped at the end of the scope, before
        // removeDatabase, which must not find it in use. The result stays -1 when the file will
        // not open or the query fails, as for a missing table.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)) && query.next()) {
                result = query.value(0).toInt();
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

} // namespace

class InitDbCommandTest : public TempDirTest
{
protected:
    int run(const QStringList &args)
    {
        m_out.str("");
        m_err.str("");
        return runCommandLine(args, m_out, m_err);
    }

    std::ostringstream m_out, m_err;
};

TEST_F(InitDbCommandTest, createsADatabaseAndPrintsItsPath)
{
    // The data folder does not exist yet, so init-db must create it. The fresh file holds 28 crop
    // rows and no runs.
    const QString file = path(QStringLiteral("data/MIRLE_db.sqlite"));
    EXPECT_EQ(run({QStringLiteral("init-db"), file}), ExitOk);
    EXPECT_EQ(m_out.str(), QFileInfo(file).absoluteFilePath().toStdString() + "\n");
    EXPECT_TRUE(m_err.str().empty());
    EXPECT_EQ(rowCount(file, QStringLiteral("Crops")), 28);
    EXPECT_EQ(rowCount(file, QStringLiteral("Runs")), 0);
}

TEST_F(InitDbCommandTest, demoAddsTheDemoProject)
{
    const QString file = path(QStringLiteral("demo.sqlite"));
    // The demo project's folder goes below the home folder: a temporary one here.
    const QByteArray home = qgetenv("HOME");
    // HOME is put back before any assertion, so a failure cannot leave it pointing at the
    // temporary folder.
    qputenv("HOME", path(QStringLiteral("home")).toLocal8Bit());
    const int demoCode = run({QStringLiteral("init-db"), QStringLiteral("--demo"), file});
    qputenv("HOME", home);
    EXPECT_EQ(demoCode, ExitOk);
    // The demo adds one KeldarMap row, three runs and the project folder under HOME.
    EXPECT_EQ(rowCount(file, QStringLiteral("KeldarMap")), 1);
    EXPECT_EQ(rowCount(file, QStringLiteral("Runs")), 3);
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("home/MirleProjects/Demo/keldar"))).isDir());

    // A relative path is taken from the working folder and printed in full.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(path()));
    // -- ends option parsing, so the following word is taken as the path.
    const int code =
        run({QStringLiteral("init-db"), QStringLiteral("--"), QStringLiteral("rel.sqlite")});
    QDir::setCurrent(previous);
    EXPECT_EQ(code, ExitOk);
    EXPECT_EQ(m_out.str(),
              QFileInfo(path(QStringLiteral("rel.sqlite"))).absoluteFilePath().toStdString() +
                  "\n");
}

TEST_F(InitDbCommandTest, aSecondDemoDatabaseGetsAFolderOfItsOwn)
{
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", path(QStringLiteral("home")).toLocal8Bit());
    const QString first = path(QStringLiteral("one.sqlite"));
    const QString second = path(QStringLiteral("two.sqlite"));
    // Both databases use the same HOME, where Demo already belongs to the first one.
    const int firstCode = run({QStringLiteral("init-db"), QStringLiteral("--demo"), first});
    const int secondCode = run({QStringLiteral("init-db"), QStringLiteral("--demo"), second});
    qputenv("HOME", home);
    ASSERT_EQ(firstCode, ExitOk);
    ASSERT_EQ(secondCode, ExitOk);
    // Returns the project path stored in the file, or an empty string when there is none.
    const auto demoPath = [](const QString &file) {
        const QString name = QStringLiteral("init-db-path");
        QString result;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(file);
            if (db.open()) {
                QSqlQuery query(QStringLiteral("SELECT DISTINCT Path FROM Projects"), db);
                if (query.next()) {
                    result = query.value(0).toString();
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return result;
    };
    EXPECT_EQ(demoPath(first), path(QStringLiteral("home/MirleProjects/Demo")));
    // The second project goes into a folder named after its file, "two". A text file there starts
    // with that database's absolute path.
    EXPECT_EQ(demoPath(second), path(QStringLiteral("home/MirleProjects/two/Demo")));
    EXPECT_TRUE(keldar::test::readAll(path(QStringLiteral("home/MirleProjects/two/Demo/keldar/"
                                                          "keldar-database.txt")))
                    .startsWith(QFileInfo(second).absoluteFilePath().toUtf8()));
    // m_err holds only the second run's output, so the note came from that run.
    EXPECT_NE(m_err.str().find("belongs to another database"), std::string::npos) << m_err.str();
}

TEST_F(InitDbCommandTest, anExistingFileIsRefusedAndLeftUntouched)
{
    const QString file = path(QStringLiteral("MIRLE_db.sqlite"));
    keldar::test::writeAll(file, "not a database");
    // The existing file is refused even though it is not a database, and its bytes stay as they
    // were.
    EXPECT_EQ(run({QStringLiteral("init-db"), QStringLiteral("--demo"), file}), ExitError);
    EXPECT_TRUE(m_out.str().empty());
    EXPECT_NE(m_err.str().find("exists already"), std::string::npos) << m_err.str();
    EXPECT_EQ(keldar::test::readAll(file), QByteArray("not a database"));
}

TEST_F(InitDbCommandTest, wrongCommandLinesAreUsageErrors)
{
    const QString file = path(QStringLiteral("x.sqlite"));
    // The cases are a missing path, --demo alone, an unknown option and two paths. Each is a usage
    // error and creates no file.
    const QList<QStringList> cases = {
        {QStringLiteral("init-db")},
        {QStringLiteral("init-db"), QStringLiteral("--demo")},
        {QStringLiteral("init-db"), QStringLiteral("--sample"), file},
        {QStringLiteral("init-db"), file, path(QStringLiteral("y.sqlite"))},
    };
    for (const QStringList &args : cases) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(run(args), ExitUsage);
        EXPECT_NE(m_err.str().find("Usage: keldar init-db [--demo] PATH"), std::string::npos);
        EXPECT_TRUE(m_out.str().empty());
    }
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("y.sqlite"))));
}
