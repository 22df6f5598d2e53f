#pragma once
#include <QImage>

struct FIBITMAP;

// A copy of a FreeImage bitmap for drawing, one picture pixel per screen pixel.
QImage ToQImage(FIBITMAP* bitmap);
