#pragma once

#include "driftcalc/model/Scenarios.h"

#include <QDialog>

class QTableWidget;

namespace qvr::ui {

class AppContext;

/// The selection tables of a scenario family (`TfrmTablesNL`, `TfrmTabFCS`): crops with their
/// techniques, and water bodies. Pointing at a column shows its explanation.
class TablesWindow : public QDialog
{
    Q_OBJECT

public:
    TablesWindow(Family family, AppContext &context, QWidget *parent = nullptr);

    /// Shows the grids; rows left from an earlier fill are emptied.
    void fill(const TableGrid &crops, const TableGrid &water);

    QTableWidget *cropGrid() const { return m_crops; }
    QTableWidget *waterGrid() const { return m_water; }

private:
    Family m_family;
    AppContext &m_context;
    QTableWidget *m_crops = nullptr;
    QTableWidget *m_water = nullptr;
};

} // namespace qvr::ui
