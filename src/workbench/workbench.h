#pragma once
#include "card/drive_tracking.h"
#include "device/device_block.h"
#include "device/device_summary.h"
#include "labels/labels_file.h"
#include "params/parameter_set.h"
#include "platform/long_work.h"
#include "slideshow/slide_list.h"

#include <memory>
#include <string>

class CardBatch;
struct PreparedSet;

// The Cards page's fields as typed (UTF-8), kept while the page is away.
struct CardSetFields {
    std::string firmware, parameters, slideshow, labels;
    bool checkFirst = false;  // "Check each card before writing"
};

// What the run works on, kept from start to end while pages come and go with every tab switch:
// the card drive, what its device.dat says, the parameters, the slides, the labels and the set
// the Cards page names. The application owns the one workbench of a run and the page factory
// hands it to each page; a test makes a fresh one. `work` tells whether long work runs in the
// window.
struct Workbench {
    Workbench();
    Workbench(const Workbench&) = delete;
    Workbench& operator=(const Workbench&) = delete;

    DriveTracking drive;
    DeviceBlock deviceBlock;
    DeviceSummary summary;
    ParameterSet parameters;
    // The parameters start as the defaults, set when the Parameter page first opens in a run; a
    // set with a cold temperature of 0 stays as it is after that.
    bool parameterDefaultsSet = false;
    SlideList slides;
    LabelSet labels;
    CardSetFields cardSet;
    // The Cards page's last batch, its lines, results and paces, and the set it writes: kept
    // while the page is away, so that the results and "Retry failed" are there on its next visit.
    std::shared_ptr<CardBatch> cardBatch;
    std::shared_ptr<PreparedSet> cardBatchSet;
    LongWork work;

    // The number of the latest of the card poll's reads of \device.dat, which run apart from
    // the window: only its result counts.
    unsigned latestDeviceRead = 0;
};
