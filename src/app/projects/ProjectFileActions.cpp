/*
 * Builds the Export and Import buttons of the project manager and carries out both commands
 * through projectfile::exportProject and projectfile::importProject. The constructor fills every
 * dialog hook left empty with a Qt file dialog or message box, so callers can pass their own.
 * Export posts a pending edit of tblKeldarMap, asks for a file and whether run files go in too,
 * then writes the current project. Import calls importProject twice with the same options: first
 * with dryRun set, whose summary the user confirms, then for real with a progress dialog, after
 * which the imported callback gets the new MapID and the summary is shown. The work after the
 * dialogs runs inside runGuarded with the Prompter.
 */
#include "app/projects/ProjectFileActions.h"

#include "app/widgets/ErrorDisplay.h"
#include "app/widgets/WaitCursor.h"
#include "core/database/DataSet.h"
#include "core/database/TdmKeldar.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>

#include <memory>

namespace keldar::app {
namespace {

QString fileFilter()
{
    // One filter serves both dialogs; %1 receives projectfile::fileExtension(), so project files
    // are listed first and "All files" second.
    return QStringLiteral("Keldar project files (*%1);;All files (*)").arg(projectfile::fileExtension());
}

QString chooseExportFileWithDialog(QWidget *owner, const QString &proposal)
{
    QString file = QFileDialog::getSaveFileName(owner, QStringLiteral("Export project"), proposal,
                                                fileFilter());
    // The extension is added only when the chosen name has no suffix at all: "/h/Alpha" gets the
    // project extension appended, while "/h/Alpha.bak" is kept as typed; a cancelled dialog stays
    // empty and so still means cancel.
    if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty()) {
        file += projectfile::fileExtension();
    }
    return file;
}

QString chooseImportFileWithDialog(QWidget *owner)
{
    // Starts in the home folder every time, not where the last import came from.
    return QFileDialog::getOpenFileName(owner, QStringLiteral("Import project"), QDir::homePath(),
                                        fileFilter());
}

void showSummaryInBox(QWidget *owner, const QString &text, const QString &details)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Import project"), text,
                    QMessageBox::Ok, owner);
    // The full summary lines go into the expandable details; exec blocks until the user presses
    // Ok.
    box.setDetailedText(details);
    box.exec();
}

int countOf(const projectfile::ImportSummary &summary, projectfile::RecordOutcome::Kind kind)
{
    // A linear pass over every record outcome; 0 when the summary has no records.
    int n = 0;
    for (const projectfile::RecordOutcome &outcome : summary.records) {
        n += outcome.kind == kind ? 1 : 0;
    }
    return n;
}

/// The outcome in a few lines: name, counts of reused, renamed and added records and of runs
/// with new RunIDs.
QString shortSummary(const projectfile::ImportSummary &summary, bool plan)
{
    using Kind = projectfile::RecordOutcome::Kind;
    // With plan true this is the question asked after the dry run and names the target folder;
    // with plan false it is the report after the real import, without the folder.
    QString text =
        plan ? QStringLiteral("Import the project '%1' as '%2' (%3 runs) into %4?")
                   .arg(summary.fileProjectName, summary.projectName)
                   .arg(summary.runs)
                   .arg(summary.projectFolder)
             : QStringLiteral("The project '%1' was imported as '%2' (%3 runs).")
                   .arg(summary.fileProjectName, summary.projectName)
                   .arg(summary.runs);
    text += QStringLiteral("\n\nScenario records reused: %1\nRenamed (the database holds other "
                           "records under their keys): %2\nAdded: %3\nRuns with new RunIDs: %4")
                .arg(countOf(summary, Kind::Reused))
                .arg(countOf(summary, Kind::Renamed))
                .arg(countOf(summary, Kind::Added))
                .arg(summary.renamedRuns.size());
    // At most ten renamed records are listed as "table key -> newKey"; twelve renames give ten
    // lines followed by "...".
    QStringList renamed;
    for (const projectfile::RecordOutcome &outcome : summary.records) {
        if (outcome.kind == Kind::Renamed) {
            renamed << QStringLiteral("%1 %2 -> %3").arg(outcome.table, outcome.key, outcome.newKey);
        }
    }
    if (!renamed.isEmpty()) {
        text += QStringLiteral("\n\n") + renamed.mid(0, 10).join(QLatin1Char('\n'));
        if (renamed.size() > 10) {
            text += QStringLiteral("\n...");
        }
    }
    return text;
}

} // namespace

// The QObject parent is the window, so this object and its connections live as long as the window
// does.
ProjectFileActions::ProjectFileActions(db::TdmKeldar &dm, Prompter &prompter, QWidget *window,
                                       std::function<void(qint64)> imported,
                                       ProjectFileDialogs dialogs)
    : QObject(window), m_dm(dm), m_prompter(prompter), m_window(window),
      m_imported(std::move(imported)), m_dialogs(std::move(dialogs))
{
    // Each empty hook falls back to the Qt dialog version, so a caller may replace just one of the
    // three.
    if (!m_dialogs.chooseExportFile) {
        m_dialogs.chooseExportFile = chooseExportFileWithDialog;
    }
    if (!m_dialogs.chooseImportFile) {
        m_dialogs.chooseImportFile = chooseImportFileWithDialog;
    }
    if (!m_dialogs.showSummary) {
        m_dialogs.showSummary = showSummaryInBox;
    }
    // The buttons are children of the window but not laid out here; the window places them via
    // exportButton and importButton.
    m_export = new QPushButton(QStringLiteral("Export project..."), window);
    m_export->setObjectName(QStringLiteral("btnExportProject"));
    m_export->setToolTip(QStringLiteral("Writes the selected project with its scenarios to one file"));
    m_import = new QPushButton(QStringLiteral("Import project..."), window);
    m_import->setObjectName(QStringLiteral("btnImportProject"));
    m_import->setToolTip(QStringLiteral("Adds the project of a project file to this database"));
    connect(m_export, &QPushButton::clicked, this, &ProjectFileActions::exportProject);
    connect(m_import, &QPushButton::clicked, this, &ProjectFileActions::importProject);
}

// The returned callback holds the dialog through a shared_ptr, so the dialog lives as long as any
// copy of the callback. Each call sets the maximum and value, processes events so the dialog
// paints and a Cancel click is seen, and returns false once Cancel was pressed.
projectfile::Progress ProjectFileActions::progressFor(const QString &title)
{
    // Shown only when the work takes long enough to need it.
    auto dialog = std::make_shared<QProgressDialog>(title, QStringLiteral("Cancel"), 0, 1, m_window);
    dialog->setWindowTitle(title);
    dialog->setWindowModality(Qt::WindowModal);
    // The dialog appears only when the work lasts over 500 ms.
    dialog->setMinimumDuration(500);
    // Closes itself when the value reaches the maximum, e.g. at done == total.
    dialog->setAutoClose(true);
    return [dialog](int done, int total) {
        dialog->setMaximum(total);
        dialog->setValue(done);
        QApplication::processEvents();
        return !dialog->wasCanceled();
    };
}

void ProjectFileActions::exportProject()
{
    db::DataSet &maps = m_dm.dataSet(QStringLiteral("tblKeldarMap"));
    // With no open project list or no row there is nothing to export, and nothing is shown.
    if (!maps.isOpen() || maps.isEmpty()) {
        return;
    }
    // A pending edit is posted first so the file holds what the user sees; if posting fails, the
    // export stops before any dialog.
    if (!runGuarded(m_prompter, [&] { m_dm.PostIfEditing(maps); })) {
        return;
    }
    // The current row's name is both the project exported and the proposed file name in the home
    // folder.
    const QString name = maps.text(QStringLiteral("Name"));
    const QString file = m_dialogs.chooseExportFile(
        m_window, QDir(QDir::homePath()).filePath(name + projectfile::fileExtension()));
    if (file.isEmpty()) {
        return;
    }
    const Button answer = m_prompter.ask(
        MessageKind::Confirmation,
        QStringLiteral("Store the runs' input and output files in the project file as well?"),
        {Button::Yes, Button::No, Button::Cancel}, Button::No);
    // Cancel abandons the export; No, the default, exports without run files; Yes includes them.
    if (answer == Button::Cancel) {
        return;
    }
    const bool withResults = answer == Button::Yes;
    runGuarded(m_prompter, [&] {
        WaitCursor wait;
        const projectfile::ExportSummary summary =
            projectfile::exportProject(m_dm.database(), name, file, withResults,
                                       progressFor(QStringLiteral("Export project")));
        // The run-file count appears only when run files were included.
        const QString files =
            withResults ? QStringLiteral(", %1 run files").arg(summary.files) : QString();
        m_prompter.tell(MessageKind::Information,
                        QStringLiteral("The project '%1' (%2 runs, %3 scenario records%4) was "
                                       "written to\r\n%5")
                            .arg(summary.projectName)
                            .arg(summary.runs)
                            .arg(summary.scenarioRecords)
                            .arg(files, QFileInfo(file).absoluteFilePath()));
    });
}

void ProjectFileActions::importProject()
{
    const QString file = m_dialogs.chooseImportFile(m_window);
    if (file.isEmpty()) {
        return;
    }
    runGuarded(m_prompter, [&] {
        db::DataSet &maps = m_dm.dataSet(QStringLiteral("tblKeldarMap"));
        // A pending edit of the project list is posted first when the table is open; a closed
        // table is skipped rather than treated as an error.
        if (maps.isOpen()) {
            m_dm.PostIfEditing(maps);
        }
        projectfile::ImportOptions options;
        // The target folder is the default project folder, which showEvent sets from the current
        // sub-project's Path.
        options.projectsFolder = m_dm.state().defaultProjectFolder;
        options.dryRun = true;
        projectfile::ImportSummary plan;
        {
            WaitCursor wait;
            plan = projectfile::importProject(m_dm.database(), file, options);
        }
        // Anything but Yes ends here, after the dry run and before the real import.
        if (m_prompter.ask(MessageKind::Confirmation, shortSummary(plan, true),
                           {Button::Yes, Button::No}, Button::Yes) != Button::Yes) {
            return;
        }
        // Only dryRun changes, so the real import uses the same folder as the plan the user
        // confirmed.
        options.dryRun = false;
        projectfile::ImportSummary summary;
        {
            WaitCursor wait;
            summary = projectfile::importProject(m_dm.database(), file, options,
                                                 progressFor(QStringLiteral("Import project")));
        }
        // The callback is optional; when set it receives the MapID of the imported project.
        if (m_imported) {
            m_imported(summary.mapId);
        }
        m_dialogs.showSummary(m_window, shortSummary(summary, false),
                              projectfile::summaryLines(summary, false).join(QLatin1Char('\n')));
    });
}

} // namespace keldar::app
