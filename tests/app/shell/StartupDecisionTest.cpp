/*
 * Checks the pure start-up rules. decideStart chooses between activating another copy, refusing
 * while the Mirle shell runs, and going on. decideOtherCopy tells a later copy whether to bring
 * the first forward, how to exit and what to say. parseStartOptions reads the database path from
 * the command line or an environment value. Each is driven by a case table, and the lock-file
 * check is passed in as a callable so the test can count its uses.
 */
#include "app/shell/StartupDecision.h"

#include <gtest/gtest.h>

using namespace keldar::app;

namespace {

// One row of the decideStart table; expectedLockLookups is how many times the lock-file callable
// may run.
struct DecisionCase
{
    bool otherCopy;
    bool mirle;
    bool lockFile;
    StartAction expected;
    int expectedLockLookups;
};

} // namespace

TEST(StartupDecision, followsTheStartRules)
{
    const DecisionCase cases[] = {
        // Another copy runs: it is activated, whatever the Mirle shell does.
        {true, false, false, StartAction::ActivateOtherCopy, 0},
        {true, true, false, StartAction::ActivateOtherCopy, 0},
        {true, true, true, StartAction::ActivateOtherCopy, 0},
        // The Mirle shell started this copy: its lock file is there.
        {false, true, true, StartAction::Continue, 1},
        // The Mirle shell runs on its own.
        {false, true, false, StartAction::RefuseWhileMirleRuns, 1},
        // No shell: the lock file is not looked at.
        {false, false, true, StartAction::Continue, 0},
        {false, false, false, StartAction::Continue, 0},
    };
    for (const DecisionCase &c : cases) {
        int lookups = 0;
        StartState state;
        state.otherCopyRunning = c.otherCopy;
        state.mirleRunning = c.mirle;
        // The callable counts its calls, so the table proves the lock file is looked at only when
        // no other copy runs and the shell does, and then once.
        state.mirleLockFileExists = [&lookups, &c] {
            ++lookups;
            return c.lockFile;
        };
        // On failure, the three flags are printed to name the failing row.
        EXPECT_EQ(decideStart(state), c.expected) << c.otherCopy << c.mirle << c.lockFile;
        EXPECT_EQ(lookups, c.expectedLockLookups) << c.otherCopy << c.mirle << c.lockFile;
    }
}

TEST(StartupDecision, namesTheMirleShellAndItsMessage)
{
    EXPECT_EQ(mirleServerName(), QStringLiteral("Mirle_gui"));
    EXPECT_EQ(mirleRunningMessage(),
              QStringLiteral(
                  "MIRLE is already running. First exit MIRLE or start KELDAR from MIRLE shell."));
}

TEST(StartupDecision, aLaterCopySaysWhereKeldarRunsUnlessItCanSimplyComeForward)
{
    const QString mine = QStringLiteral("/data/a/MIRLE_db.sqlite");
    // ":0" is the running copy's display; each case compares it with the display of the later
    // copy.
    const RunningCopy running{mine, QStringLiteral(":0")};
    struct Case
    {
        const char *name;
        std::optional<RunningCopy> running;
        std::optional<QString> wanted;
        QString display;
        bool activate;
        int exitCode;
        QString message;
    };
    // Same database, no database asked for, or a path that resolves to the same file: the later
    // copy activates the first and exits with 0 and no message. Another database: it still
    // activates, but exits with 1 and names both paths. Another display: it does not activate. A
    // copy with an empty RunningCopy gives a message without a path, and no answer at all gives no
    // message.
    const Case cases[] = {
        {"same database", running, mine, QStringLiteral(":0"), true, 0, QString()},
        {"none asked for", running, std::nullopt, QStringLiteral(":0"), true, 0, QString()},
        {"same file, other spelling", running, QStringLiteral("/data/a/../a/MIRLE_db.sqlite"),
         QStringLiteral(":0"), true, 0, QString()},
        {"other database", running, QStringLiteral("/data/b/MIRLE_db.sqlite"),
         QStringLiteral(":0"), true, 1,
         QStringLiteral("Keldar is already running with database /data/a/MIRLE_db.sqlite.\n\n"
                        "Only one copy of Keldar can run at a time: close it first to open "
                        "/data/b/MIRLE_db.sqlite.")},
        {"other display", running, std::nullopt, QStringLiteral(":1"), false, 1,
         QStringLiteral("Keldar is already running with database /data/a/MIRLE_db.sqlite on "
                        "display :0.\n\nOnly one copy of Keldar can run at a time: use it "
                        "there, or close it first to use Keldar here.")},
        {"still starting", RunningCopy{}, QStringLiteral("/data/b/MIRLE_db.sqlite"),
         QStringLiteral(":0"), true, 1,
         QStringLiteral("Keldar is already running.\n\nOnly one copy of Keldar can run at a "
                        "time: close it first to open /data/b/MIRLE_db.sqlite.")},
        {"no answer", std::nullopt, std::nullopt, QStringLiteral(":0"), true, 0, QString()},
    };
    for (const Case &c : cases) {
        // SCOPED_TRACE adds the case name to any failure inside the loop.
        SCOPED_TRACE(c.name);
        const OtherCopyOutcome outcome = decideOtherCopy(c.running, c.wanted, c.display);
        EXPECT_EQ(outcome.activate, c.activate);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_EQ(outcome.message, c.message);
    }
}

TEST(StartupOptions, takesTheDatabaseFromTheCommandLineBeforeTheEnvironment)
{
    const QString prog = QStringLiteral("keldar_gui");
    struct Case
    {
        QStringList args;
        QString variable;
        std::optional<QString> database;
        bool error;
    };
    // The command line wins over the variable, and an empty variable gives no database.
    // "--database" without a value, an empty value after "=" and an unknown option are errors.
    const Case cases[] = {
        {{prog}, {}, std::nullopt, false},
        {{prog}, QStringLiteral("/env/db.sqlite"), QStringLiteral("/env/db.sqlite"), false},
        {{prog, QStringLiteral("--database"), QStringLiteral("/a/b c.sqlite")},
         QStringLiteral("/env/db.sqlite"),
         QStringLiteral("/a/b c.sqlite"),
         false},
        {{prog, QStringLiteral("--database=/x.sqlite")}, {}, QStringLiteral("/x.sqlite"), false},
        {{prog, QStringLiteral("--database")}, {}, std::nullopt, true},
        {{prog, QStringLiteral("--database=")}, {}, std::nullopt, true},
        {{prog, QStringLiteral("--frobnicate")}, {}, std::nullopt, true},
    };
    for (const Case &c : cases) {
        const StartOptions options = parseStartOptions(c.args, c.variable);
        EXPECT_EQ(!options.error.isEmpty(), c.error) << c.args.join(QLatin1Char(' ')).toStdString();
        if (!c.error) {
            // The database is compared only where parsing succeeded.
            EXPECT_EQ(options.database, c.database) << c.args.join(QLatin1Char(' ')).toStdString();
        }
    }
    // --help and --version each set their own flag.
    EXPECT_TRUE(parseStartOptions({prog, QStringLiteral("--help")}, {}).showHelp);
    EXPECT_TRUE(parseStartOptions({prog, QStringLiteral("--version")}, {}).showVersion);
}
