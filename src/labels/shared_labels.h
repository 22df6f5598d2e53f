#pragma once
#include "labels/labels_file.h"

// The fifteen texts of the Labels page, kept for the whole run as the slides are: a tab switch
// does not lose what was typed. They start as the defaults and change when the page is left or
// a file is loaded.
LabelSet& SharedLabelSet();

// Back to the default texts.
void ResetLabelSet();
