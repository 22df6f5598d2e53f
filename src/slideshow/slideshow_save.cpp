// Writing a slideshow: its pictures and its play list, into a directory of the card or the PC.
#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <set>
#include <string>

#include "card/drive_tracking.h"
#include "platform/file_calls.h"
#include "platform/files.h"
#include "platform/message_text.h"
#include "platform/paths.h"
#include "platform/progress.h"
#include "platform/prompt.h"
#include "platform/replacing_file.h"
#include "platform/staged_files.h"
#include "slideshow/picture_import.h"
#include "slideshow/slide_list.h"
#include "slideshow/slideshow_files.h"

namespace {

constexpr long long kPictureFileBytes = 54 + SLIDE_WIDTH * SLIDE_HEIGHT * 3;
const char* const kNotWritten = "Could not write to SD card!";

bool IsBmpName(const std::string& name) {
    return name.size() >= 4 && strcasecmp(name.c_str() + name.size() - 4, ".bmp") == 0;
}

// Deletes the *.bmp files of the directory but those named in `keep`.
void DeletePicturesBut(const std::string& dir, const std::set<std::string>& keep) {
    for (const DirectoryEntry& e : ListDirectory(dir))
        if (IsBmpName(e.name) && !e.isDirectory && !keep.count(e.name))
            CardFileCalls().unlink(NativePath(e.fullPath).c_str());
}

std::string ListLine(const SlideList& slides, unsigned i) {
    return PictureFileName(i) + "[" + slides.SourceOf(i) + "]\r\n";
}

enum class Staging { AllWritten, SomeFailed, Cancelled, CardGone };

// Stages every slide's picture in `dir`, adding a play list line for each one staged, with
// progress shown; the progress ends before the caller's messages. A picture that fails gets
// its message and no line; a card that is gone, or a cancel, ends the staging.
Staging StagePictures(const SlideList& slides, const std::string& dir, StagedFiles& store,
                      std::string& lines, std::set<std::string>& names, Prompt& prompt) {
    ProgressScope progress("Saving slideshow...", slides.Count());
    Staging result = Staging::AllWritten;
    for (unsigned i = 0; i < slides.Count(); ++i) {
        if (!progress.Advance(i)) return Staging::Cancelled;
        std::string picturePath = dir + PictureFileName(i);
        std::string bytes;
        if (EncodePictureBmp(slides.Picture(i), bytes) &&
            store.Stage(picturePath, bytes.data(), bytes.size())) {
            lines += ListLine(slides, i);
            names.insert(PictureFileName(i));
            continue;
        }
        if (store.Error() && CardIsGone(store.Error(), dir)) return Staging::CardGone;
        prompt.Show(MessageText("Failed to save '%s'", picturePath.c_str()));
        result = Staging::SomeFailed;
    }
    progress.Advance(slides.Count());
    return result;
}

// The slideshow written with the old one's room reused, for a card too full to hold both: the
// play list is opened first, the old pictures are deleted, then each picture is written and
// the play list last. A cut here can lose the old slideshow; only a lack of room leads here.
bool WriteInPlace(const SlideList& slides, const std::string& playListPath, SlideshowTarget target,
                  Prompt& prompt) {
    ReplacingFile playList(playListPath);
    if (!playList.IsOpen()) {
        prompt.Show(kNotWritten);
        return false;
    }
    std::string dir = DirectoryPart(playListPath);
    if (target == SlideshowTarget::Card) DeletePicturesBut(dir, {});
    std::string lines = "Time=5\r\n";
    bool allWritten = true, cancelled = false;
    unsigned written = 0;
    {
        ProgressScope progress("Saving slideshow...", slides.Count());
        for (unsigned i = 0; i < slides.Count() && !cancelled; ++i) {
            if (!progress.Advance(i)) {
                cancelled = true;
                break;
            }
            std::string picturePath = dir + PictureFileName(i);
            if (!SavePictureBmp(slides.Picture(i), picturePath)) {
                if (CardIsGone(errno, dir)) {
                    prompt.Show(kNotWritten);
                    return false;
                }
                prompt.Show(MessageText("Failed to save '%s'", picturePath.c_str()));
                allWritten = false;
                continue;
            }
            lines += ListLine(slides, i);
            ++written;
        }
    }
    if (!playList.Write(lines.data(), lines.size()) || !playList.Commit()) {
        prompt.Show(kNotWritten);
        return false;
    }
    if (cancelled) {
        if (!StoppingForClose())
            prompt.Show(
                MessageText("Cancelled: %u of %u pictures were saved, the play list names them",
                            written, static_cast<unsigned>(slides.Count())));
        return false;
    }
    if (!allWritten) return false;
    prompt.Show(MessageText("Saved slideshow to '%s'", dir.c_str()));
    return true;
}

std::string CancelledText(SlideshowTarget target, const std::string& dir) {
    return target == SlideshowTarget::Card
               ? std::string("Cancelled: nothing on the SD card was changed")
               : MessageText("Cancelled: nothing in '%s' was changed", dir.c_str());
}

}  // namespace

std::string PictureFileName(unsigned index) {
    char name[32];
    std::snprintf(name, sizeof name, "pict%04u.bmp", index);
    return name;
}

bool WriteSlideshow(const SlideList& slides, const std::string& playListPath,
                    SlideshowTarget target, Prompt& prompt) {
    std::string dir = DirectoryPart(playListPath);
    RemoveLeftoverTemporaries(dir);
    // The new slideshow is written beside the old one and switched in at the end; only when
    // the medium cannot hold both is the old one's room reused.
    long long needed = static_cast<long long>(slides.Count()) * (kPictureFileBytes + 4096) + 65536;
    long long free = FreeBytesIn(dir);
    if (free >= 0 && free < needed) return WriteInPlace(slides, playListPath, target, prompt);

    StagedFiles store;
    std::string lines = "Time=5\r\n";
    std::set<std::string> names;
    switch (StagePictures(slides, dir, store, lines, names, prompt)) {
        case Staging::Cancelled:
            store.Abandon();
            if (!StoppingForClose()) prompt.Show(CancelledText(target, dir));
            return false;
        case Staging::CardGone:
            store.Abandon();
            prompt.Show(kNotWritten);
            return false;
        case Staging::SomeFailed:
        case Staging::AllWritten:
            break;
    }
    bool allWritten = names.size() == slides.Count();
    // Pictures first, the play list last; on the card, the old pictures the new play list does
    // not name go after the switch, so that no play list ever names a missing picture.
    bool committed = store.Stage(playListPath, lines.data(), lines.size()) && store.Commit([&] {
        if (target == SlideshowTarget::Card) DeletePicturesBut(dir, names);
    });
    if (!committed) {
        prompt.Show(kNotWritten);
        return false;
    }
    if (!allWritten) return false;
    prompt.Show(MessageText("Saved slideshow to '%s'", dir.c_str()));
    return true;
}

bool SaveSlideshowToCard(const SlideList& slides, const DriveTracking& drive, Prompt& prompt) {
    if (drive.SelectedDrive().empty()) {
        prompt.Show("SD card not inserted or no drive selected");
        return false;
    }
    std::string dir = drive.SelectedDrive() + "\\pictures";
    if (!MakeDirectory(dir)) {
        prompt.Show(MessageText("Failed to create directory '%s'", dir.c_str()));
        return false;
    }
    return WriteSlideshow(slides, dir + "\\slidshow.txt", SlideshowTarget::Card, prompt);
}
