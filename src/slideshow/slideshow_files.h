#pragma once
#include <functional>
#include <string>

#include "stores/store_result.h"

class DriveTracking;
class Prompt;
class SlideList;

// A slideshow on disk: a play list ("Time=5", then one "pictNNNN.bmp[source]" line per slide,
// CR LF line ends) beside one 240 x 320 BMP file per slide.

enum class SlideshowTarget { Card, Pc };

// "pict0000.bmp" for slide 0.
std::string PictureFileName(unsigned index);

// Writes the whole slide list with its play list at `playListPath`, the pictures beside it.
// On the card every older *.bmp in that directory is deleted first; on the PC only files of
// the same names are replaced. Tells its outcome through the prompt as it happens and returns it.
// Shows its progress; a cancel stops after the current picture, and the play list then names
// the pictures written so far.
StoreResult WriteSlideshow(const SlideList& slides, const std::string& playListPath,
                           SlideshowTarget target, Prompt& prompt);

// "Save slideshow to SD card": \pictures\slidshow.txt on the selected drive.
StoreResult SaveSlideshowToCard(const SlideList& slides, const DriveTracking& drive,
                                Prompt& prompt);
// The same onto the card drive `cardRoot` ("E:").
StoreResult SaveSlideshowOnCard(const SlideList& slides, const std::string& cardRoot,
                                Prompt& prompt);

// Reads a play list and appends its slides to the slide list. When slides are there already it
// asks "Delete current image list?": Cancel stops, Yes clears them (and calls `cleared`), No
// keeps them. `appended` is called after each slide joins the list, so a view can show it
// before the next picture's messages appear. The pictures are decoded in worker processes with
// progress shown; a cancel there stops after the current picture and keeps the slides read.
// False when the file cannot be opened or the question was cancelled. `refused`, when given, is
// told how many listed pictures were refused (each with its message).
bool ReadSlideshow(SlideList& slides, const std::string& playListPath, Prompt& prompt,
                   const std::function<void()>& cleared, const std::function<void()>& appended = {},
                   size_t* refused = nullptr);
