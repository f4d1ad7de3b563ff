/*
 * Shows the modal crop-free zone window: an editable drift limit, a read-only highlighted result,
 * and calculate, help and close buttons. prepare resets the limit to a default of 1.0 and clears
 * the result, as on opening. calculate parses the limit, warning and refocusing the edit when
 * parseLimit rejects it. Otherwise it passes the context's situation and the limit to
 * CalculateZone and shows the resulting text and messages, beeping first when the outcome is
 * TooFar.
 */
#include "driftcalc/ui/ZoneDialog.h"

#include "driftcalc/model/Format.h"
#include "driftcalc/model/Zone.h"
#include "driftcalc/ui/AppContext.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qvr::ui {

ZoneDialog::ZoneDialog(AppContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("frmCalcZone"));
    setWindowTitle(QStringLiteral("ULMO Drift Calculator  -  required crop free zone"));
    setModal(true);
    auto *group = new QGroupBox(QStringLiteral("crop free zone"), this);
    auto *grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("calculation of required crop free zone,"), group),
                    0, 0, 1, 2);
    grid->addWidget(
        new QLabel(QStringLiteral("given allowable averaged drift to surface water"), group), 1, 0,
        1, 2);
    grid->addWidget(new QLabel(QStringLiteral("width averaged drift [% applied dosage]"), group), 2,
                    0);
    m_limit = new QLineEdit(group);
    m_limit->setObjectName(QStringLiteral("edtDrftLim"));
    m_limit->setToolTip(QStringLiteral("enter drift value here (onto surface water)"));
    grid->addWidget(m_limit, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("required crop free zone [m]"), group), 3, 0);
    // Output only: read-only, with a pink background to set it apart from the editable limit.
    m_zone = new QLineEdit(group);
    m_zone->setObjectName(QStringLiteral("edtFreeZone"));
    m_zone->setToolTip(QStringLiteral("resulting crop free zone"));
    m_zone->setReadOnly(true);
    m_zone->setStyleSheet(QStringLiteral("background-color: #FFC0C0;"));
    grid->addWidget(m_zone, 3, 1);
    grid->addWidget(
        new QLabel(QStringLiteral("(NB: crop free zone = centre of last row to top of bank)"), group),
        4, 0, 1, 2);

    auto *calculateButton = new QPushButton(QStringLiteral("calculate &zone"), this);
    calculateButton->setObjectName(QStringLiteral("btnCalcCFzone"));
    // As the default button, Enter pressed in the limit edit runs calculate.
    calculateButton->setDefault(true);
    auto *close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setToolTip(QStringLiteral("close current window"));
    auto *help = new QPushButton(QStringLiteral("&Help"), this);
    help->setObjectName(QStringLiteral("btnHelp"));
    help->setToolTip(QStringLiteral("help on using current window"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(calculateButton);
    buttons->addStretch();
    buttons->addWidget(help);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);

    connect(calculateButton, &QPushButton::clicked, this, &ZoneDialog::calculate);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(help, &QPushButton::clicked, this, [this] { m_context.showHelp(this, helpZone); });
}

void ZoneDialog::prepare()
{
    // The default limit 1.0 formatted with one decimal, with a leading space.
    m_limit->setText(QLatin1Char(' ') + qs(formatFixed(1.0, 1)));
    // Clears a zone computed earlier so it is not shown against the new default limit.
    m_zone->clear();
    m_limit->setFocus();
}

void ZoneDialog::calculate()
{
    // parseLimit gives an empty optional for text it cannot accept; no calculation runs then.
    const std::optional<double> limit = parseLimit(m_limit->text().toStdString());
    if (!limit) {
        m_context.messenger.show(this, Message{Severity::Warning, invalidLimitText, true});
        m_limit->setFocus();
        return;
    }
    // The situation is passed in and read; the result carries the text, the outcome and the
    // messages.
    const ZoneResult result = CalculateZone(m_context.situation, *limit);
    m_zone->setText(qs(result.text));
    // The beep comes on top of the messages, which are shown for every outcome.
    if (result.outcome == ZoneOutcome::TooFar)
        m_context.messenger.beep();
    m_context.messenger.show(this, result.messages);
}

} // namespace qvr::ui
