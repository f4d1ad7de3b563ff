/*
 * Drives the TXW input-file writer against a temporary folder, with a scripted prompter and a
 * fixed clock, then checks the bytes it leaves on disk and the messages it shows. Each test gets a
 * fresh WriterTest whose writer is built from that prompter and from fixedEnvironment, so every
 * prompt lands in prompter.shown and the creation time is 5 Jan 2004, 13:07. The golden cases
 * expect the file to be named after the run id padded to nine digits and compare it with a stored
 * reference. The remaining tests cover overwriting, a missing folder, a failed rename, locale
 * month names and the two path styles.
 */
#include "core/txw/TKeldarExportFiles.h"

#include "core/shell/Errors.h"
#include "core/shell/Version.h"
#include "core/txw/ExportChecks.h"
#include "core/txw/GoldenFile.h"
#include "core/txw/TxwFixtures.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace keldar;
using namespace keldar::txw;
using keldar::test::readAll;
using keldar::test::ScriptedPrompter;
using keldar::test::writeAll;

namespace {

// Gives month names independent of the machine's locale, so golden headers stay stable; month must
// be 1..12, with 1 giving "Jan" and 12 giving "Dec".
QString englishMonth(int month)
{
    static const char *names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return QString::fromLatin1(names[month - 1]);
}

ExportEnvironment fixedEnvironment()
{
    ExportEnvironment env;
    // With englishMonth this renders in the header as "05-Jan-2004, 13:07", the same shape checked
    // for the German month below.
    env.now = QDateTime(QDate(2004, 1, 5), QTime(13, 7));
    env.monthName = englishMonth;
    return env;
}

class WriterTest : public keldar::test::TempDirTest
{
protected:
    ScriptedPrompter prompter;
    // Declared after prompter because members are built in declaration order, and the writer is
    // constructed from the prompter.
    TKeldarExportFiles writer{prompter, fixedEnvironment()};
};

// One parameter row: name is both the test-name suffix and the golden folder, fixture builds the
// run inside the temp folder, fileName is the file the writer must produce, and highKoc says
// whether the high-Koc sediment switch and its warning are expected.
struct GoldenCase
{
    const char *name;
    RunInput (*fixture)(const QString &);
    const char *fileName;
    bool highKoc;
};

class GoldenTest : public WriterTest, public ::testing::WithParamInterface<GoldenCase>
{
};

TEST_P(GoldenTest, writesTheExpectedBytes)
{
    const GoldenCase &c = GetParam();
    const RunInput input = c.fixture(path());
    ASSERT_TRUE(writer.WriteInputFile(input));
    const QString file = path(QString::fromLatin1(c.fileName));
    EXPECT_EQ(writer.CurrentFileName(), file);
    EXPECT_EQ(writer.HighKocSediment(), c.highKoc);
    // The switch must announce itself with exactly one OK-only warning; a normal run must show
    // nothing at all.
    if (c.highKoc) {
        ASSERT_EQ(prompter.shown.size(), 1u);
        EXPECT_EQ(prompter.shown[0].kind, MessageKind::Warning);
        EXPECT_EQ(prompter.shown[0].text, highKocWarningText());
        EXPECT_EQ(prompter.shown[0].buttons, std::vector<Button>{Button::Ok});
    } else {
        EXPECT_TRUE(prompter.shown.empty());
    }
    // The written bytes are compared with the reference stored under txw/<name>/<fileName>.
    keldar::txw::test::expectGolden(
        readAll(file), path(),
        QStringLiteral("txw/%1/%2")
            .arg(QString::fromLatin1(c.name), QString::fromLatin1(c.fileName)));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, GoldenTest,
    ::testing::Values(GoldenCase{"watercourse", &keldar::txw::test::watercourseRun, "000000012.txw",
                                 false},
                      GoldenCase{"pond", &keldar::txw::test::pondRun, "000000007.txw", false},
                      GoldenCase{"highkoc", &keldar::txw::test::highKocRun, "123456789.txw", true}),
    [](const ::testing::TestParamInfo<GoldenCase> &p) { return std::string(p.param.name); });

TEST_F(WriterTest, overwritesAnExistingFileWhole)
{
    const QString file = path(QStringLiteral("000000012.txw"));
    // A 100000-byte file of '#' means that any tail the writer did not replace would still contain
    // '#' after the new end marker.
    writeAll(file, QByteArray(100000, '#'));
    ASSERT_TRUE(writer.WriteInputFile(keldar::txw::test::watercourseRun(path())));
    const QByteArray bytes = readAll(file);
    EXPECT_FALSE(bytes.contains('#'));
    EXPECT_TRUE(bytes.endsWith(
        "*----END OF FILE---------------------------------------------------------------\r\n"));
    // Exactly one regular file may remain, so no temporary or backup copy may be left beside the
    // result.
    EXPECT_EQ(QDir(path()).entryList(QDir::Files).size(), 1);
}

TEST_F(WriterTest, missingFolderShowsTheErrorAndAborts)
{
    const QString folder = path(QStringLiteral("no-such-folder"));
    // The missing folder is first reported through the prompter as an Error and then thrown as
    // Aborted, and the writer must not create the folder.
    EXPECT_THROW(writer.WriteInputFile(keldar::txw::test::watercourseRun(folder)), Aborted);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].kind, MessageKind::Error);
    EXPECT_EQ(prompter.shown[0].text,
              QStringLiteral("Unable to find the project directory : \r\n") + folder);
    EXPECT_FALSE(QDir(folder).exists());
}

TEST_F(WriterTest, unwritableFileRaisesAnIoErrorAndKeepsTheOldFile)
{
    // A folder where the file should be: the rename into place must fail.
    const QString file = path(QStringLiteral("000000012.txw"));
    // mkpath makes a directory under the target file name, which is what blocks the rename.
    ASSERT_TRUE(QDir().mkpath(file));
    EXPECT_THROW(writer.WriteInputFile(keldar::txw::test::watercourseRun(path())), IoError);
    EXPECT_TRUE(QFileInfo(file).isDir());
    // The directory survives and no regular file appears, so the temporary file written before the
    // rename must be removed on failure.
    EXPECT_EQ(QDir(path()).entryList(QDir::Files).size(), 0);
}

TEST_F(WriterTest, headerShowsTheLocaleMonthOnlyInTheCreationLine)
{
    ExportEnvironment env = fixedEnvironment();
    env.monthName = [](int) { return QStringLiteral("M\u00e4r"); };
    TKeldarExportFiles german(prompter, env);
    const RunInput input = keldar::txw::test::watercourseRun(path());
    // fileLines yields the file as separate strings, so header lines can be checked by index;
    // index 7 is the creation line.
    const auto lines = german.fileLines(input, false, QStringLiteral("x.txw"));
    EXPECT_EQ(lines[2], "*   for KELDAR model version   : Keldar 2.1.1.F1");
    EXPECT_EQ(lines[3], "*   made by KELDAR GUI version : " + shell::guiVersionText().toStdString());
    EXPECT_EQ(lines[6], "*   Contents            : Input for Keldar 2.1.1.F1 simulation");
    EXPECT_EQ(lines[7], "*   Creation            : 05-M\xe4r-2004, 13:07");
    EXPECT_EQ(lines[10], "*   Run id                                : 12");
    for (std::size_t i = 8; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].find("M\xe4r"), std::string::npos) << i;
    }
}

TEST_F(WriterTest, pathStyleNativeKeepsCaseAndSlashes)
{
    ExportEnvironment env = fixedEnvironment();
    env.pathStyle = ModelPathStyle::Native;
    RunInput input = keldar::txw::test::highKocRun(path());
    input.project.Path = QStringLiteral("/home/user/MirleProjects/FocusProj/");
    // Both styles join the project path, PRZM, crop code and crop number, and LatEntryFile. Native
    // keeps the case and uses forward slashes. Windows lowercases the whole path, drops the
    // project path's trailing slash and joins the added parts with backslashes.
    EXPECT_EQ(lateralEntryPath(input, ModelPathStyle::Native),
              "/home/user/MirleProjects/FocusProj/PRZM/Veg_12/R1_veg_1st.p2t");
    EXPECT_EQ(lateralEntryPath(input, ModelPathStyle::Windows),
              "/home/user/mirleprojects/focusproj\\przm\\veg_12\\r1_veg_1st.p2t");
}

} // namespace
