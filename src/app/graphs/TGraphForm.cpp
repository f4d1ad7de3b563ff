#include "app/graphs/TGraphForm.h"

#include "app/graphs/GraphChartView.h"
#include "app/graphs/GraphPrinting.h"
#include "app/graphs/GraphRender.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldar::app {
namespace {

QPushButton *addButton(QHBoxLayout *row, const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

} // namespace

TGraphForm::TGraphForm(const graphs::ChartModel &source, const QString &caption,
                       graphs::RunIdentification run, bool offerBlackAndWhite, bool blackAndWhite,
                       Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_prompter(prompter), m_run(std::move(run))
{
    setObjectName(QStringLiteral("TGraphForm"));
    setWindowTitle(caption);
    m_model = source;
    m_model.series.clear();
    for (const graphs::Series &s : source.series) {
        if (s.active) {
            m_model.series.push_back(s);
        }
    }
    ChartLook look;
    m_view = new GraphChartView(m_model, look, this);
    m_view->setObjectName(QStringLiteral("ZoomGraph"));
    m_view->setRubberBand(QChartView::NoRubberBand);

    auto *markers = new QCheckBox(QStringLiteral("Show markers"), this);
    markers->setObjectName(QStringLiteral("ChckMarkers"));
    connect(markers, &QCheckBox::toggled, this, &TGraphForm::showMarkers);
    m_blackAndWhite = new QCheckBox(QStringLiteral("Print color area's B/W"), this);
    m_blackAndWhite->setObjectName(QStringLiteral("ChckBlackWhite"));
    m_blackAndWhite->setToolTip(QStringLiteral("Print color area's black and white"));
    m_blackAndWhite->setChecked(blackAndWhite);
    m_blackAndWhite->setVisible(offerBlackAndWhite);

    auto *row = new QHBoxLayout;
    row->addWidget(markers);
    row->addWidget(m_blackAndWhite);
    row->addStretch();
    connect(addButton(row, QStringLiteral("btnSaveAs"), QStringLiteral("&Save as ..."), this),
            &QPushButton::clicked, this, &TGraphForm::saveAs);
    connect(addButton(row, QStringLiteral("btnClipboard"), QStringLiteral("&Clipboard"), this),
            &QPushButton::clicked, this, &TGraphForm::copyToClipboard);
    connect(addButton(row, QStringLiteral("btnPrint"), QStringLiteral("&Print"), this),
            &QPushButton::clicked, this, &TGraphForm::print);
    connect(addButton(row, QStringLiteral("btnClose"), QStringLiteral("&Close"), this),
            &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_view, 1);
    layout->addLayout(row);
    resize(1000, 700);
}

void TGraphForm::showMarkers(bool on)
{
    for (graphs::Series &s : m_model.series) {
        if (s.kind == graphs::SeriesKind::Line) {
            s.markersVisible = on;
        }
    }
    m_view->rebind();
}

QImage TGraphForm::picture(QSize size) const
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    ChartLook look;
    look.title = windowTitle();
    look.boldTitle = true;
    look.blackAndWhite = !m_blackAndWhite->isHidden() && m_blackAndWhite->isChecked();
    paintChart(painter, QRectF(QPointF(0, 0), QSizeF(size)), m_model, look);
    return image;
}

void TGraphForm::saveAs()
{
    QString selected;
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save graph as bitmap"), QString(),
        QStringLiteral("SVG files (*.svg);;Bitmap files (*.bmp);;PNG files (*.png);;PDF files (*.pdf)"),
        &selected);
    if (path.isEmpty()) {
        return;
    }
    QString error;
    if (!saveSheetPicture(sheet(), m_run, path, m_view->size(), error)) {
        m_prompter.tell(MessageKind::Error, error);
        return;
    }
    m_prompter.tell(MessageKind::Information,
                    QStringLiteral("Chart saved to \" ") + path + QStringLiteral(" \""));
}

void TGraphForm::copyToClipboard()
{
    QApplication::clipboard()->setImage(picture(m_view->size()));
    m_prompter.tell(MessageKind::Information, QStringLiteral("Chart is copied to clipboard."));
}

Sheet TGraphForm::sheet() const
{
    Sheet sheet;
    sheet.jobTitle = windowTitle();
    sheet.heading = windowTitle();
    sheet.charts.push_back({&m_model, windowTitle(),
                            !m_blackAndWhite->isHidden() && m_blackAndWhite->isChecked()});
    return sheet;
}

void TGraphForm::print()
{
    printSheet(m_prompter, sheet(), m_run);
}

} // namespace keldar::app
