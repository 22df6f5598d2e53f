#pragma once
#include <memory>

struct FIBITMAP;

// A picture of the image library with exactly one owner, released when the owner lets it go.
struct PictureRelease {
    void operator()(FIBITMAP* picture) const;
};
using OwnedPicture = std::unique_ptr<FIBITMAP, PictureRelease>;
