#pragma once

#include "app/editors/RecordEditor.h"

#include <QDialog>
#include <QString>

class QLabel;
class QTableView;

namespace keldar::db {
class DataSet;
class TdmKeldar;
} // namespace keldar::db

namespace keldar::app {

/// The meteo stations (TfrmMeteoStations, "Keldar - Meteo Stations"): browse and edit stations;
/// insert through the code-and-name dialog with the station defaults, a silent copy (with the
/// station's monthly temperatures), the meteo data window ("View data ...") and "Create ",
/// which writes the meteo file of the current location's station into the current run's folder.
class MeteoStationsWindow : public RecordEditor
{
    Q_OBJECT

public:
    MeteoStationsWindow(db::TdmKeldar &dm, Prompter &prompter, QWidget *parent = nullptr);

    /// "View data ...": the meteo data window of the current station, modal.
    void viewData();
    /// "Create ": writes the meteo file; true when it was written.
    bool createMeteoFile();
};

/// The monthly temperatures of the station shown in the stations window (TfrmMeteoData, "Keldar
/// - Meteo Data"): the number of records and the first and last year, and a read-only grid. A
/// block of rows copied from a spreadsheet (year, month, temperature, separated by tabs) can be
/// pasted into the grid: it adds those months or replaces their temperatures, all or nothing.
class MeteoDataWindow : public QDialog
{
    Q_OBJECT

public:
    MeteoDataWindow(db::TdmKeldar &dm, Prompter &prompter, QWidget *parent = nullptr);

    QTableView &grid() const { return *m_grid; }
    QLabel &recordsLabel() const { return *m_records; }
    QLabel &firstYearLabel() const { return *m_firstYear; }
    QLabel &lastYearLabel() const { return *m_lastYear; }

    /// Pastes a tab-separated block; true when its rows were stored. A refusal (locked station,
    /// Focus project, a bad cell) shows its message and changes nothing.
    bool pasteText(const QString &text);
    /// Pastes the clipboard's text.
    void pasteClipboard();

protected:
    void showEvent(QShowEvent *event) override;

private:
    /// Counts the station's rows and shows them; false when it has none.
    bool showSummary();

    db::TdmKeldar &m_dm;
    Prompter &m_prompter;
    db::DataSet &m_stations;
    db::DataSet &m_data;
    QTableView *m_grid = nullptr;
    QLabel *m_station = nullptr;
    QLabel *m_records = nullptr;
    QLabel *m_firstYear = nullptr;
    QLabel *m_lastYear = nullptr;
    bool m_opened = false;
};

} // namespace keldar::app
