#pragma once

#include <QIcon>
#include <QImage>

// The programs' icon: a sheet of source with a navy comment line, a green
// constant and bold keywords, on a round-cornered navy square. Drawn, not
// stored, so that every size is sharp.
QImage PaintAppIcon(int size);

// The icon in 16, 32, 48, 128 and 256 pixels.
QIcon AppIcon();

inline constexpr int kAppIconSizes[] = {16, 32, 48, 128, 256};
