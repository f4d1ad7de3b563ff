#pragma once

#include <QDialog>

class QLineEdit;

namespace qvr::ui {

class AppContext;

/// The crop-free zone window (`TfrmCalcZone`): takes a drift limit and shows the zone the current
/// situation needs. It reads the situation and never changes it.
class ZoneDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ZoneDialog(AppContext &context, QWidget *parent = nullptr);

    /// Resets the edits as on opening.
    void prepare();

    /// Runs the search with the limit in the edit.
    void calculate();

private:
    AppContext &m_context;
    QLineEdit *m_limit = nullptr;
    QLineEdit *m_zone = nullptr;
};

} // namespace qvr::ui
