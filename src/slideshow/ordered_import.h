#pragma once
#include <functional>
#include <string>
#include <vector>

#include "slideshow/owned_picture.h"

class Prompt;
class SlideList;

// Imports the picture files in worker processes and hands each slide to `take` with its index,
// in the order of `paths`; each refused file's message is shown in that same order. Meanwhile
// the progress, under `progressLabel`, is shown and the window painted; a cancel stops the work
// after the current file, and what was taken stays. False when it was cancelled.
bool ImportInOrder(const std::vector<std::string>& paths, const std::string& progressLabel,
                   Prompt& prompt, const std::function<void(size_t index, OwnedPicture)>& take);

// Imports the picture files as slides at the end of the list, each shown by its file's name,
// in the order of `paths`; `added` is called after each one joins the list. A cancel keeps the
// slides that came and says how many they are. False when it was cancelled. `refused`, when
// given, is told how many files were refused (each with its message).
bool ImportSlides(SlideList& slides, const std::vector<std::string>& paths, Prompt& prompt,
                  const std::function<void()>& added, size_t* refused = nullptr);
