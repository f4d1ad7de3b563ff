/*
 * Tests text file writing and reading. Lines are written in Latin-1 by default or in Windows-1252,
 * each followed by CRLF, and reading splits on CRLF or LF. TextFileWriter writes to a temporary
 * file and replaces the target only on commit, so an exception or a full disk leaves the old file
 * whole. commitFile does the same in one call, keeps an existing file's mode, can make scripts
 * executable, and clears a stale ".partial" file left by a killed writer.
 */
#include "core/shell/TextFiles.h"

#include "core/shell/Errors.h"
#include "support/SmallTmpfs.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using namespace keldar::shell;
using keldar::test::readAll;
using keldar::test::writeAll;

class TextFiles : public keldar::test::TempDirTest
{
};

TEST_F(TextFiles, writesLatin1WithCrLfAfterEveryLine)
{
    writeTextFile(path(QStringLiteral("a.txt")),
                  {QStringLiteral("caf\u00e9"), QString(), QStringLiteral("x\u20ACy")});
    // The euro sign has no Latin-1 byte and is written as "?"; an empty line is just CRLF.
    EXPECT_EQ(readAll(path(QStringLiteral("a.txt"))), QByteArray("caf\xe9\r\n\r\nx?y\r\n"));
    writeTextFile(path(QStringLiteral("b.txt")), {QStringLiteral("5 \u00b5g \u20AC")},
                  TextEncoding::Windows1252);
    // Windows-1252 gives µ the byte B5 and the euro sign the byte 80.
    EXPECT_EQ(readAll(path(QStringLiteral("b.txt"))), QByteArray("5 \xb5g \x80\r\n"));
}

TEST_F(TextFiles, readsCrLfAndLfLines)
{
    writeAll(path(QStringLiteral("m.txt")), QByteArray("one\r\ntwo\nthree\r\n\r\nlast"));
    // A final line without a break is still returned, and an empty line between others is kept.
    EXPECT_EQ(readTextLines(path(QStringLiteral("m.txt"))),
              QStringList({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"),
                           QString(), QStringLiteral("last")}));
    writeAll(path(QStringLiteral("e.txt")), QByteArray("\xe9\x80\r\n"));
    // Read as Latin-1 by default, byte 80 becomes U+0080; read as Windows-1252 it becomes the euro
    // sign.
    EXPECT_EQ(readTextLines(path(QStringLiteral("e.txt"))),
              QStringList({QStringLiteral("\u00e9\u0080")}));
    EXPECT_EQ(readTextLines(path(QStringLiteral("e.txt")), TextEncoding::Windows1252),
              QStringList({QStringLiteral("\u00e9\u20AC")}));
    writeAll(path(QStringLiteral("empty.txt")), QByteArray());
    EXPECT_TRUE(readTextLines(path(QStringLiteral("empty.txt"))).isEmpty());
}

TEST_F(TextFiles, missingFileIsAnIoError)
{
    try {
        readTextLines(path(QStringLiteral("none.txt")));
        FAIL() << "no error";
    } catch (const keldar::IoError &e) {
        EXPECT_EQ(e.path(), path(QStringLiteral("none.txt")));
        EXPECT_TRUE(e.message().contains(QStringLiteral("none.txt")));
    }
}

TEST_F(TextFiles, aFailedWriteLeavesTheOldFile)
{
    const QString target = path(QStringLiteral("keep.txt"));
    writeAll(target, QByteArray("old\r\n"));
    try {
        // The writer is destroyed during unwinding without commit, so the target keeps its old
        // bytes and no temporary file remains.
        TextFileWriter writer(target);
        writer.writeLine(QStringLiteral("new first line"));
        throw keldar::Error(QStringLiteral("conversion failed half way"));
    } catch (const keldar::Error &) {
    }
    EXPECT_EQ(readAll(target), QByteArray("old\r\n"));
    EXPECT_EQ(QDir(path()).entryList(QDir::Files), QStringList({QStringLiteral("keep.txt")}));

    // A target that cannot be written (a folder of that name, a missing folder) is an IoError,
    // and nothing is created.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("folder.txt"))));
    // A target that is a folder, or one whose folder is missing, throws IoError.
    EXPECT_THROW(writeTextFile(path(QStringLiteral("folder.txt")), {QStringLiteral("x")}),
                 keldar::IoError);
    EXPECT_THROW(writeTextFile(path(QStringLiteral("no/such/dir/x.txt")), {QStringLiteral("x")}),
                 keldar::IoError);
}

TEST_F(TextFiles, commitReplacesTheOldFile)
{
    const QString target = path(QStringLiteral("r.txt"));
    writeAll(target, QByteArray("old\r\n"));
    TextFileWriter writer(target);
    writer.writeLines({QStringLiteral("a"), QStringLiteral("b")});
    // Until commit the target still holds the old content.
    EXPECT_EQ(readAll(target), QByteArray("old\r\n"));
    writer.commit();
    EXPECT_EQ(readAll(target), QByteArray("a\r\nb\r\n"));
}

TEST(FullDisk, aFailedWriteKeepsTheOldFileAndNamesTheFileAndTheCause)
{
    // Needs a small mounted disk; when it cannot be mounted the test is skipped with the reason.
    const keldar::test::SmallTmpfs disk;
    if (!disk.isMounted()) {
        GTEST_SKIP() << disk.reason();
    }
    const QString folder = QString::fromStdString(disk.path());
    const QString target = folder + QStringLiteral("/000000001.txw");
    const QByteArray old(9500, 'o');
    commitFile(target, old);
    const QString script = folder + QStringLiteral("/keldar.sh");
    // The extra true makes the committed file executable, as checked at the end.
    commitFile(script, "#!/bin/sh\n", true);
    disk.fill();

    // Small enough to sit in any write buffer until the file is flushed.
    const QByteArray small(2000, 'n');
    const QByteArray large(200000, 'n');
    // The small write can fail only when it is flushed or closed, so the full disk must be
    // detected there too, not just on the write call.
    for (const QByteArray &bytes : {small, large}) {
        try {
            commitFile(target, bytes);
            ADD_FAILURE() << "a write to a full disk reported success (" << bytes.size() << ")";
        } catch (const keldar::IoError &error) {
            // The message names the target and includes the system's own wording for ENOSPC.
            EXPECT_TRUE(error.message().contains(target)) << error.what();
            // The cause as the system words it (translated under another language).
            EXPECT_TRUE(error.message().contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
                << error.what();
        }
        // After each failed commit the 9500-byte old file must still be intact.
        EXPECT_EQ(readAll(target), old);
        try {
            writeTextFile(target, {QString(bytes.size(), QLatin1Char('t'))});
            ADD_FAILURE() << "a text file written to a full disk reported success";
        } catch (const keldar::IoError &) {
        }
        EXPECT_EQ(readAll(target), old);
    }
    // Only the two committed files and the filler used to fill the disk remain.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("000000001.txw"), QStringLiteral("filler"),
                           QStringLiteral("keldar.sh")}))
        << "no temporary file is left behind";
    EXPECT_TRUE(QFileInfo(script).isExecutable());
}

TEST_F(TextFiles, newFilesGetTheUsualModeAndReplacedFilesKeepTheirs)
{
    // umask is fixed at 022 so new files get 0644 and executable ones 0755; it is restored at the
    // end.
    const mode_t saved = ::umask(022);
    const auto mode = [](const QString &file) {
        struct stat info
        {
        };
        EXPECT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0) << file.toStdString();
        return info.st_mode & 07777;
    };
    const QString created = path(QStringLiteral("new.txw"));
    commitFile(created, "x");
    EXPECT_EQ(mode(created), 0644u);

    const QString kept = path(QStringLiteral("private.txw"));
    writeAll(kept, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), 0640), 0);
    // Replacing a file keeps its 0640 mode instead of applying the default.
    commitFile(kept, "new");
    EXPECT_EQ(mode(kept), 0640u);

    const QString script = path(QStringLiteral("keldar.sh"));
    commitFile(script, "#!/bin/sh\n", true);
    EXPECT_EQ(mode(script), 0755u);
    ::umask(saved);
}

TEST_F(TextFiles, aTemporaryFileLeftByAKilledWriterGoesAtTheNextWrite)
{
    const QString target = path(QStringLiteral("000000001.txw"));
    // What a writer killed half way leaves beside the file.
    writeAll(target + QStringLiteral(".partial"), "half a file");
    // The stale ".partial" file is removed by the next commit to the same target.
    commitFile(target, "whole");
    EXPECT_EQ(readAll(target), QByteArray("whole"));
    EXPECT_EQ(QDir(path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("000000001.txw")}));

    // One that is being written now is not touched: both writers finish.
    TextFileWriter first(target);
    first.writeLine(QStringLiteral("first"));
    commitFile(target, "second");
    EXPECT_EQ(readAll(target), QByteArray("second"));
    first.commit();
    EXPECT_EQ(readAll(target), QByteArray("first\r\n"));
    EXPECT_EQ(QDir(path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("000000001.txw")}));
}
