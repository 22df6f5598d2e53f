#pragma once
#include <memory>
#include <string>
#include <vector>

#include "batch/package_snapshot.h"
#include "device/device_block.h"
#include "labels/labels_file.h"
#include "params/parameter_set.h"
#include "slideshow/slide_list.h"

class Prompt;

// What goes onto a card: any of the four parts, each as its page's button would store it.
struct CardSet {
    std::string firmware;                // a package (.zip) or a folder of one
    std::string parameters;              // a .par file
    std::vector<std::string> slideshow;  // a folder of a saved slideshow, or picture files
    std::string labels;                  // a labels file
    bool Empty() const {
        return firmware.empty() && parameters.empty() && slideshow.empty() && labels.empty();
    }
};

// A set read and checked once for every card: the parameter file and the labels loaded, the
// slides decoded. Cards written at once share it and only read it.
struct PreparedSet {
    CardSet set;
    // The firmware package as it was when the set was read; every card is stored from it.
    std::shared_ptr<PackageSnapshot> firmware;
    DeviceBlock block;  // the parameter file's block, of which each card stores a copy
    ParameterSet parameters;
    SlideList slides;
    LabelSet labels;
    // What each part is, for the record: its file name and size ("app.zip (81920 bytes)"),
    // "" for a part left out.
    std::string firmwareText, parametersText, slideshowText, labelsText;
};

// Reads the parts as "Load ..." does on their pages, telling what fails through the prompt.
// False when a part could not be read, a picture was refused, the work was stopped, or the
// slideshow has no slides: no card is then written.
bool PrepareSet(const CardSet& set, PreparedSet& prepared, Prompt& prompt);

// The slides of slideshow paths: a folder of a saved slideshow (its slidshow.txt), or a play
// list (.txt) of any name, is loaded as "Load slideshow from PC" does; picture files are
// imported as "Load image(s) from PC" does. False when a play list could not be read, a picture
// was refused (its message shown) or the work was stopped.
bool CollectSlides(const std::vector<std::string>& paths, SlideList& slides, Prompt& prompt);
