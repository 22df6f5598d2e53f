/*
 * Turns picture paths into slides while a PictureBatch decodes them. ImportInOrder alternates
 * progress steps with short waits for the next result and passes on each usable picture.
 * ImportSlides supplies the callback that appends to the list and counts arrivals.
 */
#include "slideshow/ordered_import.h"

#include "platform/message_text.h"
#include "platform/progress.h"
#include "platform/prompt.h"
#include "slideshow/picture_batch.h"
#include "slideshow/slide_list.h"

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
        // Leaving here destroys the batch, which ends its workers and drops results not yet taken.
        if (!progress.Advance(batch.Taken())) return false;
        std::optional<DecodedPicture> decoded = batch.Next(kPaintEveryMs);
        if (!decoded) continue;
        // Next has already counted this result: after the first picture Taken is 1, so its index
        // is 0.
        size_t index = batch.Taken() - 1;
        if (OwnedPicture slide = ReportPicture(batch.Path(index), std::move(*decoded), prompt))
            take(index, std::move(slide));
    }
    progress.Advance(batch.Taken());
    return true;
}

bool ImportSlides(SlideList& slides, const std::vector<std::string>& paths, Prompt& prompt,
                  const std::function<void()>& added, size_t* refused) {
    unsigned imported = 0;
    bool whole = ImportInOrder(paths, "Importing pictures...", prompt,
                               [&](size_t index, OwnedPicture picture) {
                                   slides.Append(MakeDisplayText(paths[index]), std::move(picture));
                                   ++imported;
                                   added();
                               });
    // Subtraction works only for a whole run: 10 paths with 8 imported means 2 refused, but after
    // a cancel it would count untried files too.
    if (whole && refused) *refused = paths.size() - imported;
    if (!whole && !StoppingForClose())
        prompt.Show(MessageText("Cancelled: %u of %u pictures were imported", imported,
                                static_cast<unsigned>(paths.size())));
    return whole;
}
