/*
 * Draws a fixed-size schematic cross-section of the field, the bank and the water body, and
 * carries named labels that the scenario windows fill with distances. The constructor places every
 * label at absolute pixel positions that match the coordinates painted in paintEvent. setCropMode
 * switches the crop drawing, moves two labels and asks for a repaint. paintEvent redraws the whole
 * picture from m_kind and m_cropMode. Callers find labels by object name through label().
 */
#include "driftcalc/ui/CrossSectionView.h"

#include <QLabel>
#include <QPainter>
#include <QPolygon>

namespace qvr::ui {

CrossSectionView::CrossSectionView(Kind kind, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
{
    setObjectName(kind == Kind::Nl ? QStringLiteral("imgProfileNL")
                                   : QStringLiteral("imgProfileFocus"));
    // The size is fixed because all label positions and painted coordinates are absolute pixels,
    // and nothing rescales them.
    setFixedSize(440, 231);
    setAutoFillBackground(true);
    addLabel(QStringLiteral("lblA"), 86, 4);
    addLabel(QStringLiteral("lblB"), 140, 98);
    addLabel(QStringLiteral("lblE"), 117, 28);
    addLabel(QStringLiteral("lblG"), 40, 48);
    addLabel(QStringLiteral("lblH"), 33, 107);
    addLabel(QStringLiteral("lblC1"), 196, 100);
    addLabel(QStringLiteral("lblC2"), 340, 100);
    addLabel(QStringLiteral("lblD"), 262, 213);
    addLabel(QStringLiteral("lblF"), 380, 150);
    addLabel(QStringLiteral("lblW"), 358, 185);
    addLabel(QStringLiteral("lblW2"), 246, 197);
    // Each letter sits 4 px left of one of the dotted verticals at x 190, 250, 310 and 370 drawn
    // in paintEvent.
    const int letterX[] = {186, 246, 306, 366};
    const QString letters[] = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                               QStringLiteral("D")};
    for (int i = 0; i < 4; ++i) {
        QLabel *letter = addLabel(QStringLiteral("lblLetter") + letters[i], letterX[i], 6);
        letter->setText(letters[i]);
        letter->adjustSize();
    }
    // Only the NL drawing uses label (w2), so it is hidden for the FOCUS kind.
    if (kind == Kind::Focus)
        label(QStringLiteral("lblW2"))->hide();
}

QLabel *CrossSectionView::addLabel(const QString &name, int x, int y)
{
    auto *l = new QLabel(this);
    l->setObjectName(name);
    l->move(x, y);
    return l;
}

QLabel *CrossSectionView::label(const QString &name) const
{
    // The search covers direct children only, so a name the constructor did not create gives
    // nullptr.
    return findChild<QLabel *>(name, Qt::FindDirectChildrenOnly);
}

void CrossSectionView::setCropMode(int mode)
{
    m_cropMode = mode;
    // Only mode 1 moves labels (e) and (h). Every other value puts them back at their constructor
    // positions.
    if (mode == 1) {
        label(QStringLiteral("lblE"))->move(125, 28);
        label(QStringLiteral("lblH"))->move(25, 70);
    } else {
        label(QStringLiteral("lblE"))->move(117, 28);
        label(QStringLiteral("lblH"))->move(33, 107);
    }
    // Schedules a repaint so that the crop drawing follows the new mode.
    update();
}

void CrossSectionView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());

    // Ground and water-body profile.
    p.setPen(QPen(Qt::black, 2));
    QPolygon profile;
    // For NL, the profile is a trapezoid ditch from (190,120) down to a floor at y 195 between x
    // 265 and 295. For FOCUS, sloped banks reach y 180, then vertical walls drop to a flat floor
    // at y 205 between x 250 and 310.
    if (m_kind == Kind::Nl) {
        profile << QPoint(10, 120) << QPoint(190, 120) << QPoint(265, 195) << QPoint(295, 195)
                << QPoint(370, 120) << QPoint(430, 120);
    } else {
        profile << QPoint(10, 120) << QPoint(190, 120) << QPoint(250, 180) << QPoint(250, 205)
                << QPoint(310, 205) << QPoint(310, 180) << QPoint(370, 120) << QPoint(430, 120);
    }
    p.drawPolyline(profile);

    // Water surface.
    p.setPen(QPen(Qt::blue, 1));
    for (int i = 0; i < 7; ++i) {
        if (m_kind == Kind::Nl)
            p.drawLine(251 + 2 * i, 180 + 2 * i, 251 + 2 * i + 59 - 4 * i, 180 + 2 * i);
        else
            p.drawLine(251, 190 + 2 * i, 251 + 59, 190 + 2 * i);
    }

    // Crop and sprayer.
    p.setPen(QPen(Qt::darkGreen, 2));
    // Mode 0 draws a crop block with a boom nozzle. Any other value draws a tree and a sprayer
    // with three fans of three rays each.
    if (m_cropMode == 0) {
        p.drawPolyline(QPolygon{QList<QPoint>{{10, 80}, {130, 80}, {130, 120}}});
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(80, 35, 5, 5);
        p.drawLine(82, 40, 70, 80);
        p.drawLine(83, 40, 95, 80);
    } else {
        p.drawLine(80, 120, 80, 90);
        p.drawEllipse(QPoint(80, 65), 20, 28);
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(20, 104, 14, 14);
        for (int fan = 0; fan < 3; ++fan) {
            // The fans sit at y 106, 98 and 90. Each ray runs from x 36 to x 56 and ends 3 px
            // above, level with, or below its start.
            const int y = 106 - 8 * fan;
            for (int ray = -1; ray <= 1; ++ray)
                p.drawLine(36, y, 56, y + 3 * ray);
        }
    }

    // Dimension lines.
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    for (int x : {190, 250, 310})
        p.drawLine(x, 20, x, 180);
    // The fourth vertical, under letter D, is drawn for NL only.
    if (m_kind == Kind::Nl)
        p.drawLine(370, 20, 370, 120);
    p.drawLine(130, 95, 190, 95);
    p.drawLine(190, 112, 250, 112);
    p.drawLine(310, 112, 370, 112);
    p.drawLine(250, 210, 310, 210);
    // The top dimension starts at the nozzle (x 82) in mode 0, or at the tree trunk (x 80)
    // otherwise, and ends at the crop-side vertical.
    p.drawLine(m_cropMode == 0 ? 82 : 80, 45, 190, 45);
}

} // namespace qvr::ui
