#include "core/calc/Calculation.h"

#include "core/calc/CalculationLock.h"
#include "core/calc/RunInputLoader.h"
#include "core/database/DataSet.h"
#include "core/database/RunServices.h"
#include "core/database/SqlUtil.h"
#include "core/database/TdmKeldar.h"
#include "core/runs/RunFiles.h"
#include "core/shell/Dates.h"
#include "core/shell/Errors.h"
#include "core/shell/Paths.h"
#include "core/shell/ProcessRunner.h"
#include "core/shell/Prompter.h"
#include "core/shell/TextFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStandardPaths>

namespace keldar::calc {

namespace {

QString resolveModel(const QString &configured)
{
    QString program = configured.isEmpty() ? shell::Paths::forApplication().modelExecutable()
                                           : configured;
    if (!program.contains(QLatin1Char('/')) && !program.contains(QLatin1Char('\\'))) {
        const QString found = QStandardPaths::findExecutable(program);
        return found.isEmpty() ? program : found;
    }
    // The model starts in the run-files folder: a relative path would be taken from there.
    return QFileInfo(shell::normalisePath(program)).absoluteFilePath();
}

/// Restores qryRuns to a run by its RunID (the grid stays on the run the user had chosen).
void moveBackTo(db::TdmKeldar &dm, const QString &runId)
{
    db::DataSet &runs = dm.dataSet(QStringLiteral("qryRuns"));
    if (!runId.isEmpty() && runs.isOpen()) {
        PositionRun(dm, runId);
    }
}

} // namespace

txw::ExportEnvironment CalculationSettings::defaultExportEnvironment()
{
    txw::ExportEnvironment environment;
    environment.monthName = [](int month) { return shell::monthAbbreviation(month); };
#ifdef Q_OS_WIN
    environment.pathStyle = txw::ModelPathStyle::Windows;
#else
    environment.pathStyle = txw::ModelPathStyle::Native;
#endif
    return environment;
}

QString runStepText(RunStep step)
{
    switch (step) {
    case RunStep::NotReached:
        return QStringLiteral("not calculated");
    case RunStep::Refused:
        return QStringLiteral("refused by the checks");
    case RunStep::Failed:
        return QStringLiteral("failed");
    case RunStep::ModelNotRun:
        return QStringLiteral("model not started");
    case RunStep::ModelCrashed:
        return QStringLiteral("model crashed");
    case RunStep::ModelEnded:
        return QStringLiteral("calculated");
    }
    return {};
}

QString startScriptName()
{
    return QStringLiteral("keldar.sh");
}

QByteArray startScriptText(const QString &program, const QString &runId)
{
    return QByteArrayLiteral("#!/bin/sh\n") +
           (QStringLiteral("exec ") + shell::shellCommandLine(program, {runId})).toUtf8() + '\n';
}

QString meteoFileMessage(const QString &locationCode)
{
    return QStringLiteral("Unable to create meteo file") + QLatin1Char('[') + locationCode +
           QLatin1Char(']');
}

QStringList SelectedRunIds(db::TdmKeldar &dm)
{
    QStringList ids;
    db::DataSet &runs = dm.dataSet(QStringLiteral("qryRuns"));
    if (!runs.isOpen()) {
        return ids;
    }
    const int runIdColumn = runs.columnIndex(QStringLiteral("RunID"));
    const int selectedColumn = runs.columnIndex(QStringLiteral("Selected"));
    for (int row = 0; row < runs.recordCount(); ++row) {
        if (runs.valueAt(row, selectedColumn).toString().toUpper() == QLatin1String("YES")) {
            ids << runs.valueAt(row, runIdColumn).toString();
        }
    }
    return ids;
}

bool OpenProjectNamed(db::TdmKeldar &dm, const QString &name)
{
    db::DataSet &maps = dm.dataSet(QStringLiteral("tblKeldarMap"));
    dm.OpenUnfiltered(maps);
    if (!maps.locate(QStringLiteral("Name"), name)) {
        return false;
    }
    db::FilterRunsOfCurrentMap(dm);
    return true;
}

bool PositionRun(db::TdmKeldar &dm, const QString &runId)
{
    db::DataSet &runs = dm.dataSet(QStringLiteral("qryRuns"));
    if (!runs.isOpen() || !runs.locate(QStringLiteral("RunID"), runId)) {
        return false;
    }
    db::DataSet &projects = dm.dataSet(QStringLiteral("tblProjects"));
    dm.OpenUnfiltered(projects);
    projects.locate(QStringLiteral("ProjectID"), runs.value(QStringLiteral("ProjectID")));
    return true;
}

bool OpenProjectOfRun(db::TdmKeldar &dm, const QString &runId)
{
    QSqlQuery link = db::sql::run(dm.database(),
                                  QStringLiteral("SELECT MapxProject.MapID FROM Runs JOIN "
                                                 "MapxProject ON MapxProject.ProjectID = "
                                                 "Runs.ProjectID WHERE Runs.RunID = ? "
                                                 "ORDER BY MapxProject.rowid"),
                                  {runId});
    if (!link.next()) {
        return false;
    }
    db::DataSet &maps = dm.dataSet(QStringLiteral("tblKeldarMap"));
    dm.OpenUnfiltered(maps);
    if (!maps.locate(QStringLiteral("MapID"), link.value(0))) {
        return false;
    }
    db::FilterRunsOfCurrentMap(dm);
    return PositionRun(dm, runId);
}

Calculation::Calculation(db::TdmKeldar &dm, Prompter &prompter, shell::ProcessRunner &runner,
                         runs::Recycler &recycler, CalculationSettings settings)
    : m_dm(dm), m_prompter(prompter), m_runner(runner), m_recycler(recycler),
      m_settings(std::move(settings)), m_model(resolveModel(m_settings.modelProgram)),
      m_checkPrompter(prompter), m_writer(m_checkPrompter, m_settings.exportEnvironment)
{
}

Button Calculation::RunNamingPrompter::ask(MessageKind kind, const QString &text,
                                           std::vector<Button> buttons, Button defaultButton)
{
    const QString named =
        m_runId.isEmpty() ? text : QStringLiteral("Run %1: %2").arg(m_runId, text);
    return m_target.ask(kind, named, std::move(buttons), defaultButton);
}

CalculationReport Calculation::calculateSelected(const CalculationCallbacks &callbacks)
{
    return calculate(SelectedRunIds(m_dm), callbacks);
}

CalculationReport Calculation::calculate(const QStringList &runIds,
                                         const CalculationCallbacks &callbacks)
{
    CalculationReport report;
    for (const QString &runId : runIds) {
        report.runs.push_back({runId, RunStep::NotReached, {}});
    }
    db::DataSet &runs = m_dm.dataSet(QStringLiteral("qryRuns"));
    if (runIds.isEmpty() || !runs.isOpen()) {
        return report;
    }
    const CalculationLock lock(m_dm);
    m_dm.PostIfEditing(runs);
    const QString remembered = runs.currentIndex() >= 0 ? runs.text(QStringLiteral("RunID"))
                                                         : QString();

    // One message for the whole calculation when the model cannot be started at all; the input
    // files are still written.
    const QFileInfo model(m_model);
    bool modelUsable = true;
    if (!model.exists()) {
        m_prompter.tell(MessageKind::Error,
                        shell::fileMissingMessage(m_model) +
                            QStringLiteral("\r\nThe model cannot be started; the input files of "
                                           "the runs are written."));
        modelUsable = false;
    } else if (!model.isFile() || !model.isExecutable()) {
        m_prompter.tell(MessageKind::Error,
                        QStringLiteral("The model program '%1' cannot be run: it is not an "
                                       "executable file.\r\nThe input files of the runs are "
                                       "written.")
                            .arg(m_model));
        modelUsable = false;
    }

    const auto finish = [&] {
        try {
            db::UpdateAllRunResults(m_dm);
        } catch (const IoError &error) {
            // A calculation stopped by a missing folder has said so already.
            if (!report.stopped) {
                m_prompter.tell(MessageKind::Error, error.message());
            }
        }
        moveBackTo(m_dm, remembered);
        for (RunOutcome &outcome : report.runs) {
            if (runs.locate(QStringLiteral("RunID"), outcome.runId)) {
                outcome.status = runs.text(QStringLiteral("RunResults"));
            }
        }
        moveBackTo(m_dm, remembered);
    };

    try {
        const int count = int(runIds.size());
        for (int i = 0; i < count; ++i) {
            const QString &runId = runIds[i];
            if (callbacks.runStarting) {
                callbacks.runStarting({i + 1, count, runId});
            }
            if (!PositionRun(m_dm, runId)) {
                m_prompter.tell(MessageKind::Error,
                                QStringLiteral("The run %1 is not a run of this project.")
                                    .arg(runId));
            } else {
                try {
                    report.runs[std::size_t(i)].step =
                        calculateCurrentRun(runId, modelUsable, callbacks, report);
                } catch (const Aborted &) {
                    // The refusal has shown its message: the calculation stops here.
                    report.stopped = true;
                } catch (const IoError &error) {
                    m_prompter.tell(MessageKind::Error, error.message());
                    report.runs[std::size_t(i)].step = RunStep::Failed;
                }
            }
            if (report.stopped) {
                break;
            }
            if (i + 1 < count && callbacks.cancelRequested && callbacks.cancelRequested()) {
                report.cancelled = true;
                break;
            }
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return report;
}

RunStep Calculation::calculateCurrentRun(const QString &runId, bool modelUsable,
                                         const CalculationCallbacks &callbacks,
                                         CalculationReport &report)
{
    const PreparedRun prepared = PrepareCurrentRun(m_dm, m_settings.prepare);
    // The folder is checked before anything is moved or written; a missing one stops the
    // calculation (its message has been shown).
    if (!db::RecycleRunOutputs(m_dm, m_recycler)) {
        throw Aborted();
    }
    const QString folder = db::RunFilesFolder(m_dm);
    const txw::RunInput input = LoadRunInput(m_dm, prepared, folder);
    m_checkPrompter.setRunId(runId);
    if (!m_writer.WriteInputFile(input)) {
        return RunStep::Refused;
    }

    const QDate today = m_settings.today.isValid() ? m_settings.today : QDate::currentDate();
    bool meteoWritten = false;
    try {
        meteoWritten = db::WriteMeteoFile(
            m_dm, prepared.locationCode,
            [&](db::TdmKeldar &dm, const QString &meteoFile) {
                return WriteMeteoFileOfLocation(dm, prepared.locationCode,
                                                QFileInfo(meteoFile).path(), today);
            });
    } catch (const Error &error) {
        m_prompter.tell(MessageKind::Error, error.message());
    }
    if (!meteoWritten) {
        // The model is started all the same: it may do without the temperatures.
        m_prompter.tell(MessageKind::Error, meteoFileMessage(prepared.locationCode));
    }

    if (!modelUsable) {
        return RunStep::ModelNotRun;
    }
    shell::commitFile(folder + QLatin1Char('/') + startScriptName(),
                      startScriptText(m_model, runId), true);

    shell::ProcessRequest request;
    request.program = m_model;
    request.arguments = QStringList{runId};
    request.workingFolder = folder;
    request.lowestPriority = true;
    const shell::ProcessResult result = m_runner.runProgramAndWait(request, callbacks.onSlice);
    if (!result.started) {
        m_prompter.tell(MessageKind::Error, result.errorMessage);
        return RunStep::ModelNotRun;
    }
    ++report.modelStarts;
    if (result.crashed) {
        m_prompter.tell(MessageKind::Error,
                        QStringLiteral("The model ended abnormally for run %1.\r\n%2")
                            .arg(runId, result.errorMessage));
        return RunStep::ModelCrashed;
    }
    const QString inputFile = m_writer.CurrentFileName();
    if (!QFileInfo::exists(runs::SummaryFileName(inputFile)) &&
        !QFileInfo::exists(runs::ErrorFileName(inputFile))) {
        m_prompter.tell(MessageKind::Error,
                        QStringLiteral("The model wrote no results for run %1 (exit code %2).")
                            .arg(runId)
                            .arg(result.exitCode));
    }
    return RunStep::ModelEnded;
}

} // namespace keldar::calc
