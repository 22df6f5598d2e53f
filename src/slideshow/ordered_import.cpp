#include "slideshow/ordered_import.h"

#include "platform/progress.h"
#include "slideshow/picture_batch.h"

namespace {
// How long one wait for the workers lasts before the window is painted again.
constexpr int kPaintEveryMs = 40;
}  // namespace

bool ImportInOrder(const std::vector<std::string>& paths, const std::string& progressLabel,
                   Prompt& prompt, const std::function<void(size_t index, OwnedPicture)>& take) {
    if (paths.empty()) return true;
    ProgressScope progress(progressLabel, paths.size());
    PictureBatch batch(paths);
    while (!batch.Finished()) {
        if (!progress.Advance(batch.Taken())) return false;
        std::optional<DecodedPicture> decoded = batch.Next(kPaintEveryMs);
        if (!decoded) continue;
        size_t index = batch.Taken() - 1;
        if (OwnedPicture slide = ReportPicture(batch.Path(index), std::move(*decoded), prompt))
            take(index, std::move(slide));
    }
    progress.Advance(batch.Taken());
    return true;
}
