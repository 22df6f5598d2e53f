#pragma once
#include <string>

struct FIBITMAP;

// Turns a picture file of any format the image library reads into a 240 x 320, 24-bit slide
// picture: scaled to fill the display with its proportions kept, then cut to the centre.
// Returns the new picture (the caller owns it), or null after showing one message saying why.
FIBITMAP* ImportPicture(const std::string& path);

// The open dialog's filter for pictures: every file name extension of every format the image
// library reads ("Images|*.bmp;*.ico;*.jpg;*.jif;*.jpeg;...|All Files (*.*)|*.*||").
std::string ImageFileFilter();

// Writes the picture as an uncompressed BMP file; false when not every byte reached the file.
bool SavePictureBmp(FIBITMAP* picture, const std::string& path);
