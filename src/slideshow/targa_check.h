#pragma once
#include <string>

// True when a TGA file cannot be handed to the image library's TGA loader safely: the file is
// shorter than its 18-byte header, or it is run-length encoded and too short to hold the pixels
// its header claims even at the tightest encoding (a count byte and one pixel per 128 pixels).
// The loader reads run-length data through a buffer of (bytes after the header) / rows bytes.
// When that is negative the buffer cannot be allocated and the loader hands back a picture it
// has already freed; when it is smaller than a pixel the loader reads past its end; when it is
// a pixel or two it makes one read call per packet and, for a file of a few kilobytes claiming a
// large picture, keeps the import busy for minutes filling rows the file does not hold.
bool TargaTooShortToLoad(const std::string& nativePath);
