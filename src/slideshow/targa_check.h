#pragma once
#include <string>

// True when a TGA file cannot be handed to the image library's TGA loader safely: the file is
// shorter than its 18-byte header, or it is run-length encoded and holds fewer bytes per image
// row than one pixel takes. The loader reads run-length data through a buffer of
// (bytes after the header) / rows bytes. When that buffer is smaller than a pixel it reads past
// its end (and, with a file of a few bytes claiming a large picture, does so for minutes); when
// it is negative the buffer cannot be allocated and the loader hands back a picture it has
// already freed. Any real run-length picture at least 128 pixels wide has several times more.
bool TargaTooShortToLoad(const std::string& nativePath);
