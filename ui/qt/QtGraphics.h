// Pictures of the component layer (Graphics.h) as Qt images.
#pragma once

#include <QImage>

#include "ostrel/ui/Graphics.h"

namespace ostrel::ui {

// The Qt image behind a picture: every RasterImage in the process is made by this module.
const QImage& qimageOf(const RasterImage& image);

}  // namespace ostrel::ui
