#pragma once

#include <QDialog>
#include <QLabel>
#include <QString>
#include <QUrl>

namespace keldar::app {

/// The texts of the about window.
struct AboutTexts
{
    QString guiVersion;   ///< "Keldar Gui 2.4.2"
    QString modelVersion; ///< "Keldar 2.1.1.F1"
    QString notice;
};

/// True for the web addresses the about window's links may open (http and https only).
bool isOpenableLink(const QUrl &url);

/// The about window: product picture on a black-to-blue gradient at the left, product, version
/// and maker at the right. A click on the picture or its background hides or shows the picture
/// and darkens the gradient for good.
class AboutWindow : public QDialog
{
    Q_OBJECT

public:
    explicit AboutWindow(const AboutTexts &texts, QWidget *parent = nullptr);

    double colourFactor() const { return m_colourFactor; }

    /// The background (or the picture) was clicked.
    void imgBackgroundClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_background = nullptr;
    QLabel *m_product = nullptr;
    double m_colourFactor = 1.0;
    bool m_paintGradient = false;
};

} // namespace keldar::app
