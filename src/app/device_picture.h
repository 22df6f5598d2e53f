#pragma once
#include <string>

struct FIBITMAP;

// The picture at the top of the window: the first of device.bmp, device.png, device.jpg,
// device.tif and device.gif in the directory that loads. Null when none does.
FIBITMAP* LoadDevicePicture(const std::string& directory);
