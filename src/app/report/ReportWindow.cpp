/*
 * Shows a run's report text in the text preview window and names the files saved from it after the
 * run.
 */
#include "app/report/ReportWindow.h"

namespace keldar::app {

ReportWindow::ReportWindow(const QString &reportText, const QString &runId, QWidget *parent)
    : TextPreviewWindow(parent), m_runId(runId)
{
    setObjectName(QStringLiteral("frmKeldarReport"));
    setWindowTitle(QStringLiteral("KELDAR - Report"));
    setText(reportText);
}

QString ReportWindow::suggestedFileName() const
{
    if (m_runId.isEmpty()) {
        return TextPreviewWindow::suggestedFileName();
    }
    // Slashes of either kind in the run id would turn the name into a path, so both become
    // underscores: run id "A/1" gives "report_A_1". An empty id falls back to the base window's
    // name.
    QString name = QStringLiteral("report_") + m_runId;
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    return name;
}

void showReport(const QString &reportText, const QString &runId, QWidget *parent)
{
    ReportWindow window(reportText, runId, parent);
    window.exec();
}

} // namespace keldar::app
