#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

namespace keldar::app {

/// Makes the pictures compiled into the program available (once; later calls do nothing).
void initAppResources();

/// The product picture and the maker's logo, drawn at the given size.
QPixmap productPicture(const QSize &size);
QPixmap logoPicture(const QSize &size);

} // namespace keldar::app
