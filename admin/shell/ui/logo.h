#pragma once
// The product logo, drawn rather than shipped as an image file.

#include <QPixmap>
#include <QSize>

namespace qv::admin {

QPixmap quorvantisLogo(const QSize& size);

} // namespace qv::admin
