#include "ui/qt_bitmap.h"

#include <FreeImage.h>

QImage ToQImage(FIBITMAP* bitmap) {
    if (!bitmap) return {};
    FIBITMAP* rgba = FreeImage_ConvertTo32Bits(bitmap);
    if (!rgba) return {};
    int width = static_cast<int>(FreeImage_GetWidth(rgba));
    int height = static_cast<int>(FreeImage_GetHeight(rgba));
    // FreeImage keeps rows bottom-up in blue, green, red, alpha order, which is ARGB32 in memory.
    QImage image(FreeImage_GetBits(rgba), width, height, static_cast<int>(FreeImage_GetPitch(rgba)),
                 QImage::Format_ARGB32);
    QImage copy = image.mirrored(false, true).convertToFormat(QImage::Format_RGB32);
    FreeImage_Unload(rgba);
    return copy;
}
