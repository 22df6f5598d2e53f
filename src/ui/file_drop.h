#pragma once
#include <functional>
#include <string>
#include <vector>

class QWidget;

// Lets a control take files dropped on it from a file manager. A drag is offered only when it
// carries local files and `accepts` takes the list; a drop hands the paths to `dropped` in the
// order the drag carries them. A list or other scrolled control takes them on its viewport.
void TakeFileDrops(QWidget* target,
                   std::function<bool(const std::vector<std::string>& paths)> accepts,
                   std::function<void(const std::vector<std::string>& paths)> dropped);
