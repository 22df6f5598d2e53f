/*
 * Releases pictures through FreeImage, whose header owned_picture.h thus need not include.
 */
#include "slideshow/owned_picture.h"

#include <FreeImage.h>

void PictureRelease::operator()(FIBITMAP* picture) const { FreeImage_Unload(picture); }
