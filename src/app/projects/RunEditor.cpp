/*
 * The run editor: a group box of four tabbed pages (Scenario, Simulation Control, Output Control,
 * Run Status) whose edits and combo boxes are bound through FieldBinder to the database module's
 * data sets qryRuns, tblProjects, tblCrops and tblSimulationParameters. loadLookups fills the
 * combo choices from lookup data sets and then reloads the binders, and runChanged refreshes water
 * bodies, binders, segment lists and run status when another run becomes current. Output segments
 * move between an Available and a Selected list by buttons or by drag and drop, and the Selected
 * list is stored through db::ApplySegmentSelection. Every database call goes through guarded, so a
 * failure reaches the prompter instead of leaving a handler half done. Buttons that open modal
 * windows first go through prepareForWindow, which stores pending simulation parameter edits.
 */
#include "app/projects/RunEditor.h"

#include "app/editors/InitialConditionsWindow.h"
#include "app/editors/OutputFilesWindow.h"
#include "app/editors/RecordEditor.h"
#include "app/editors/TimeCurvesWindow.h"
#include "app/widgets/ErrorDisplay.h"
#include "app/widgets/FieldBinder.h"
#include "app/widgets/WaitCursor.h"
#include "core/calc/PrepareCurrentRun.h"
#include "core/database/DataSet.h"
#include "core/database/RunBrowserServices.h"
#include "core/database/RunServices.h"
#include "core/database/TdmKeldar.h"
#include "core/report/RunMessages.h"
#include "core/runs/RunFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFont>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace keldar::app {

namespace {

// Tab indexes in the order the constructor adds the pages; pageChanged compares against them, so
// reordering the addTab calls means changing these too. Simulation Control is index 1 and has no
// constant because nothing tests for it.
constexpr int scenarioPage = 0;
constexpr int outputControlPage = 2;
constexpr int runStatusPage = 3;

// A disabled button carrying the not-available tooltip; its clicked signal is never connected.
QPushButton *laterWindowButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setEnabled(false);
    button->setToolTip(notAvailableYetHint());
    return button;
}

QGroupBox *group(const QString &name, const QString &caption, QWidget *parent)
{
    auto *box = new QGroupBox(caption, parent);
    box->setObjectName(name);
    return box;
}

/// Shows a disabled edit with the button-face colour, as the read-only fields look.
void setButtonFace(QWidget &widget, bool buttonFace)
{
    // Copies the palette and sets Base either to the widget's own Button colour or to the default
    // palette's Base. Turning it off therefore restores the application default, not whatever Base
    // colour the widget had before.
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Base, buttonFace ? widget.palette().color(QPalette::Button)
                                                : QPalette().color(QPalette::Base));
    widget.setPalette(palette);
}

/// A segment list that takes items dragged from its partner list; the drop is handed to a
/// callback that moves them (the drag itself never removes anything).
class SegmentListWidget : public QListWidget
{
public:
    // Drags are copies, so Qt never takes items out of the source list; dropEvent skips the base
    // implementation, so nothing is inserted either. All moving is done by the onDrop callback.
    explicit SegmentListWidget(QWidget *parent) : QListWidget(parent)
    {
        setDragEnabled(true);
        setAcceptDrops(true);
        setDragDropMode(QAbstractItemView::DragDrop);
        setDefaultDropAction(Qt::CopyAction);
    }

    // The only list whose drags are accepted here; while it is null every drag and drop is
    // ignored. Not owned.
    QListWidget *partner = nullptr;
    // Called after an accepted drop; may be left empty, in which case the drop does nothing.
    std::function<void()> onDrop;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override { acceptFromPartner(*event); }
    void dragMoveEvent(QDragMoveEvent *event) override { acceptFromPartner(*event); }
    void dropEvent(QDropEvent *event) override
    {
        if (!acceptFromPartner(*event)) {
            return;
        }
        if (onDrop) {
            onDrop();
        }
    }

private:
    // Accepts only drags that come from the partner list. A drag inside the same list, or from any
    // other widget, is ignored, so items cannot be reordered within one list by dragging.
    bool acceptFromPartner(QDropEvent &event)
    {
        if (partner == nullptr || event.source() != partner) {
            event.ignore();
            return false;
        }
        event.setDropAction(Qt::CopyAction);
        event.accept();
        return true;
    }
};

// Takes every item out, stable-sorts them by the segment number kept in Qt::UserRole, and adds
// them back. For example, numbers 5, 2, 9 come back as 2, 5, 9; items with equal numbers keep
// their relative order.
void sortBySegmentNumber(QListWidget &list)
{
    std::vector<QListWidgetItem *> items;
    while (list.count() > 0) {
        items.push_back(list.takeItem(0));
    }
    std::stable_sort(items.begin(), items.end(), [](QListWidgetItem *a, QListWidgetItem *b) {
        return a->data(Qt::UserRole).toInt() < b->data(Qt::UserRole).toInt();
    });
    for (QListWidgetItem *item : items) {
        list.addItem(item);
    }
}

// Returns the row of the first selected item, or -1 when nothing is selected.
int firstSelectedIndex(const QListWidget &list)
{
    for (int i = 0; i < list.count(); ++i) {
        if (list.item(i)->isSelected()) {
            return i;
        }
    }
    return -1;
}

// Puts the selection back near where moved items were, clamping the index into the list. For
// example, index 4 in a list that now holds 3 items selects row 2, and -1 selects row 0. An empty
// list only has its selection cleared.
void selectItemAfterMove(QListWidget &list, int index)
{
    list.clearSelection();
    if (list.count() == 0) {
        return;
    }
    if (index < 0) {
        index = 0;
    }
    if (index >= list.count()) {
        index = list.count() - 1;
    }
    list.setCurrentRow(index);
    list.item(index)->setSelected(true);
}

// Replaces the list's contents; each item shows the segment text and keeps its number in
// Qt::UserRole, which sortBySegmentNumber and selectedSegments read back.
void fillList(QListWidget &list, const std::vector<db::SegmentItem> &items)
{
    list.clear();
    for (const db::SegmentItem &segment : items) {
        auto *item = new QListWidgetItem(segment.text, &list);
        item->setData(Qt::UserRole, segment.number);
    }
}

} // namespace

// The click is connected with this editor as context, so the connection ends when the editor is
// destroyed.
template <typename Fn>
QPushButton *RunEditor::windowButton(const QString &name, const QString &caption, QWidget *parent,
                                     Fn &&onClick)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    connect(button, &QPushButton::clicked, this, std::forward<Fn>(onClick));
    return button;
}

// Returns what runGuarded returns for the action. Callers here treat false as the action not
// having completed: prepareForWindow passes it on, and the window buttons then open nothing.
template <typename Fn> bool RunEditor::guarded(Fn &&action)
{
    return runGuarded(m_env.prompter, std::forward<Fn>(action));
}

// The pages must be built in this order. The scenario page assigns m_focusLocked and the
// simulation page appends to it. Both pages create combos whose binders land in m_lookupBinders by
// position: 0 locations, 1 water body, 2 substances, 3 schemes, then 4 run option. The
// currentChanged connection is made last, so pageChanged is not called while the tabs are being
// set up.
RunEditor::RunEditor(RunBrowserEnvironment &environment, QWidget *parent)
    : QGroupBox(QStringLiteral(" Edit Run "), parent), m_env(environment)
{
    setObjectName(QStringLiteral("gbxEditRuns"));
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pgcEditRun"));
    m_pages->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: 100px; }"));
    m_pages->addTab(buildScenarioPage(), QStringLiteral("Scenario"));
    m_pages->addTab(buildSimulationControlPage(), QStringLiteral("Simulation Control"));
    m_pages->addTab(buildOutputControlPage(), QStringLiteral("Output Control"));
    m_pages->addTab(buildRunStatusPage(), QStringLiteral("Run Status"));
    m_pages->setCurrentIndex(scenarioPage);
    connect(m_pages, &QTabWidget::currentChanged, this, &RunEditor::pageChanged);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
}

// The binder is not kept, so loadLookups and runChanged cannot reload plain edits; only combo
// binders are stored.
QLineEdit *RunEditor::boundEdit(const QString &name, const QString &dataSet, const QString &column)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(name);
    new FieldBinder(*edit, m_env.dm.dataSet(dataSet), column, m_env.prompter);
    return edit;
}

// Each combo's binder is appended to m_lookupBinders in creation order. buildScenarioPage and
// fillWaterBodies index that vector by position, so creating combos in another order breaks those
// indexes.
QComboBox *RunEditor::boundCombo(const QString &name, const QString &dataSet, const QString &column)
{
    auto *combo = new QComboBox(this);
    combo->setObjectName(name);
    m_lookupBinders.push_back(
        new FieldBinder(*combo, m_env.dm.dataSet(dataSet), column, m_env.prompter));
    return combo;
}

QWidget *RunEditor::buildScenarioPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tbsScenario"));
    auto *layout = new QVBoxLayout(page);

    auto *nameRow = new QHBoxLayout;
    QLineEdit *runName =
        boundEdit(QStringLiteral("edtRunName"), QStringLiteral("qryRuns"), QStringLiteral("Name"));
    // The RunID edit is bound but hidden and read-only; it only sits in the row.
    QLineEdit *runId =
        boundEdit(QStringLiteral("edtID"), QStringLiteral("qryRuns"), QStringLiteral("RunID"));
    runId->setReadOnly(true);
    runId->hide();
    nameRow->addWidget(new QLabel(QStringLiteral("Name:"), page));
    nameRow->addWidget(runName, 1);
    nameRow->addWidget(runId);
    nameRow->addWidget(windowButton(QStringLiteral("sbtComments"), QStringLiteral("Comments..."),
                                    page, [this] { sbtCommentsClick(); }));
    layout->addLayout(nameRow);

    QGroupBox *scenario = group(QStringLiteral("grbScenario"), QStringLiteral(" Scenario "), page);
    auto *scenarioGrid = new QGridLayout(scenario);
    // Binder index 0: its commit refills the water bodies (connected below).
    m_cbLocations = boundCombo(QStringLiteral("cbLocations"), QStringLiteral("qryRuns"),
                               QStringLiteral("LocationCode"));
    m_cbLocations->view()->setMinimumWidth(300);
    // Binder index 1: fillWaterBodies reloads it by this index after refilling the choices.
    m_cbWaterBody = boundCombo(QStringLiteral("cbWaterBody"), QStringLiteral("qryRuns"),
                               QStringLiteral("WaterbodyCode"));
    // Bound to tblCrops and kept read-only and disabled. It is not in m_focusLocked, so
    // setFocusProject never enables it.
    m_edtCrop = boundEdit(QStringLiteral("edtCrop"), QStringLiteral("tblCrops"),
                          QStringLiteral("CropCode"));
    m_edtCrop->setReadOnly(true);
    m_edtCrop->setEnabled(false);
    setButtonFace(*m_edtCrop, true);
    scenarioGrid->addWidget(new QLabel(QStringLiteral("Location:"), scenario), 0, 0);
    scenarioGrid->addWidget(m_cbLocations, 0, 1);
    scenarioGrid->addWidget(
        laterWindowButton(QStringLiteral("btnLocations"), QStringLiteral("..."), scenario), 0, 2);
    scenarioGrid->addWidget(new QLabel(QStringLiteral("Water body:"), scenario), 1, 0);
    scenarioGrid->addWidget(m_cbWaterBody, 1, 1);
    scenarioGrid->addWidget(new QLabel(QStringLiteral("Crop:"), scenario), 2, 0);
    scenarioGrid->addWidget(m_edtCrop, 2, 1);
    scenarioGrid->setColumnStretch(1, 1);
    layout->addWidget(scenario);

    QGroupBox *pesticide = group(QStringLiteral("grbPesticide"),
                                 QStringLiteral(" Pesticide and scenario dependent "), page);
    auto *pesticideGrid = new QGridLayout(pesticide);
    // Binder index 2, bound to the project row (tblProjects) rather than the run;
    // cbSubstancesCommitted posts that row as soon as a substance is chosen.
    m_cbSubstances = boundCombo(QStringLiteral("cbSubstances"), QStringLiteral("tblProjects"),
                                QStringLiteral("SubstanceCode"));
    m_cbSchemes = boundCombo(QStringLiteral("cbSchemes"), QStringLiteral("qryRuns"),
                             QStringLiteral("ApplicationSchemeID"));
    pesticideGrid->addWidget(new QLabel(QStringLiteral("Substance:"), pesticide), 0, 0);
    pesticideGrid->addWidget(m_cbSubstances, 0, 1);
    pesticideGrid->addWidget(
        laterWindowButton(QStringLiteral("btnSubstances"), QStringLiteral("..."), pesticide), 0, 2);
    pesticideGrid->addWidget(new QLabel(QStringLiteral("Application scheme:"), pesticide), 1, 0);
    pesticideGrid->addWidget(m_cbSchemes, 1, 1);
    pesticideGrid->addWidget(laterWindowButton(QStringLiteral("btnApplicationSchemes"),
                                               QStringLiteral("..."), pesticide),
                             1, 2);
    pesticideGrid->addWidget(windowButton(QStringLiteral("btnInitialConditions"),
                                          QStringLiteral("Initial conditions for pesticide..."),
                                          pesticide, [this] { btnInitialConditionsClick(); }),
                             2, 1);
    pesticideGrid->setColumnStretch(1, 1);
    layout->addWidget(pesticide);
    layout->addStretch(1);

    // A chosen location lists its water bodies; a chosen substance is the sub-project's.
    connect(m_lookupBinders[0], &FieldBinder::committed, this, &RunEditor::fillWaterBodies);
    connect(m_lookupBinders[2], &FieldBinder::committed, this, &RunEditor::cbSubstancesCommitted);

    // Assignment replaces the vector's contents; the simulation page appends its edits afterwards.
    // These are the widgets setFocusProject disables and greys.
    m_focusLocked = {runName, m_cbLocations, m_cbWaterBody, m_cbSubstances, m_cbSchemes};
    return page;
}

QWidget *RunEditor::buildSimulationControlPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tbsSimulationControl"));
    auto *layout = new QVBoxLayout(page);

    auto *optionRow = new QHBoxLayout;
    // Binder index 4; loadLookups fills its choices from tblHydrologyOptions, storing
    // opSimHydrology.
    m_cbRunOption =
        boundCombo(QStringLiteral("cbRunOption"), QStringLiteral("tblSimulationParameters"),
                   QStringLiteral("opSimHydrology"));
    optionRow->addWidget(new QLabel(QStringLiteral("Run option:"), page));
    optionRow->addWidget(m_cbRunOption, 1);
    layout->addLayout(optionRow);

    QGroupBox *steps =
        group(QStringLiteral("grbTimeSteps"), QStringLiteral(" Calculation time steps "), page);
    auto *stepsForm = new QFormLayout(steps);
    QLineEdit *hydrology =
        boundEdit(QStringLiteral("edtDelTimSwaMin"), QStringLiteral("tblSimulationParameters"),
                  QStringLiteral("TimestepHydrology"));
    QLineEdit *sediment =
        boundEdit(QStringLiteral("edtDelTimSwaMax"), QStringLiteral("tblSimulationParameters"),
                  QStringLiteral("TimestepSediment"));
    stepsForm->addRow(QStringLiteral("Hydrology (s) :"), hydrology);
    stepsForm->addRow(QStringLiteral("Sediment layer (s) :"), sediment);
    layout->addWidget(steps);

    QGroupBox *period =
        group(QStringLiteral("grbStartStop"), QStringLiteral(" Start / Stop "), page);
    auto *periodForm = new QFormLayout(period);
    QLineEdit *start =
        boundEdit(QStringLiteral("dbedtTimStart"), QStringLiteral("tblSimulationParameters"),
                  QStringLiteral("StartDate"));
    QLineEdit *end =
        boundEdit(QStringLiteral("dbedtTimEnd"), QStringLiteral("tblSimulationParameters"),
                  QStringLiteral("EndDate"));
    periodForm->addRow(QStringLiteral("Start date (dd-mm-yyyy) :"), start);
    periodForm->addRow(QStringLiteral("Stop date (dd-mm-yyyy) :"), end);
    layout->addWidget(period);
    layout->addStretch(1);

    // The casts give the initializer list a single element type so the loop can take the four
    // edits together.
    for (QWidget *widget : {static_cast<QWidget *>(hydrology), static_cast<QWidget *>(sediment),
                            static_cast<QWidget *>(start), static_cast<QWidget *>(end)}) {
        m_focusLocked.push_back(widget);
    }
    return page;
}

QWidget *RunEditor::buildOutputControlPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tbsOutputControl"));
    auto *layout = new QVBoxLayout(page);

    auto *top = new QHBoxLayout;
    QGroupBox *time = group(QStringLiteral("grbOutputTime"), QStringLiteral(" Output time "), page);
    auto *timeForm = new QFormLayout(time);
    timeForm->addRow(QStringLiteral("Time interval of output (h) :"),
                     boundEdit(QStringLiteral("edtTimestepOutput"),
                               QStringLiteral("tblSimulationParameters"),
                               QStringLiteral("TimestepOutput")));
    top->addWidget(time, 1);
    top->addWidget(windowButton(QStringLiteral("btnDetailedOutputOptions"),
                                QStringLiteral("Output files ..."), page,
                                [this] { btnDetailedOutputOptionsClick(); }));
    layout->addLayout(top);

    QGroupBox *segments =
        group(QStringLiteral("grbOutputSegments"), QStringLiteral(" Output Segments "), page);
    auto *grid = new QGridLayout(segments);
    // The two lists name each other as partner, so each accepts drops only from the other. A drop
    // on Available calls SrcListDragDrop; a drop on Selected calls DstListDragDrop.
    auto *source = new SegmentListWidget(segments);
    auto *target = new SegmentListWidget(segments);
    source->partner = target;
    target->partner = source;
    source->onDrop = [this] { SrcListDragDrop(); };
    target->onDrop = [this] { DstListDragDrop(); };
    m_srcList = source;
    m_srcList->setObjectName(QStringLiteral("SrcList"));
    m_dstList = target;
    m_dstList->setObjectName(QStringLiteral("DstList"));
    // A fixed-width font keeps the characters of the item texts equal in width in both lists.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (QListWidget *list : {m_srcList, m_dstList}) {
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setFont(fixed);
    }
    // Built by a function and called once per list, because a layout can belong to only one
    // parent.
    auto columnTitles = [segments]() {
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("Segment"), segments));
        row->addStretch(1);
        row->addWidget(new QLabel(QStringLiteral("Position (m)"), segments));
        row->addStretch(2);
        return row;
    };
    grid->addWidget(new QLabel(QStringLiteral("Available"), segments), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Selected"), segments), 0, 2);
    grid->addLayout(columnTitles(), 1, 0);
    grid->addLayout(columnTitles(), 1, 2);
    grid->addWidget(m_srcList, 2, 0);
    grid->addWidget(m_dstList, 2, 2);

    auto *buttons = new QVBoxLayout;
    // Adds each button to the vertical column in call order, giving > >> < << between the two
    // stretches.
    auto makeButton = [segments, buttons](const QString &name, const QString &caption) {
        auto *button = new QPushButton(caption, segments);
        button->setObjectName(name);
        button->setFixedWidth(32);
        buttons->addWidget(button);
        return button;
    };
    buttons->addStretch(1);
    m_includeBtn = makeButton(QStringLiteral("IncludeBtn"), QStringLiteral(">"));
    m_incAllBtn = makeButton(QStringLiteral("IncAllBtn"), QStringLiteral(">>"));
    m_excludeBtn = makeButton(QStringLiteral("ExcludeBtn"), QStringLiteral("<"));
    m_excAllBtn = makeButton(QStringLiteral("ExcAllBtn"), QStringLiteral("<<"));
    buttons->addStretch(1);
    grid->addLayout(buttons, 2, 1);
    layout->addWidget(segments, 1);

    connect(m_includeBtn, &QPushButton::clicked, this, &RunEditor::IncludeBtnClick);
    connect(m_incAllBtn, &QPushButton::clicked, this, &RunEditor::IncAllBtnClick);
    connect(m_excludeBtn, &QPushButton::clicked, this, &RunEditor::ExcludeBtnClick);
    connect(m_excAllBtn, &QPushButton::clicked, this, &RunEditor::ExcAllBtnClick);

    auto *curves = new QHBoxLayout;
    m_chbCurves = new QCheckBox(QStringLiteral("Additional output hydrology"), page);
    m_chbCurves->setObjectName(QStringLiteral("chbTimeCurvesforHydrology"));
    m_btnCurves =
        windowButton(QStringLiteral("btnTimeCurvesforHydrology"), QStringLiteral("Set times ..."),
                     page, [this] { btnTimeCurvesforHydrologyClick(); });
    // Stays disabled until SyncHydrologyCurves or the check box reports that hydrology curves
    // exist.
    m_btnCurves->setEnabled(false);
    curves->addWidget(m_chbCurves);
    curves->addWidget(m_btnCurves);
    curves->addStretch(1);
    layout->addLayout(curves);
    // Uses clicked rather than toggled, so the setChecked calls in SyncHydrologyCurves do not run
    // the handler; only the user's clicks do.
    connect(m_chbCurves, &QCheckBox::clicked, this, &RunEditor::chbTimeCurvesforHydrologyClick);
    // Both lists are still empty here, so all four move buttons start disabled.
    updateSegmentButtons();
    return page;
}

QWidget *RunEditor::buildRunStatusPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tbsRunStatus"));
    auto *layout = new QHBoxLayout(page);

    auto *fields = new QFormLayout;
    // The edits and the labels below are paired by position through i.
    const std::pair<const char *, const char *> shown[] = {
        {"edtStatusRunID", "RunID"},
        {"edtCreationDate", "CreationDate"},
        {"edtModificationDate", "ModificationDate"},
    };
    const QString labels[] = {QStringLiteral("RunID:"),
                              QStringLiteral("Creation date (dd-mm-yyyy):"),
                              QStringLiteral("Modification date (dd-mm-yyyy):")};
    int i = 0;
    for (const auto &[name, column] : shown) {
        QLineEdit *edit = boundEdit(QString::fromLatin1(name), QStringLiteral("qryRuns"),
                                    QString::fromLatin1(column));
        edit->setReadOnly(true);
        setButtonFace(*edit, true);
        fields->addRow(labels[i++], edit);
    }
    auto *left = new QVBoxLayout;
    left->addLayout(fields);
    auto *product = new QLabel(QStringLiteral("KELDAR"), page);
    product->setObjectName(QStringLiteral("lblKeldar"));
    QFont big = product->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    product->setFont(big);
    left->addWidget(product);
    left->addStretch(1);
    layout->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("error file messages:"), page));
    m_memErrorMessages = new QPlainTextEdit(page);
    m_memErrorMessages->setObjectName(QStringLiteral("memErrorMessages"));
    m_memErrorMessages->setReadOnly(true);
    m_memErrorMessages->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memErrorMessages->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memErrorMessages->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The TypeWriter style hint lets Qt choose a fixed-width family where Courier New is not
    // installed.
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::TypeWriter);
    m_memErrorMessages->setFont(courier);
    right->addWidget(m_memErrorMessages, 1);
    m_btnViewErrorFile = new QPushButton(QStringLiteral("View error file"), page);
    m_btnViewErrorFile->setObjectName(QStringLiteral("btnViewErrorFile"));
    m_btnViewErrorFile->setEnabled(false);
    m_btnViewConsoleFile = new QPushButton(QStringLiteral("View model console output"), page);
    m_btnViewConsoleFile->setObjectName(QStringLiteral("btnViewConsoleFile"));
    m_btnViewConsoleFile->setToolTip(
        QStringLiteral("What the model printed while it ran (kept beside the run's files)"));
    m_btnViewConsoleFile->setEnabled(false);
    auto *fileButtons = new QHBoxLayout;
    fileButtons->addWidget(m_btnViewErrorFile);
    fileButtons->addWidget(m_btnViewConsoleFile);
    fileButtons->addStretch(1);
    right->addLayout(fileButtons);
    layout->addLayout(right, 1);
    // Both buttons only emit signals; whoever listens opens the files.
    connect(m_btnViewErrorFile, &QPushButton::clicked, this, &RunEditor::viewErrorFileRequested);
    connect(m_btnViewConsoleFile, &QPushButton::clicked, this,
            &RunEditor::viewConsoleFileRequested);
    return page;
}

// Each combo's signals are blocked while it is refilled, so clearing and adding items does not
// reach its binder as a user choice. A closed lookup data set leaves its combo empty. Each item
// shows one column and carries the stored column as item data. Afterwards every binder is
// reloaded, so each combo selects the item matching the current record. The water bodies come last
// because their choices come from a separate data set.
void RunEditor::loadLookups()
{
    struct Lookup
    {
        QComboBox *combo;
        const char *dataSet;
        const char *shown;
        const char *stored;
    };
    const Lookup lookups[] = {
        {m_cbLocations, "tblLocations", "Name", "LocationCode"},
        {m_cbSubstances, "tblSubstancesLookup", "Name", "SubstanceCode"},
        {m_cbSchemes, "tblSchemes", "Name", "ApplicationSchemeID"},
        {m_cbRunOption, "tblHydrologyOptions", "Description", "opSimHydrology"},
    };
    for (const Lookup &lookup : lookups) {
        const QSignalBlocker block(lookup.combo);
        lookup.combo->clear();
        db::DataSet &ds = m_env.dm.dataSet(QString::fromLatin1(lookup.dataSet));
        if (!ds.isOpen()) {
            continue;
        }
        const int shown = ds.columnIndex(QString::fromLatin1(lookup.shown));
        const int stored = ds.columnIndex(QString::fromLatin1(lookup.stored));
        for (int row = 0; row < ds.recordCount(); ++row) {
            lookup.combo->addItem(ds.valueAt(row, shown).toString(), ds.valueAt(row, stored));
        }
    }
    for (FieldBinder *binder : m_lookupBinders) {
        binder->reload();
    }
    fillWaterBodies();
}

// Refills the water-body choices from qryWaterBodyLocationCombination as it currently stands; a
// closed data set leaves the combo empty. Binder 1 is reloaded afterwards so the combo selects the
// current run's value among the new items. It runs whenever a location is committed and from
// loadLookups and runChanged.
void RunEditor::fillWaterBodies()
{
    db::DataSet &combination = m_env.dm.dataSet(QStringLiteral("qryWaterBodyLocationCombination"));
    const QSignalBlocker block(m_cbWaterBody);
    m_cbWaterBody->clear();
    if (combination.isOpen()) {
        const int shown = combination.columnIndex(QStringLiteral("Waterbody"));
        const int stored = combination.columnIndex(QStringLiteral("WaterBodyCode"));
        for (int row = 0; row < combination.recordCount(); ++row) {
            m_cbWaterBody->addItem(combination.valueAt(row, shown).toString(),
                                   combination.valueAt(row, stored));
        }
    }
    m_lookupBinders[1]->reload();
}

// The substance belongs to the project row, so that row is posted at once, while the run's own row
// is saved only when the run is left.
void RunEditor::cbSubstancesCommitted()
{
    guarded([this] { m_env.dm.dataSet(QStringLiteral("tblProjects")).post(); });
}

// Water bodies are filled before the binders reload, so the water-body binder finds its items. The
// segment lists are then read back, and the Selected list just loaded is handed to
// SaveOutputSegments before the curves check box and the status page are refreshed.
void RunEditor::runChanged()
{
    fillWaterBodies();
    for (FieldBinder *binder : m_lookupBinders) {
        binder->reload();
    }
    FillSegmentLists();
    guarded([this] { db::SaveOutputSegments(m_env.dm, selectedSegments()); });
    SyncHydrologyCurves();
    tbsRunStatusShow();
}

// true disables the locked widgets and gives them the button face; false enables them again and
// restores the default Base colour.
void RunEditor::setFocusProject(bool focus)
{
    for (QWidget *widget : m_focusLocked) {
        widget->setEnabled(!focus);
        setButtonFace(*widget, focus);
    }
}

// The buttons follow whether their source list holds any items, not whether anything is selected;
// pressing > with nothing selected moves nothing but still applies the selection.
void RunEditor::updateSegmentButtons()
{
    m_includeBtn->setEnabled(m_srcList->count() > 0);
    m_incAllBtn->setEnabled(m_srcList->count() > 0);
    m_excludeBtn->setEnabled(m_dstList->count() > 0);
    m_excAllBtn->setEnabled(m_dstList->count() > 0);
}

// Leaving the Output Control page stores the Selected list before m_shownPage changes; this is
// what saves items dragged back to Available, since that drop alone stores nothing. For example,
// dragging segment 4 to Available and then switching to Run Status stores the list without 4.
// Entering the page rereads the lists from the database.
void RunEditor::pageChanged(int index)
{
    if (m_shownPage == outputControlPage && index != outputControlPage) {
        ApplySegmentSelection();
    }
    m_shownPage = index;
    if (index == outputControlPage) {
        FillSegmentLists();
        SyncHydrologyCurves();
    } else if (index == runStatusPage) {
        tbsRunStatusShow();
    }
}

// When the guarded read fails, lists stays default-constructed and both list widgets are emptied.
void RunEditor::FillSegmentLists()
{
    const WaitCursor wait;
    db::SegmentLists lists;
    guarded([&] { lists = db::FillSegmentLists(m_env.dm); });
    fillList(*m_srcList, lists.available);
    fillList(*m_dstList, lists.selected);
    updateSegmentButtons();
}

// Returns the numbers in list order, which moveSelected keeps sorted by segment number.
std::vector<int> RunEditor::selectedSegments() const
{
    std::vector<int> numbers;
    for (int i = 0; i < m_dstList->count(); ++i) {
        numbers.push_back(m_dstList->item(i)->data(Qt::UserRole).toInt());
    }
    return numbers;
}

// An empty Selected list is refused with a warning and the stored lists are reloaded; a false
// return from db::ApplySegmentSelection reloads them too. The curves sync, the button states and
// controlStatesChanged run in every case, including a refusal.
void RunEditor::ApplySegmentSelection()
{
    guarded([this] {
        const std::vector<int> selected = selectedSegments();
        if (selected.empty()) {
            // A run writes its output for at least one segment: the stored choice comes back.
            m_env.prompter.tell(MessageKind::Warning, calc::noOutputSegmentMessage());
            FillSegmentLists();
            return;
        }
        if (!db::ApplySegmentSelection(m_env.dm, m_env.prompter, selected)) {
            FillSegmentLists();
        }
    });
    SyncHydrologyCurves();
    updateSegmentButtons();
    emit controlStatesChanged();
}

// Walks backwards so takeItem does not shift the rows still to be checked. Only the Selected list
// is re-sorted; items moved into Available are appended after its existing items, last row first.
void RunEditor::moveSelected(QListWidget &from, QListWidget &to)
{
    for (int i = from.count() - 1; i >= 0; --i) {
        if (from.item(i)->isSelected()) {
            QListWidgetItem *item = from.takeItem(i);
            item->setSelected(false);
            to.addItem(item);
        }
    }
    sortBySegmentNumber(*m_dstList);
}

// The first selected row is taken before the move, so the selection afterwards lands where the
// moved items were.
void RunEditor::IncludeBtnClick()
{
    const int index = firstSelectedIndex(*m_srcList);
    moveSelected(*m_srcList, *m_dstList);
    selectItemAfterMove(*m_srcList, index);
    ApplySegmentSelection();
}

void RunEditor::ExcludeBtnClick()
{
    const int index = firstSelectedIndex(*m_dstList);
    moveSelected(*m_dstList, *m_srcList);
    selectItemAfterMove(*m_dstList, index);
    ApplySegmentSelection();
}

// After every item has moved, selectItemAfterMove finds Available empty and only clears its
// selection.
void RunEditor::IncAllBtnClick()
{
    m_srcList->selectAll();
    moveSelected(*m_srcList, *m_dstList);
    selectItemAfterMove(*m_srcList, 0);
    ApplySegmentSelection();
}

void RunEditor::ExcAllBtnClick()
{
    m_dstList->selectAll();
    moveSelected(*m_dstList, *m_srcList);
    selectItemAfterMove(*m_dstList, 0);
    ApplySegmentSelection();
}

// A drop on Selected is handled as Include, moving Available's selected items, which are the ones
// being dragged.
void RunEditor::DstListDragDrop()
{
    IncludeBtnClick();
}

// Moves the dragged items back to Available without storing anything; the change is stored by the
// next ApplySegmentSelection, from a button or from leaving the page.
void RunEditor::SrcListDragDrop()
{
    const int index = firstSelectedIndex(*m_dstList);
    moveSelected(*m_dstList, *m_srcList);
    selectItemAfterMove(*m_dstList, index);
    updateSegmentButtons();
}

// If the guarded call fails, hasCurves stays false, so the check box is cleared and Set times
// disabled.
void RunEditor::SyncHydrologyCurves()
{
    bool hasCurves = false;
    guarded([&] { hasCurves = db::SyncHydrologyCurves(m_env.dm); });
    m_chbCurves->setChecked(hasCurves);
    m_btnCurves->setEnabled(hasCurves);
}

// The check box has already changed state when this runs. Checking it only enables Set times;
// unchecking it clears the stored hydrology curves at once.
void RunEditor::chbTimeCurvesforHydrologyClick()
{
    m_btnCurves->setEnabled(m_chbCurves->isChecked());
    if (m_chbCurves->isChecked()) {
        return;
    }
    const WaitCursor wait;
    guarded([this] { db::ClearHydrologyCurves(m_env.dm); });
}

// Clears the memo and disables both file buttons first, so nothing from the previous run remains.
// It stops there when there is no open, current run with a RunID. Otherwise the memo shows either
// the not-executed text (no error file), the no-messages text (empty file) or the file's lines.
void RunEditor::tbsRunStatusShow()
{
    m_memErrorMessages->clear();
    m_btnViewErrorFile->setEnabled(false);
    m_btnViewConsoleFile->setEnabled(false);
    db::DataSet &runs = m_env.dm.dataSet(QStringLiteral("qryRuns"));
    if (!runs.isOpen() || runs.currentIndex() < 0 || runs.isNull(QStringLiteral("RunID"))) {
        return;
    }
    guarded([this] {
        const QString errorFile = db::ErrorFileName(m_env.dm);
        const report::RunMessages messages = report::ReadRunMessages(errorFile);
        if (!messages.fileExists) {
            m_memErrorMessages->setPlainText(report::RunMessages::notExecutedText());
        } else if (messages.lines.isEmpty()) {
            m_memErrorMessages->setPlainText(report::RunMessages::noMessagesText());
        } else {
            m_memErrorMessages->setPlainText(messages.lines.join(QLatin1Char('\n')));
        }
        m_btnViewErrorFile->setEnabled(messages.fileExists);
        const QString inputFile = db::InputFileName(m_env.dm);
        // The console button needs both a known input file name and an existing console file
        // derived from it.
        m_btnViewConsoleFile->setEnabled(!inputFile.isEmpty() &&
                                         QFileInfo::exists(runs::ConsoleFileName(inputFile)));
    });
}

} // namespace keldar::app

namespace keldar::app {

// Returns false when there is no current run, so no window opens; otherwise returns whether
// posting the simulation parameters succeeded.
bool RunEditor::prepareForWindow()
{
    db::DataSet &runs = m_env.dm.dataSet(QStringLiteral("qryRuns"));
    if (!runs.isOpen() || runs.currentIndex() < 0) {
        return false;
    }
    // The run's own row stays as it is (its save question comes when the run is left); what
    // was typed into its simulation parameters is stored before a window reads them.
    return guarded([this] {
        m_env.dm.PostIfEditing(m_env.dm.dataSet(QStringLiteral("tblSimulationParameters")));
    });
}

// The window is modal and lives on the stack, so it is destroyed as soon as exec returns.
void RunEditor::btnInitialConditionsClick()
{
    if (!prepareForWindow()) {
        return;
    }
    InitialConditionsWindow window(m_env.dm, m_env.prompter, this);
    window.exec();
}

void RunEditor::btnDetailedOutputOptionsClick()
{
    if (!prepareForWindow()) {
        return;
    }
    OutputFilesWindow window(m_env.dm, m_env.prompter, this);
    window.exec();
}

void RunEditor::btnTimeCurvesforHydrologyClick()
{
    if (!prepareForWindow()) {
        return;
    }
    {
        TimeCurvesWindow window(m_env.dm, m_env.prompter, this);
        window.exec();
    }
    SyncHydrologyCurves();
}

// Edits the comment of the current qryRuns record after pending simulation parameters have been
// posted.
void RunEditor::sbtCommentsClick()
{
    if (!prepareForWindow()) {
        return;
    }
    editComment(this, m_env.dm, m_env.prompter, m_env.dm.dataSet(QStringLiteral("qryRuns")));
}

} // namespace keldar::app
