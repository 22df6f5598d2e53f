#pragma once
#include <QIcon>

// The program's icon, the dispenser of the device drawing. It is drawn from its scalable
// drawing at each size the desktop asks for, when it asks, by the drawing library the window
// links anyway: the toolkit's own engine for such icons is a plug-in, whose search and loading
// cost the start-up more than the rest of the window's title bar.
QIcon ProgramIcon();
