#pragma once

#include "core/projectfile/ProjectFile.h"
#include "core/shell/Prompter.h"

#include <QObject>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>

namespace keldar::db {
class TdmKeldar;
}

namespace keldar::app {

/// The dialogs of the project-file commands, replaceable in tests.
struct ProjectFileDialogs
{
    /// Asks where to save the project file, proposing `proposal`; empty when cancelled.
    std::function<QString(QWidget *owner, const QString &proposal)> chooseExportFile;
    /// Asks which project file to import; empty when cancelled.
    std::function<QString(QWidget *owner)> chooseImportFile;
    /// Shows what an import did: a short text and every line of the summary.
    std::function<void(QWidget *owner, const QString &text, const QString &details)> showSummary;
};

/// "Export project..." and "Import project..." of the project manager: the current project to a
/// project file, and a project file into the database, with a progress dialog while they work
/// and, for the import, the plan to confirm and a summary of what was reused, renamed and added.
class ProjectFileActions : public QObject
{
    Q_OBJECT

public:
    /// Makes the two buttons (children of `window`, which places them). `imported` is called
    /// with the new project's number after an import.
    ProjectFileActions(db::TdmKeldar &dm, Prompter &prompter, QWidget *window,
                       std::function<void(qint64 mapId)> imported, ProjectFileDialogs dialogs = {});

    QPushButton *exportButton() const { return m_export; }
    QPushButton *importButton() const { return m_import; }

    void exportProject();
    void importProject();

private:
    projectfile::Progress progressFor(const QString &title);

    db::TdmKeldar &m_dm;
    Prompter &m_prompter;
    QWidget *m_window;
    std::function<void(qint64)> m_imported;
    ProjectFileDialogs m_dialogs;
    QPushButton *m_export;
    QPushButton *m_import;
};

} // namespace keldar::app
