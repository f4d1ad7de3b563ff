#pragma once

#include "app/widgets/TextPreviewWindow.h"

namespace keldar::app {

/// The report window: shows a run's summary report (built by the report builder) as it will be
/// printed, with print, save-as-text and save-as-PDF.
class ReportWindow : public TextPreviewWindow
{
    Q_OBJECT

public:
    /// `runId` names the saved files; `reportText` has its lines separated by CR LF.
    ReportWindow(const QString &reportText, const QString &runId, QWidget *parent = nullptr);

protected:
    QString suggestedFileName() const override;

private:
    QString m_runId;
};

/// Shows a report modally until the user closes it.
void showReport(const QString &reportText, const QString &runId, QWidget *parent);

} // namespace keldar::app
