/*
 * Builds and splits display texts, and keeps the two sequences in step: index i names the same
 * slide in both, so each change is made to both.
 */
#include "slideshow/slide_list.h"

#include "platform/paths.h"

SlideText MakeListDisplayText(const std::string& pictureName, const std::string& source) {
    // The 2 skips " (": for "a.jpg" the source starts at 5 + 2 = 7.
    return {pictureName + " (" + source + ")", pictureName.size() + 2};
}

SlideText MakeDisplayText(const std::string& path) {
    return MakeListDisplayText(FileNamePart(path), path);
}

std::string SlideList::SourceOf(size_t i) const {
    const SlideText& t = texts_[i];
    // The last 1 leaves out the closing parenthesis.
    return t.display.substr(t.sourceStart, t.display.size() - t.sourceStart - 1);
}

void SlideList::Insert(size_t i, SlideText text, OwnedPicture picture) {
    texts_.insert(texts_.begin() + static_cast<long>(i), std::move(text));
    pictures_.insert(pictures_.begin() + static_cast<long>(i), std::move(picture));
}

std::pair<SlideText, OwnedPicture> SlideList::Remove(size_t i) {
    // Moved out before the erasing, which would otherwise release the picture; `i` must be below
    // Count().
    std::pair<SlideText, OwnedPicture> entry{std::move(texts_[i]), std::move(pictures_[i])};
    texts_.erase(texts_.begin() + static_cast<long>(i));
    pictures_.erase(pictures_.begin() + static_cast<long>(i));
    return entry;
}

void SlideList::Clear() {
    pictures_.clear();
    texts_.clear();
}
