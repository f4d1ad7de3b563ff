/*
 * Main window that creates one instance each of the scenario, tables and zone windows and reuses
 * them for every opening. Each entry button first prepares its window, which resets the shared
 * situation to that family and fills the window. runModal then hides this window while the dialog
 * runs. The first activation shows the result store's start-up messages, deferred through a
 * zero-delay timer. The sound button flips the shared messenger's sound switch and keeps its icon
 * and text in step.
 */
#include "driftcalc/ui/EntryWindow.h"

#include "driftcalc/model/Scenarios.h"
#include "driftcalc/ui/AppContext.h"
#include "driftcalc/ui/CtbWindow.h"
#include "driftcalc/ui/ScenarioWindow.h"
#include "driftcalc/ui/TablesWindow.h"
#include "driftcalc/ui/ZoneDialog.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvr::ui {

namespace {

// Creates a named button with a tooltip and a 220 px minimum width, which all the entry buttons
// share.
QPushButton *entryButton(QWidget *parent, const char *name, const QString &caption,
                         const QString &hint)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setMinimumWidth(220);
    return b;
}

} // namespace

EntryWindow::EntryWindow(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("frmEntry"));
    setWindowTitle(QStringLiteral("ULMO Drift Calculator"));
    // The shared situation is cleared before any child window exists.
    m_context.situation.reset();

    // The windows the entry window opens, in the order they were always created.
    m_nlTables = new TablesWindow(Family::Nl, context, this);
    m_ctb = new CtbWindow(context, this);
    m_zone = new ZoneDialog(context, this);
    m_focusTables = new TablesWindow(Family::Focus, context, this);
    m_focus = new ScenarioWindow(Family::Focus, context, *m_focusTables, *m_zone, this);
    m_nl = new ScenarioWindow(Family::Nl, context, *m_nlTables, *m_zone, this);
    // The Dialog flag makes each child its own top-level window, while this window stays its Qt
    // parent and deletes it.
    for (QWidget *w : {static_cast<QWidget *>(m_nlTables), static_cast<QWidget *>(m_ctb),
                       static_cast<QWidget *>(m_zone), static_cast<QWidget *>(m_focusTables),
                       static_cast<QWidget *>(m_focus), static_cast<QWidget *>(m_nl)})
        w->setWindowFlag(Qt::Dialog);

    auto *title = new QLabel(QStringLiteral("ULMO Drift Calculator"), this);
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    auto *version = new QLabel(QStringLiteral("v1.1 - February 2003"), this);
    version->setObjectName(QStringLiteral("lblVersion"));
    version->setAlignment(Qt::AlignCenter);
    auto *release = new QLabel(QStringLiteral("[release: 1.1.001/2003.02.05]"), this);
    release->setObjectName(QStringLiteral("lblRelease"));
    release->setAlignment(Qt::AlignCenter);
    auto *notice = new QLabel(
        QStringLiteral("Spray drift onto small surface waters, in % of the applied dosage"), this);
    notice->setObjectName(QStringLiteral("lblNotice"));
    notice->setAlignment(Qt::AlignCenter);

    auto *info = entryButton(this, "btnInfo", QStringLiteral("General &info"),
                             QStringLiteral("General info about this calculator"));
    auto *ctb = entryButton(this, "btnCTB", QStringLiteral("&CTB drift table"),
                            QStringLiteral("Calculate drift according CTB table"));
    auto *nl = entryButton(this, "btnNLdrift", QStringLiteral("Refined &NL scenarios"),
                           QStringLiteral("Calculate drift using new Dutch regulatory proposals"));
    auto *focus = entryButton(this, "btnFocus", QStringLiteral("&FOCUS-like scenarios"),
                              QStringLiteral("Calculate drift for FOCUS situations"));
    auto *user = entryButton(this, "btnUserDef", QStringLiteral("&User defined scenarios"),
                             QString());
    user->setEnabled(false);
    user->hide();
    auto *exit = entryButton(this, "btnExit", QStringLiteral("E&xit"),
                             QStringLiteral("Leave this calculator"));
    m_sound = new QToolButton(this);
    m_sound->setObjectName(QStringLiteral("bitSound"));
    m_sound->setToolTip(QStringLiteral("toggle message sounds on/off"));
    m_sound->setCheckable(true);
    // The button starts checked, which matches the messenger's default of sounds on.
    m_sound->setChecked(true);
    updateSoundGlyph();

    auto *left = new QVBoxLayout;
    left->addStretch();
    left->addWidget(version);
    left->addWidget(release);
    left->addStretch();
    auto *right = new QVBoxLayout;
    for (QWidget *b : {info, ctb, nl, focus, static_cast<QPushButton *>(user), exit})
        right->addWidget(b);
    right->addWidget(m_sound, 0, Qt::AlignLeft);
    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(columns);
    layout->addWidget(notice);

    connect(info, &QPushButton::clicked, this, [this] { m_context.showHelp(this, helpGeneral); });
    // Each button prepares its window first, so the dialog always opens on a fresh situation for
    // its family.
    connect(ctb, &QPushButton::clicked, this, [this] { runModal(prepareCtb()); });
    connect(nl, &QPushButton::clicked, this, [this] { runModal(prepareNl()); });
    connect(focus, &QPushButton::clicked, this, [this] { runModal(prepareFocus()); });
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    connect(m_sound, &QToolButton::clicked, this, &EntryWindow::toggleSounds);
}

EntryWindow::~EntryWindow() = default;

bool EntryWindow::event(QEvent *event)
{
    // Every activation before the deferred call runs schedules another call. The m_activated flag
    // in firstActivation drops the extra ones.
    if (event->type() == QEvent::WindowActivate && !m_activated) {
        // Boxes shown from inside activation would nest; show them once the event is done.
        QTimer::singleShot(0, this, &EntryWindow::firstActivation);
    }
    return QWidget::event(event);
}

void EntryWindow::firstActivation()
{
    if (m_activated)
        return;
    m_activated = true;
    // The messages from startUp are shown one box at a time; if there are none, nothing appears.
    m_context.messenger.show(this, m_context.store.startUp());
}

CtbWindow &EntryWindow::prepareCtb()
{
    m_ctb->openScenario();
    return *m_ctb;
}

ScenarioWindow &EntryWindow::prepareNl()
{
    // The order matters. The working crop table and the water body list are built first, then the
    // situation is reset to NL. Only after that does the window fill itself, so it reads the
    // situation's fresh state.
    const WorkingCropTable working = PrepareNLScenarios();
    std::vector<TWaterBodyRec> waters = PrepareWaterBodies(Family::Nl);
    OpenScenario(m_context.situation, Family::Nl);
    m_nl->openScenario(working, std::move(waters));
    return *m_nl;
}

ScenarioWindow &EntryWindow::prepareFocus()
{
    std::vector<TWaterBodyRec> waters = PrepareWaterBodies(Family::Focus);
    OpenScenario(m_context.situation, Family::Focus);
    // FOCUS uses no working crop table, so an empty one is passed.
    m_focus->openScenario(WorkingCropTable{}, std::move(waters));
    return *m_focus;
}

void EntryWindow::runModal(QWidget &window)
{
    // This window is hidden while the dialog runs and shown again once exec returns, whatever the
    // dialog's result.
    hide();
    // Only a QDialog blocks here. Any other widget would be hidden and shown again straight away.
    if (auto *dialog = qobject_cast<QDialog *>(&window))
        dialog->exec();
    show();
}

void EntryWindow::toggleSounds()
{
    // The click has already toggled the checkable button. Setting it again from the messenger's
    // state keeps the two in step.
    m_context.messenger.setSoundsOn(!m_context.messenger.soundsOn());
    m_sound->setChecked(m_context.messenger.soundsOn());
    updateSoundGlyph();
}

void EntryWindow::updateSoundGlyph()
{
    const bool on = m_context.messenger.soundsOn();
    // Both the icon and the text follow the messenger's state. The text is placed beside the icon.
    m_sound->setIcon(style()->standardIcon(on ? QStyle::SP_MediaVolume
                                              : QStyle::SP_MediaVolumeMuted));
    m_sound->setText(on ? QStringLiteral("sounds on") : QStringLiteral("sounds off"));
    m_sound->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

} // namespace qvr::ui
