/*
 * Builds the pond and watercourse hydrology browsers and the representative-channel window on the
 * shared record editor, with no insert or copy. Line edits are bound to table columns through
 * FieldBinder. The constant-hydrology check box switches which of the two groups is enabled.
 * updateControls, run on every change or reset of the current row, uses the lock state to enable
 * the check box and to choose whether the constant-flow edits or their "-99" placeholders show.
 * The watercourse window opens the representative channel as a nested modal window over the same
 * watercourse table.
 */
#include "app/editors/HydrologyWindows.h"

#include "app/widgets/ErrorDisplay.h"
#include "app/widgets/FieldBinder.h"
#include "core/database/DataSet.h"
#include "core/database/EditRules.h"
#include "core/database/TdmKeldar.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldar::app {

using db::DataSet;

namespace {

EditorSpec hydrologySpec(HydrologyWindow::Kind kind)
{
    const bool pond = kind == HydrologyWindow::Kind::Pond;
    EditorSpec spec;
    spec.objectName =
        pond ? QStringLiteral("TfrmHydrologyPond") : QStringLiteral("TfrmHydrologyWaterCourse");
    spec.caption = pond ? QStringLiteral("Keldar - Hydrology pond")
                        : QStringLiteral("Keldar - Hydrology watercourse");
    spec.dataSet =
        pond ? QStringLiteral("tblHydrologyPond") : QStringLiteral("tblHydrologyWatercourse");
    spec.codeColumn = QStringLiteral("HydrologyCode");
    // The code column also serves as the name column, because these rows have no name of their
    // own.
    spec.nameColumn = QStringLiteral("HydrologyCode");
    spec.gridName = QStringLiteral("grdHydrology");
    // The standard hydrology has no name of its own: the Name column and edit stay empty.
    spec.gridColumns = {{spec.codeColumn, QStringLiteral("Code")},
                        {QStringLiteral("Name"), QStringLiteral("Name"), true}};
    spec.fields = {boundField(QStringLiteral("edtName"), QStringLiteral("Name :"),
                              QStringLiteral("Name"))};
    spec.navigatorName = QStringLiteral("navHydrology");
    // Browse only: no insert and no copy of the standard data.
    spec.browseOnly = true;
    spec.insertMode = InsertMode::None;
    spec.copyMode = CopyMode::None;
    return spec;
}

EditorSpec representativeChannelSpec()
{
    // Same table and fields as the watercourse window, under its own object name and caption and
    // without comments.
    EditorSpec spec = hydrologySpec(HydrologyWindow::Kind::Watercourse);
    spec.objectName = QStringLiteral("TfrmRepresentativeChannel");
    spec.caption = QStringLiteral("Representative channel ");
    spec.hasComments = false;
    return spec;
}

} // namespace

HydrologyControls pondControls(bool pondLocked)
{
    // An unlocked pond gives true, true, false; a locked one flips all three.
    return {!pondLocked, !pondLocked, pondLocked};
}

HydrologyControls watercourseControls(bool runLocked)
{
    // The first flag is false in both cases; the other two follow the run's lock.
    return {false, !runLocked, runLocked};
}

HydrologyWindow::HydrologyWindow(Kind kind, db::TdmKeldar &dm, Prompter &prompter, QWidget *parent)
    : RecordEditor(dm, prompter, hydrologySpec(kind), parent), m_kind(kind)
{
    // The copy button stays on show, disabled: these are the standard data.
    copyButton().setVisible(true);
    auto *hydrology = new QGroupBox(QStringLiteral("Hydrology"), this);
    hydrology->setObjectName(QStringLiteral("grpHydrology"));
    auto *layout = new QVBoxLayout(hydrology);
    if (kind == Kind::Pond) {
        m_group = addGroup(
            QStringLiteral("grpPond"), QStringLiteral(" Pond "),
            {boundField(QStringLiteral("dedArea"), QStringLiteral("Contributing area (ha) :"),
                        QStringLiteral("Area")),
             boundField(QStringLiteral("dedBaseflow"), QStringLiteral("Base flow (m³/d)"),
                        QStringLiteral("Baseflow")),
             boundField(QStringLiteral("dedWeirHeight"), QStringLiteral("Height weir (m)"),
                        QStringLiteral("WeirHeight")),
             boundField(QStringLiteral("dedWeirWidth"), QStringLiteral("Width weir (m)"),
                        QStringLiteral("WeirWidth")),
             boundField(QStringLiteral("dedAreaErosion"), QStringLiteral("Area erosion (ha):"),
                        QStringLiteral("AreaErosion"))});
    } else {
        m_group = addGroup(
            QStringLiteral("grpWatercourse"), QStringLiteral(" Watercourse "),
            {boundField(QStringLiteral("dedBaseflowWC"), QStringLiteral("Base flow (m3/d) :"),
                        QStringLiteral("BaseflowWC")),
             boundField(QStringLiteral("dedUpstreamAreaWC"), QStringLiteral("Upstream area (ha) :"),
                        QStringLiteral("UpstreamAreaWC")),
             boundField(QStringLiteral("dedPlotWidth"),
                        QStringLiteral("Width plot allong watercourse (m) :"),
                        QStringLiteral("PlotWidth")),
             boundField(QStringLiteral("dedMarginErosion"), QStringLiteral("Margin erosion (m) :"),
                        QStringLiteral("MarginErosion"))});
    }
    layout->addWidget(m_group);

    // The constant-flow pair. In the watercourse window the flow velocity shows the
    // watercourse's own base flow; the pond window writes nothing here (a pond has no
    // watercourse row of its own), and the water depth has no column.
    m_constantFlow = new QGroupBox(QStringLiteral(" Constant flow"), this);
    m_constantFlow->setObjectName(QStringLiteral("grpConstantFlow"));
    auto *constant = new QGridLayout(m_constantFlow);
    const QStringList labels{QStringLiteral("Flow velocity (m/d):"),
                             QStringLiteral("Water depth (m):")};
    const QStringList names{QStringLiteral("dedFlowVelocity"), QStringLiteral("edtWaterDepth")};
    // Only the flow velocity of the watercourse window is bound (to BaseflowWC); the other edits
    // are read-only and show nothing.
    for (int row = 0; row < 2; ++row) {
        auto *edit = new QLineEdit(m_constantFlow);
        edit->setObjectName(names[row]);
        if (row == 0 && kind == Kind::Watercourse) {
            new FieldBinder(*edit, dataSet(), QStringLiteral("BaseflowWC"), this->prompter());
        } else {
            edit->setReadOnly(true);
        }
        // Shown instead of the edits when the controls call for placeholders.
        auto *placeholder = new QLabel(QStringLiteral("-99"), m_constantFlow);
        placeholder->setObjectName(names[row] + QStringLiteral("Placeholder"));
        constant->addWidget(new QLabel(labels[row], m_constantFlow), row, 0);
        constant->addWidget(edit, row, 1);
        constant->addWidget(placeholder, row, 2);
        m_edits.push_back(edit);
        m_placeholders.push_back(placeholder);
    }
    constant->setColumnStretch(1, 1);
    layout->addWidget(m_constantFlow);

    m_constant = new QCheckBox(QStringLiteral("Constant hydrology"), this);
    m_constant->setObjectName(QStringLiteral("chbConstantHydrology"));
    connect(m_constant, &QCheckBox::toggled, this, &HydrologyWindow::constantHydrologyToggled);
    layout->addWidget(m_constant);
    if (kind == Kind::Watercourse) {
        auto *channel = new QPushButton(QStringLiteral("Representative channel"), this);
        channel->setObjectName(QStringLiteral("btnRepresentativeChannel"));
        connect(channel, &QPushButton::clicked, this, &HydrologyWindow::showRepresentativeChannel);
        layout->addWidget(channel, 0, Qt::AlignLeft);
    }
    sideArea().addWidget(hydrology);

    // Opening: every editing group and the check box disabled.
    m_group->setEnabled(false);
    m_constantFlow->setEnabled(false);
    m_constant->setEnabled(false);
    // Every change or reset of the current row re-evaluates the lock.
    connect(&dataSet(), &DataSet::currentChanged, this, &HydrologyWindow::updateControls);
    connect(&dataSet(), &DataSet::reset, this, &HydrologyWindow::updateControls);
    updateControls();
    resize(760, 420);
}

QGroupBox *HydrologyWindow::addGroup(const QString &name, const QString &title,
                                     const std::vector<EditorField> &fields)
{
    // Each field becomes a line edit bound to its column, with a label set as its buddy, one per
    // grid row.
    auto *group = new QGroupBox(title, this);
    group->setObjectName(name);
    auto *form = new QGridLayout(group);
    int row = 0;
    for (const EditorField &field : fields) {
        auto *edit = new QLineEdit(group);
        edit->setObjectName(field.objectName);
        new FieldBinder(*edit, dataSet(), field.column, prompter());
        auto *label = new QLabel(field.label, group);
        label->setBuddy(edit);
        form->addWidget(label, row, 0);
        form->addWidget(edit, row, 1);
        ++row;
    }
    form->setColumnStretch(1, 1);
    return group;
}

void HydrologyWindow::updateControls()
{
    HydrologyControls controls;
    // If the lock cannot be read, the error is shown and the default-constructed controls apply.
    runGuarded(prompter(), [&] {
        if (m_kind == Kind::Pond) {
            // A pond counts as locked only when there is a current row and its Locked column is
            // set.
            controls = pondControls(dataSet().currentIndex() >= 0 &&
                                    dataSet().boolean(QStringLiteral("Locked")));
        } else {
            // Watercourses follow the current run's lock instead of a row's.
            controls = watercourseControls(db::RunIsLocked(dm()));
        }
    });
    m_constant->setEnabled(controls.checkBoxEnabled);
    for (QWidget *edit : m_edits) {
        edit->setVisible(controls.edits);
    }
    for (QLabel *placeholder : m_placeholders) {
        placeholder->setVisible(controls.placeholders);
    }
}

void HydrologyWindow::constantHydrologyToggled(bool checked)
{
    // Constant hydrology disables the kind's own group and enables the constant-flow pair, and
    // unchecking reverses it.
    m_group->setEnabled(!checked);
    m_constantFlow->setEnabled(checked);
}

void HydrologyWindow::showRepresentativeChannel()
{
    RepresentativeChannelWindow window(dm(), prompter(), this);
    window.exec();
}

RepresentativeChannelWindow::RepresentativeChannelWindow(db::TdmKeldar &dm, Prompter &prompter,
                                                         QWidget *parent)
    : RecordEditor(dm, prompter, representativeChannelSpec(), parent)
{
    auto *group = new QGroupBox(QStringLiteral(" Representative channel "), this);
    group->setObjectName(QStringLiteral("grpRepresentativeChannel"));
    auto *form = new QGridLayout(group);
    const std::vector<std::pair<QString, QString>> fields = {
        {QStringLiteral("Length (m) :"), QStringLiteral("LengthRC")},
        {QStringLiteral("Bottom slope (m) :"), QStringLiteral("BottomSlopeRC")},
        {QStringLiteral("Bottom width (m) :"), QStringLiteral("BottomWidthRC")},
        {QStringLiteral("Side slope (hor/ver) :"), QStringLiteral("SideSlopeRC")},
        {QStringLiteral("Base flow (m3/d) :"), QStringLiteral("BaseflowWC")},
        {QStringLiteral("Upstream area (ha) :"), QStringLiteral("UpstreamAreaWC")},
        {QStringLiteral("Weir height (m) :"), QStringLiteral("WeirHeightRC")},
        {QStringLiteral("Weir width (m) :"), QStringLiteral("WeirWidthRC")},
        {QStringLiteral("K-Manning (m^[1/3]/s) :"), QStringLiteral("KManning")},
        {QStringLiteral("Alpha (-) :"), QStringLiteral("Alpha")},
    };
    int row = 0;
    for (const auto &[label, column] : fields) {
        auto *edit = new QLineEdit(group);
        // Object names are "ded" plus the column, e.g. "dedLengthRC".
        edit->setObjectName(QStringLiteral("ded") + column);
        new FieldBinder(*edit, dataSet(), column, this->prompter());
        form->addWidget(new QLabel(label, group), row, 0);
        form->addWidget(edit, row, 1);
        ++row;
    }
    // The whole group is disabled: the channel values can only be viewed.
    group->setEnabled(false);
    sideArea().addWidget(group);
}

void showPondHydrology(db::TdmKeldar &dm, Prompter &prompter, const QString &hydrologyCode,
                       QWidget *parent)
{
    HydrologyWindow window(HydrologyWindow::Kind::Pond, dm, prompter, parent);
    // The code is located before the modal loop, so the window opens on that hydrology.
    window.locateCode(hydrologyCode);
    window.exec();
}

void showWatercourseHydrology(db::TdmKeldar &dm, Prompter &prompter, const QString &hydrologyCode,
                              QWidget *parent)
{
    HydrologyWindow window(HydrologyWindow::Kind::Watercourse, dm, prompter, parent);
    window.locateCode(hydrologyCode);
    window.exec();
}

} // namespace keldar::app
