#pragma once
#include <functional>
#include <string>

#include "cardstore/store_room.h"
#include "stores/store_result.h"

class CardSession;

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
// The room the slideshow takes in the card's \pictures, against the room of the old slideshow
// there, as its store works it out.
StoreRoom SlideshowRoomOnCard(const CardSession& session, const SlideList& slides,
                              const std::string& cardRoot);

// The same onto the card drive `cardRoot` ("E:").
StoreResult SaveSlideshowOnCard(const SlideList& slides, const std::string& cardRoot,
                                Prompt& prompt);

// Reads a play list and appends its slides to `slides`. Once the play list is read, and before
// any picture is, `before` may stop the read (false): where the slides go into a list that holds
// some already, it asks with AskToReplaceSlides. `appended` is called after each slide joins
// `slides`, so a view can take it and show it before the next picture's messages appear. The
// pictures are decoded in worker processes with progress shown; a cancel there stops after the
// current picture and keeps the slides read. False when the file cannot be opened or `before`
// stopped it. `refused`, when given, is told how many listed pictures were refused (each with
// its message).
bool ReadSlideshow(SlideList& slides, const std::string& playListPath, Prompt& prompt,
                   const std::function<bool()>& before, const std::function<void()>& appended = {},
                   size_t* refused = nullptr);

// Asks before a play list's slides join a list of `slidesThere` slides: "Delete current image
// list?". False on Cancel (nothing is read); Yes calls `clear`; No keeps them.
bool AskToReplaceSlides(size_t slidesThere, Prompt& prompt, const std::function<void()>& clear);
