#pragma once

#include <QWidget>

class QLabel;

namespace qvr::ui {

/// The cross-section drawing of a scenario window ("essential distances [m]"): the field, the
/// water body profile and the labels (a) to (h), (w) and (w2) with the letters A to D.
class CrossSectionView : public QWidget
{
    Q_OBJECT

public:
    enum class Kind { Nl, Focus };

    CrossSectionView(Kind kind, QWidget *parent = nullptr);

    /// Crop mode 0 draws a crop and boom, mode 1 a tree and an orchard sprayer; it also moves the
    /// (e) and (h) labels.
    void setCropMode(int mode);
    int cropMode() const { return m_cropMode; }

    /// A label by its object name (lblA ... lblW2, lblLetterA ... lblLetterD).
    QLabel *label(const QString &name) const;

    QSize sizeHint() const override { return {440, 231}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *addLabel(const QString &name, int x, int y);

    Kind m_kind;
    int m_cropMode = 0;
};

} // namespace qvr::ui
