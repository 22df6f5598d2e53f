/*
 * Finds the window's picture by trying fixed names in order; a file that fails to load gives way
 * to the next, and the caller owns the bitmap.
 */
#include "app/device_picture.h"

#include <FreeImage.h>

FIBITMAP* LoadDevicePicture(const std::string& directory) {
    for (const char* name :
         {"device.bmp", "device.png", "device.jpg", "device.tif", "device.gif"}) {
        std::string path = directory + "/" + name;
        FREE_IMAGE_FORMAT format = FreeImage_GetFIFFromFilename(path.c_str());
        if (format == FIF_UNKNOWN) continue;
        if (FIBITMAP* picture = FreeImage_Load(format, path.c_str(), 0)) return picture;
    }
    return nullptr;
}
