/*
 * Dialog that shows the drift value for one row of ctbTable. Choosing a crop or a leaf stage calls
 * selectionChanged. It writes the chosen row into the shared situation through AssembleCTB and
 * shows the resulting SurfaceWaterDrift. saveResults writes that situation through the shared
 * ResultStore. openScenario must run before each showing: it resets the situation to the CTB
 * family and fills in the first result.
 */
#include "driftcalc/ui/CtbWindow.h"

#include "driftcalc/model/Format.h"
#include "driftcalc/model/Scenarios.h"
#include "driftcalc/ui/AppContext.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qvr::ui {

CtbWindow::CtbWindow(AppContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("frmCTB"));
    setWindowTitle(QStringLiteral("ULMO Drift Calculator  -  CTB drift table (NL)"));
    setModal(true);

    m_crops = new QComboBox(this);
    m_crops->setObjectName(QStringLiteral("cmbCTBcrops"));
    m_crops->setMaxVisibleItems(13);
    m_crops->setStyleSheet(QStringLiteral("background-color: #C0FFC0;"));
    // There is one item per table row, in table order, so a combo index is also a ctbTable index.
    // Each name is shown with a leading space.
    for (const TCTBrec &r : ctbTable)
        m_crops->addItem(QLatin1Char(' ') + QString::fromLatin1(r.CropName.data(),
                                                                static_cast<qsizetype>(r.CropName.size())));
    m_drift = new QLineEdit(this);
    m_drift->setObjectName(QStringLiteral("edtCTBdrift"));
    m_drift->setReadOnly(true);
    m_drift->setStyleSheet(QStringLiteral("background-color: #FFC0C0;"));
    m_drift->setMaximumWidth(90);
    // Both radio buttons are children of this dialog, so Qt makes them mutually exclusive. "in
    // leaf" is the starting choice.
    m_leafless = new QRadioButton(QStringLiteral("leafless"), this);
    m_leafless->setObjectName(QStringLiteral("rbtLeafless"));
    m_inLeaf = new QRadioButton(QStringLiteral("in leaf"), this);
    m_inLeaf->setObjectName(QStringLiteral("rbtInLeaf"));
    m_inLeaf->setChecked(true);

    auto *close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setToolTip(QStringLiteral("close current window and return to main menu"));
    auto *help = new QPushButton(QStringLiteral("&Help"), this);
    help->setObjectName(QStringLiteral("btnHelp"));
    help->setToolTip(QStringLiteral("help on using current window"));
    m_save = new QPushButton(QStringLiteral("&Save"), this);
    m_save->setObjectName(QStringLiteral("btnSave"));
    m_save->setToolTip(QStringLiteral("save drift values to file"));

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Select crop type"), this), 0, 0);
    grid->addWidget(m_crops, 1, 0, 1, 2);
    grid->addWidget(m_inLeaf, 2, 0);
    grid->addWidget(m_leafless, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Spray drift [% of applied dosage]"), this), 3, 0);
    grid->addWidget(m_drift, 3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(close);
    buttons->addWidget(help);
    buttons->addWidget(m_save);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Drift table presently used by CTB"), this));
    layout->addWidget(new QLabel(
        QStringLiteral("(Board for the Authorization of Pesticides in the Netherlands)"), this));
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // activated fires only when the user picks an item, not on setCurrentIndex. That is why
    // openScenario calls selectionChanged itself.
    connect(m_crops, &QComboBox::activated, this, [this] { selectionChanged(); });
    connect(m_leafless, &QRadioButton::clicked, this, [this] { selectionChanged(); });
    connect(m_inLeaf, &QRadioButton::clicked, this, [this] { selectionChanged(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(help, &QPushButton::clicked, this, [this] { m_context.showHelp(this, helpCtb); });
    connect(m_save, &QPushButton::clicked, this, &CtbWindow::saveResults);
}

void CtbWindow::openScenario()
{
    OpenScenario(m_context.situation, Family::Ctb);
    // Whether saving is possible is checked once per opening. The button keeps this state while
    // the dialog stays open.
    m_save->setEnabled(m_context.store.savingPossible());
    m_crops->setCurrentIndex(0);
    selectionChanged();
    m_crops->setFocus();
}

void CtbWindow::selectionChanged()
{
    // currentIndex is -1 when nothing is selected. Clamping to 0 keeps the table index in range.
    const int row = std::max(0, m_crops->currentIndex());
    const bool stages = ctbTable[static_cast<std::size_t>(row)].HasStages;
    // Rows without stages disable both radio buttons but keep their checked state. That state is
    // still passed to AssembleCTB and carries over to the next row that has stages.
    m_leafless->setEnabled(stages);
    m_inLeaf->setEnabled(stages);
    AssembleCTB(m_context.situation, row, m_leafless->isChecked());
    // Shows the value AssembleCTB left in the situation, formatted by displayDrift.
    m_drift->setText(qs(displayDrift(m_context.situation.SurfaceWaterDrift)));
}

void CtbWindow::saveResults()
{
    // saveWithLock asks any question through the callback, which returns true only for OK.
    // Afterwards, each returned message is shown in order; if there are none, no box appears.
    const SaveResult result = m_context.store.saveWithLock(
        Family::Ctb, m_context.situation, [this](const std::string &question) {
            return m_context.messenger.confirm(this, qs(question), ConfirmButtons::OkCancel);
        });
    m_context.messenger.show(this, result.messages);
}

} // namespace qvr::ui
