// Makes the pictures of the user manual from the real windows: a demo database in a temporary
// folder, one demo run calculated by the model beside this program, each window opened
// offscreen and saved as a PNG. Usage: keldar_manual_screenshots OUTPUT_FOLDER
#include "app/editors/LocationEditor.h"
#include "app/editors/WaterBodyEditor.h"
#include "app/graphs/GraphWindow.h"
#include "app/projects/ProjectManagerWindow.h"
#include "app/projects/TfrmMain.h"
#include "app/report/ReportWindow.h"
#include "core/database/Clock.h"
#include "core/database/DataSet.h"
#include "core/database/DatabaseSetup.h"
#include "core/database/EditRules.h"
#include "core/database/TdmKeldar.h"
#include "core/graphs/GraphRun.h"
#include "core/report/ReportService.h"
#include "core/runs/RunFiles.h"
#include "core/shell/Paths.h"
#include "core/shell/ProcessRunner.h"
#include "core/shell/Prompter.h"
#include "core/txw/RunInputLoader.h"
#include "driftcalc/ui/AppContext.h"
#include "driftcalc/ui/EntryWindow.h"
#include "driftcalc/ui/Feedback.h"
#include "driftcalc/ui/ScenarioWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <exception>

namespace {

using namespace keldar;

// Counts the problems reported through fail. The program keeps going after a failure, and main
// turns any nonzero count into exit code 1.
int failures = 0;

void fail(const QString &message)
{
    std::fprintf(stderr, "keldar_manual_screenshots: %s\n", message.toLocal8Bit().constData());
    ++failures;
}

/// Every message a window would show ends up on standard error; the default answer is given.
void toStandardError(const QString &text)
{
    std::fprintf(stderr, "keldar_manual_screenshots: a window said: %s\n",
                 text.toLocal8Bit().constData());
}

// Shows the window and lets queued events run so that its layout and painting happen before the
// grab. A 900-pixel-wide window, for example, is saved at 720 pixels with its height scaled by the
// same 0.8. The window is hidden again afterwards.
void save(QWidget &window, const QString &folder, const char *name)
{
    window.show();
    QApplication::processEvents();
    const QString path = folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
    // Wide windows are scaled down so that the page shows them without scrolling.
    QPixmap picture = window.grab();
    if (picture.width() > 720) {
        picture = picture.scaledToWidth(720, Qt::SmoothTransformation);
    }
    if (!picture.save(path, "PNG")) {
        fail(QStringLiteral("could not write ") + path);
    }
    window.hide();
}

/// Runs a program beside this one and waits; false (reported) when it fails.
bool runBeside(const QString &program, const QStringList &arguments)
{
    QProcess process;
    // The child's errors appear on this program's standard error and its output is dropped. The
    // program is looked up in this program's own folder, not on the search path.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(QCoreApplication::applicationDirPath() + QLatin1Char('/') + program, arguments);
    // A program that cannot start, runs longer than 120 seconds, crashes or exits with a nonzero
    // code counts as failed.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        fail(program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) +
             QStringLiteral(" failed"));
        return false;
    }
    return true;
}

// Builds a demo database with the keldar command and calculates run 000000001 of project Demo. It
// then opens each main window on that database and saves a picture of it.
void keldarWindows(const QString &out, const QString &home)
{
    const QString database = home + QStringLiteral("/Data/MIRLE_db.sqlite");
    // The database and the calculated run must exist before any window opens, since the graph and
    // the report below are built from run 000000001. If either command fails, no keldar window is
    // saved.
    if (!runBeside(QStringLiteral("keldar"), {QStringLiteral("init-db"), QStringLiteral("--demo"), database}) ||
        !runBeside(QStringLiteral("keldar"),
                   {QStringLiteral("--database"), database, QStringLiteral("calc"),
                    QStringLiteral("Demo"), QStringLiteral("000000001"),
                    QStringLiteral("--discard-old-outputs"), QStringLiteral("--jobs"),
                    QStringLiteral("1")})) {
        return;
    }

    DefaultAnswerPrompter prompter(toStandardError);
    runs::DeletingRecycler recycler;
    db::SystemClock clock;
    shell::QProcessRunner runner;
    db::DatabaseOptions options;
    options.programFolder = QCoreApplication::applicationDirPath();
    options.databasePath = database;
    db::TdmKeldar dm(prompter, options);
    dm.state().defaultProjectFolder = home + QStringLiteral("/MirleProjects/");
    // The installed rules are held until the function returns, which covers every window opened
    // below.
    const std::unique_ptr<db::EditRules> rules = db::install(dm, recycler, clock);

    {
        // Each window lives in its own block, so it is destroyed right after its picture is saved.
        app::ProjectManagerWindow projects(dm, prompter);
        save(projects, out, "project-manager");
    }
    // Locating MapID 1 makes the demo project the current record before the browser and the
    // editors are opened.
    db::DataSet &maps = dm.dataSet(QStringLiteral("tblKeldarMap"));
    dm.OpenUnfiltered(maps);
    if (!maps.locate(QStringLiteral("MapID"), 1)) {
        fail(QStringLiteral("the demo project is missing"));
        return;
    }
    // The browser lives until the end of the function because it is the parent of every later
    // window.
    app::TfrmMain browser({dm, prompter, recycler, clock, runner,
                           shell::Paths(QCoreApplication::applicationDirPath())});
    save(browser, out, "run-browser");
    {
        app::LocationEditor locations(dm, prompter, &browser);
        save(locations, out, "location-editor");
    }
    {
        app::WaterBodyEditor waterBodies(dm, prompter, &browser);
        save(waterBodies, out, "water-body-editor");
    }
    {
        const graphs::RunContext run = graphs::runContextOf(txw::LoadCurrentRunInput(dm));
        const bool blackAndWhite = false;
        app::GraphWindow graph(graphs::GraphKind::ConcentrationTime, run, prompter,
                               blackAndWhite, &browser);
        // At 900 pixels wide this window is scaled down to 720 by save.
        graph.resize(900, 620);
        save(graph, out, "graph-window");
    }
    {
        report::ReportService reports(dm);
        const report::SummaryReport built = reports.BuildSummaryReport(QStringLiteral("000000001"));
        // A report that could not be built counts as a failure and gives no picture; the other
        // windows are still saved.
        if (!built.ok) {
            fail(QStringLiteral("no report: ") + built.errorMessage);
        } else {
            app::ReportWindow report(built.text(), QStringLiteral("000000001"), &browser);
            report.resize(820, 640);
            save(report, out, "report");
        }
    }
}

/// The calculator's messages go to standard error; questions are answered no.
class QuietFeedback : public qvr::ui::Feedback
{
public:
    void beep() override {}
    void show(QWidget *, const qvr::Message &message) override
    {
        toStandardError(QString::fromStdString(message.text));
    }
    bool confirm(QWidget *, const QString &text, qvr::ui::ConfirmButtons) override
    {
        toStandardError(text);
        return false;
    }
    // Opens nothing and reports that no link was opened.
    bool openUrl(const QUrl &) override { return false; }
};

void calculatorWindows(const QString &out, const QString &home)
{
    QuietFeedback feedback;
    // The calculator gets its own QVR folder under the temporary home, made before the context is
    // built on it.
    QDir().mkpath(home + QStringLiteral("/QVR"));
    qvr::ui::AppContext context(std::filesystem::path((home + QStringLiteral("/QVR")).toStdString()),
                                feedback);
    qvr::ui::EntryWindow entry(context);
    save(entry, out, "qvr-entry");
    // The focus window comes from the entry window and is saved the same way.
    save(entry.prepareFocus(), out, "qvr-focus");
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform is chosen unless the caller set one, so no display is needed. The
    // variable must be set before QApplication is created.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The demo project's folder lies in the home folder: a temporary one, so that nothing of
    // the user's is touched.
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fputs("keldar_manual_screenshots: cannot make a temporary folder\n", stderr);
        return 1;
    }
    // Setting HOME before the application object exists sends the demo project folders and the
    // ~/QVR working folder into the temporary folder.
    qputenv("HOME", QFile::encodeName(home.path()));
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    // Exactly one argument is expected: "keldar_manual_screenshots pics" gives two entries. A
    // wrong count exits with code 2.
    if (arguments.size() != 2) {
        std::fputs("Usage: keldar_manual_screenshots OUTPUT_FOLDER\n", stderr);
        return 2;
    }
    const QString out = arguments.at(1);
    if (!QDir().mkpath(out)) {
        fail(QStringLiteral("cannot make the folders"));
        return 1;
    }
    // An exception in the keldar windows also skips the calculator windows and counts as one
    // failure.
    try {
        keldarWindows(out, home.path());
        calculatorWindows(out, home.path());
    } catch (const std::exception &e) {
        fail(QString::fromLocal8Bit(e.what()));
    }
    // The exit code is 0 only when no failure was counted.
    return failures == 0 ? 0 : 1;
}
