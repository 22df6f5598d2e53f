#pragma once
#include <string>
#include <utility>
#include <vector>

#include "slideshow/owned_picture.h"

constexpr unsigned SLIDE_WIDTH = 240;
constexpr unsigned SLIDE_HEIGHT = 320;

// What the Images page shows for a slide: a shown name, " (", the source, ")". The source's
// position is kept, so the source is known exactly even when name or source hold parentheses.
struct SlideText {
    std::string display;
    size_t sourceStart = 0;
};

// "beach.jpg (C:\pics\beach.jpg)" for an imported file: its name part, then the whole path.
SlideText MakeDisplayText(const std::string& path);
// "pict0000.bmp (C:\pics\beach.jpg)" for a slide read back from a play list line.
SlideText MakeListDisplayText(const std::string& pictureName, const std::string& source);

// The ordered slides of the slideshow: display texts and 240 x 320, 24-bit pictures, held as
// two sequences of equal length that always change together. The list owns its pictures.
class SlideList {
public:
    size_t Count() const { return texts_.size(); }
    const std::string& DisplayText(size_t i) const { return texts_[i].display; }
    std::string SourceOf(size_t i) const;
    // The picture stays the list's.
    FIBITMAP* Picture(size_t i) const { return pictures_[i].get(); }

    void Insert(size_t i, SlideText text, OwnedPicture picture);
    void Append(SlideText text, OwnedPicture picture) {
        Insert(Count(), std::move(text), std::move(picture));
    }
    // Takes the entry out and hands it over.
    std::pair<SlideText, OwnedPicture> Remove(size_t i);
    // Removes the entry and releases its picture.
    void Delete(size_t i) { Remove(i); }
    // Releases every picture, then empties the list.
    void Clear();

private:
    std::vector<SlideText> texts_;
    std::vector<OwnedPicture> pictures_;
};
