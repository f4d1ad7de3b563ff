/*
 * Implements the graph choice: one radio button per GraphKind and a black-and-white print box
 * whose state is mirrored into m_printBlackAndWhite. View builds a GraphWindow for the checked
 * kind under runGuarded and adds comparison dialogs when a database was given. It then runs the
 * window modally while the choice stays open. showGraphChoice loads the current run's input first
 * and opens the choice only if that succeeded.
 */
#include "app/graphs/TfrmGraphChoice.h"

#include "app/graphs/GraphWindow.h"
#include "app/graphs/TfrmSelectCompareRun.h"
#include "app/widgets/ErrorDisplay.h"
#include "app/widgets/WaitCursor.h"
#include "core/graphs/GraphPages.h"
#include "core/txw/RunInputLoader.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace keldar::app {

TfrmGraphChoice::TfrmGraphChoice(graphs::RunContext run, Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_run(std::move(run)), m_prompter(prompter)
{
    setObjectName(QStringLiteral("TfrmGraphChoice"));
    setWindowTitle(QStringLiteral("KELDAR - Choice of Graph"));
    auto *group = new QGroupBox(QStringLiteral(" Type of graph "), this);
    group->setObjectName(QStringLiteral("rgpGraphType"));
    auto *groupLayout = new QVBoxLayout(group);
    m_types = new QButtonGroup(this);
    // Each button's id equals the kind's integer value, so checkedId casts straight back to a
    // GraphKind.
    for (int k = 0; k < graphs::graphKindCount; ++k) {
        auto *item = new QRadioButton(graphs::graphChoiceText(static_cast<graphs::GraphKind>(k)),
                                      group);
        item->setObjectName(QStringLiteral("rbtGraph") + QString::number(k));
        m_types->addButton(item, k);
        groupLayout->addWidget(item);
    }
    m_types->button(0)->setChecked(true);

    m_blackAndWhite = new QCheckBox(QStringLiteral("Print color area's black and white"), this);
    m_blackAndWhite->setObjectName(QStringLiteral("cbxPrintBlackWhite"));
    m_blackAndWhite->setChecked(true);
    // GraphWindow keeps a reference to m_printBlackAndWhite and reads it when printing. The member
    // outlives each window because the window is destroyed at the end of bbtOKClick.
    connect(m_blackAndWhite, &QCheckBox::toggled, this,
            [this](bool on) { m_printBlackAndWhite = on; });

    auto *view = new QPushButton(QStringLiteral("&View"), this);
    view->setObjectName(QStringLiteral("bbtOK"));
    view->setDefault(true);
    connect(view, &QPushButton::clicked, this, &TfrmGraphChoice::bbtOKClick);
    auto *close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("bbtClose"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(view);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(m_blackAndWhite);
    layout->addLayout(buttons);
    setFixedSize(sizeHint());
}

TfrmGraphChoice::TfrmGraphChoice(graphs::RunContext run, Prompter &prompter, db::TdmKeldar &dm,
                                 QWidget *parent)
    : TfrmGraphChoice(std::move(run), prompter, parent)
{
    m_dm = &dm;
}

void TfrmGraphChoice::bbtOKClick()
{
    const int selected = m_types->checkedId();
    if (selected < 0) {
        m_prompter.tell(MessageKind::Information,
                        QStringLiteral("You must first select a type of graph"));
        return;
    }
    std::unique_ptr<GraphWindow> window;
    // Construction reads the run's files and can throw, including graphs::ReadCancelled from the
    // progress dialog; runGuarded then returns false.
    const bool made = runGuarded(m_prompter, [&] {
        window = std::make_unique<GraphWindow>(static_cast<graphs::GraphKind>(selected), m_run,
                                               m_prompter, m_printBlackAndWhite, this);
    });
    if (!made) {
        return; // the error has been shown
    }
    // Only the database constructor sets m_dm; without it, the windows' Compare buttons stay
    // hidden.
    if (m_dm != nullptr) {
        window->setComparisonDialogs(
            std::make_shared<WindowComparisonDialogs>(*m_dm, m_prompter, window.get()));
    }
    // Runs modally; the window is destroyed when bbtOKClick returns.
    window->exec();
}

void showGraphChoice(db::TdmKeldar &dm, Prompter &prompter, QWidget *parent)
{
    graphs::RunContext run;
    // Loads under a wait cursor that ends with the lambda. On failure the error is shown and no
    // choice opens.
    const bool loaded = runGuarded(prompter, [&] {
        const WaitCursor busy;
        run = graphs::runContextOf(txw::LoadCurrentRunInput(dm));
    });
    if (loaded) {
        TfrmGraphChoice choice(std::move(run), prompter, dm, parent);
        choice.exec();
    }
}

} // namespace keldar::app
