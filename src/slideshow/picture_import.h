#pragma once
#include <string>

#include "slideshow/owned_picture.h"

class Prompt;

// Why a picture file gives no slide.
enum class PictureFault { None, NoImage, CannotLoad, TooSmall, CannotConvert };

// A picture file decoded into a slide picture, or the reason it gave none (with the picture's
// size for "too small").
struct DecodedPicture {
    PictureFault fault = PictureFault::None;
    unsigned width = 0, height = 0;
    OwnedPicture picture;  // set exactly when there is no fault
};

// The work of an import without its messages: safe to run in a process of its own.
DecodedPicture DecodePicture(const std::string& path);

// Shows the message for a decoded picture's fault, if any, naming `path`; hands on its picture.
OwnedPicture ReportPicture(const std::string& path, DecodedPicture decoded, Prompt& prompt);

// Turns a picture file of any format the image library reads into a 240 x 320, 24-bit slide
// picture: scaled to fill the display with its proportions kept, then cut to the centre.
// Returns the new picture, or null after showing one message saying why.
OwnedPicture ImportPicture(const std::string& path, Prompt& prompt);

// True for a path the import can be asked to read: anything but a directory (the import itself
// says why a file gives no slide).
bool IsPictureCandidate(const std::string& path);

// The open dialog's filter for pictures: every file name extension of every format the image
// library reads ("Images|*.bmp;*.ico;*.jpg;*.jif;*.jpeg;...|All Files (*.*)|*.*||").
std::string ImageFileFilter();

// The picture as the bytes of an uncompressed BMP file; false when it could not be encoded.
bool EncodePictureBmp(FIBITMAP* picture, std::string& bytes);

// Writes the picture as an uncompressed BMP file; false when not every byte reached the file.
bool SavePictureBmp(FIBITMAP* picture, const std::string& path);
