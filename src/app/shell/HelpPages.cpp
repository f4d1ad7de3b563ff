/*
 * Holds the fixed table that pairs each window's object name with its manual page for context
 * help, and opens a named page on demand. Any message from the manual layer is turned into a
 * warning through the given prompter. Several windows share one page, and the names must match
 * those the windows set themselves, such as frmFileView and frmSplash.
 */
#include "app/shell/HelpPages.h"

namespace keldar::app {

// The table is a function-local static: it is built on the first call, and the same list is
// returned by reference for the rest of the program.
const QList<manual::PageOfWindow> &helpPagesOfWindows()
{
    // Windows by objectName (the graph windows are named after their kind).
    static const QList<manual::PageOfWindow> table = {
        {"frmHelp", "help-window.md"},
        {"frmSplash", "about.md"},
        {"frmVexoAbout", "about.md"},
        {"frmProjects", "project-manager.md"},
        {"frmNameDescriptionInsert", "project-manager.md"},
        {"frmMain", "run-browser.md"},
        {"dlgCalculationProgress", "run-browser.md"},
        {"frmRunsFromTable", "run-browser.md"},
        {"TfrmCodeNameInsert", "editors.md"},
        {"TfrmKeldarLocations", "location-editor.md"},
        {"TfrmWaterBody", "water-body-editor.md"},
        {"TfrmSegments", "water-body-editor.md"},
        {"TfrmBigPicture", "water-body-editor.md"},
        {"TfrmHydrologyPond", "hydrology.md"},
        {"TfrmHydrologyWaterCourse", "hydrology.md"},
        {"TfrmRepresentativeChannel", "hydrology.md"},
        {"TfrmSediment", "sediment-editor.md"},
        {"TfrmBuildingBloks", "sediment-editor.md"},
        {"TfrmSubstance", "substance-editor.md"},
        {"TfrmApplicationScheme", "application-scheme-editor.md"},
        {"TfrmDrainage_Runoff", "spray-drift-events.md"},
        {"TfrmDrift", "focus-drift-window.md"},
        {"TfrmInitialisationPesticides", "initial-conditions.md"},
        {"TfrmKeldarOutputFiles", "output-options.md"},
        {"TfrmTimeCurves", "time-curves.md"},
        {"TfrmComments", "comments.md"},
        {"TfrmMeteoStations", "meteo-stations.md"},
        {"TfrmMeteoData", "meteo-stations.md"},
        {"TfrmGraphChoice", "graph-choice.md"},
        {"TfrmSelectTimestep", "graph-choice.md"},
        {"TfrmSelectAnything", "graph-choice.md"},
        {"TfrmSelectDistances", "graph-choice.md"},
        {"TCompareGraph", "compare-runs.md"},
        {"TCompareMeasurementsGraph", "compare-runs.md"},
        {"TfrmSelectCompareRun", "compare-runs.md"},
        {"TFrmAxisOptions", "graph-windows.md"},
        {"TGraphForm", "graph-windows.md"},
        {"dlgReadProgress", "graph-windows.md"},
        {"TfrmGraphWaterMassFlux", "graph-windows.md"},
        {"TfrmGraphWaterFluxLevelWaterBody", "graph-windows.md"},
        {"TfrmGraphResidenceTime", "graph-windows.md"},
        {"TfrmGraphConcentrationTime", "graph-windows.md"},
        {"TfrmGraphConcInWaterbody", "graph-windows.md"},
        {"TfrmGraphDistribution", "graph-windows.md"},
        {"TfrmMassBalanceWL", "graph-windows.md"},
        {"TfrmGraphMassBalanceSed", "graph-windows.md"},
        {"frmKeldarReport", "report.md"},
        {"frmFileView", "file-viewer.md"},
    };
    return table;
}

void showHelpPage(Prompter &prompter, const char *page)
{
    // The page name is read as Latin-1, so it must be a plain byte string.
    const QString message = manual::openManualPage(QString::fromLatin1(page));
    // Only a non-empty message reaches the user; an empty one produces no prompt.
    if (!message.isEmpty()) {
        prompter.tell(MessageKind::Warning, message);
    }
}

} // namespace keldar::app
