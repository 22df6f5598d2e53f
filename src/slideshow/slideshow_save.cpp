// Writing a slideshow: its pictures and its play list, into a directory of the card or the PC.
#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "card/drive_tracking.h"
#include "cardstore/card_session.h"
#include "cardstore/file_calls.h"
#include "cardstore/folders.h"
#include "cardstore/read_back.h"
#include "cardstore/replacing_file.h"
#include "cardstore/staged_files.h"
#include "cardstore/store_room.h"
#include "platform/files.h"
#include "platform/message_text.h"
#include "platform/paths.h"
#include "platform/progress.h"
#include "platform/prompt.h"
#include "slideshow/picture_import.h"
#include "slideshow/slide_list.h"
#include "slideshow/slideshow_files.h"
#include "stores/begin_store.h"
#include "stores/store_result.h"
#include "stores/store_texts.h"

namespace {

constexpr long long kPictureFileBytes = 54 + SLIDE_WIDTH * SLIDE_HEIGHT * 3;

bool IsBmpName(const std::string& name) {
    return name.size() >= 4 && strcasecmp(name.c_str() + name.size() - 4, ".bmp") == 0;
}

// The *.bmp files of the directory.
std::vector<DirectoryEntry> PicturesIn(const std::string& dir) {
    std::vector<DirectoryEntry> pictures;
    for (const DirectoryEntry& e : ListDirectory(dir))
        if (IsBmpName(e.name) && !e.isDirectory) pictures.push_back(e);
    return pictures;
}

// Deletes the *.bmp files of the directory but those named in `keep`.
void DeletePicturesBut(const CardSession& session, const std::string& dir,
                       const std::set<std::string>& keep) {
    for (const DirectoryEntry& e : PicturesIn(dir))
        if (!keep.count(e.name)) session.Unlink(session.Native(e.fullPath));
}

// True for the card's root ("E:\\"), a folder that is never replaced.
bool IsCardRoot(const std::string& dir) {
    return dir.size() <= 3 && dir.size() >= 2 && dir[1] == ':';
}

bool Exists(const std::string& path) {
    struct stat st {};
    std::string native = NativePath(path);
    return !native.empty() && ::lstat(native.c_str(), &st) == 0;
}

bool IsLink(const std::string& path) {
    struct stat st {};
    std::string native = NativePath(path);
    return !native.empty() && ::lstat(native.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// True when the play list or a picture of the directory is a link: the new slideshow is then
// written where the links point, file by file, rather than as a new folder.
bool SlideshowHoldsLinks(const std::string& playListPath) {
    if (IsLink(playListPath)) return true;
    for (const DirectoryEntry& e : PicturesIn(DirectoryPart(playListPath)))
        if (IsLink(e.fullPath)) return true;
    return false;
}

// The first of the slideshow's files on the card that is a link leading out of the card; "".
std::string SlideshowLinkLeavingCard(const CardSession& session, const std::string& playListPath) {
    std::string link = session.LinkLeavingCard(playListPath);
    for (const DirectoryEntry& e : PicturesIn(DirectoryPart(playListPath)))
        if (link.empty() && IsLink(e.fullPath)) link = session.LinkLeavingCard(e.fullPath);
    return link;
}

// True for a file of the card's picture folder that belongs to no slideshow (by its path inside
// the folder): a new slideshow's folder takes it over.
bool OutsideSlideshow(const std::string& relative) {
    return relative.find('/') != std::string::npos ||
           (!IsBmpName(relative) && strcasecmp(relative.c_str(), "slidshow.txt") != 0);
}

// The room the files of the picture folder outside any slideshow take (`all`: every file, for a
// folder inside it).
long long RoomOutsideSlideshow(const CardSession& session, const std::string& dir, long long unit,
                               bool all = false) {
    long long room = 0;
    for (const DirectoryEntry& e : ListDirectory(dir)) {
        if (e.isDirectory)
            room += RoomOutsideSlideshow(session, e.fullPath + "\\", unit, true) + unit;
        else if (all || OutsideSlideshow(e.name))
            room += RoomTakenBy(session, e.fullPath, unit);
    }
    return room;
}

std::string ListLine(const SlideList& slides, unsigned i) {
    return PictureFileName(i) + "[" + slides.SourceOf(i) + "]\r\n";
}

StoreRoom SlideshowRoom(const CardSession& session, const SlideList& slides,
                        const std::string& playListPath, SlideshowTarget target) {
    std::string dir = DirectoryPart(playListPath);
    long long unit = AllocationUnitIn(session, dir);
    long long listBytes = 8;
    for (unsigned i = 0; i < slides.Count(); ++i)
        listBytes += static_cast<long long>(ListLine(slides, i).size());
    StoreRoom room;
    // One unit more for the directory entries the new names may take.
    room.needed = static_cast<long long>(slides.Count()) * RoomFor(kPictureFileBytes, unit) +
                  RoomFor(listBytes, unit) + unit;
    room.free = FreeBytesIn(session, dir);
    room.replaced = RoomTakenBy(session, playListPath, unit);
    if (target == SlideshowTarget::Card) {
        for (const DirectoryEntry& e : PicturesIn(dir))
            room.replaced += RoomTakenBy(session, e.fullPath, unit);
        room.carried = RoomOutsideSlideshow(session, dir, unit);
    } else {
        for (unsigned i = 0; i < slides.Count(); ++i)
            room.replaced += RoomTakenBy(session, dir + PictureFileName(i), unit);
    }
    return room;
}

std::string NoRoomText(const StoreRoom& room, SlideshowTarget target, const std::string& dir) {
    std::string where = target == SlideshowTarget::Card ? std::string("on the SD card")
                                                        : MessageText("in '%s'", dir.c_str());
    return MessageText(
        "Not enough room %s: the slideshow needs %s; free and taken by the old "
        "slideshow: %s. Nothing was changed.",
        where.c_str(), RoomText(room.needed).c_str(), RoomText(room.free + room.replaced).c_str());
}

void WriteSlideshowInto(const CardSession& session, const SlideList& slides,
                        const std::string& playListPath, SlideshowTarget target,
                        StoreReport& report);

// Tells how a store failed (`failure`, with `more`, a line of the store's own, after it): on the
// card in the words of the event; a folder of the PC whose write failed, read-only or not, gets
// the store's own text.
void TellFailure(StoreReport& report, SlideshowTarget target, const StoreEvent& failure,
                 const std::string& more = "") {
    bool writeFailed = failure.kind == StoreEventKind::WriteFailed ||
                       failure.kind == StoreEventKind::WriteProtected;
    if (target == SlideshowTarget::Pc && writeFailed) {
        // A folder of the PC gets no word about a card's lock switch.
        report.Keep(failure);
        std::string text = "Could not write to SD card!";
        report.Closing(STORE_FAILED, more.empty() ? text : text + "\n" + more);
        return;
    }
    report.Closing(failure, more);
}

void TellWriteFailure(StoreReport& report, SlideshowTarget target, int error) {
    TellFailure(report, target, WriteFailureEvent(error));
}

enum class Staging { AllWritten, SomeFailed, Cancelled, CardGone, OutOfRoom };

// Stages every slide's picture in `dir`, adding a play list line for each one staged, with
// progress shown; the progress ends before the caller's messages. A picture that fails gets
// its message and no line; a card that is gone, a full medium, or a cancel, ends the staging.
Staging StagePictures(const CardSession& session, const SlideList& slides, const std::string& dir,
                      StagedFiles& store, std::string& lines, std::set<std::string>& names,
                      ProgressScope& progress, StoreReport& report) {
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
        if (IsOutOfRoom(store.Error())) return Staging::OutOfRoom;
        if (store.Error() && CardIsGone(session, store.Error(), dir)) return Staging::CardGone;
        report.Failed(MessageText("Failed to save '%s'", picturePath.c_str()));
        result = Staging::SomeFailed;
    }
    return result;
}

// Removes the old play list and, on the card, the old pictures, so that the new slideshow can
// take their room; the play list goes first, so that no play list ever names a picture that is
// gone. False with errno set when the old play list could not be removed: nothing was changed.
bool ClearOldSlideshow(const CardSession& session, const std::string& playListPath,
                       SlideshowTarget target) {
    std::string native = session.Native(playListPath);
    char resolved[PATH_MAX];
    if (::realpath(native.c_str(), resolved)) native = resolved;  // a link: its target goes
    if (session.Unlink(native) != 0 && errno != ENOENT) return false;
    if (!SyncDirectory(session, NativeDirectoryOf(native))) return false;
    if (target == SlideshowTarget::Card)
        DeletePicturesBut(session, DirectoryPart(playListPath), {});
    return true;
}

// What a failure adds once the old slideshow made room for the new one and the new one did not
// get its play list: the card (or folder) holds no slideshow now.
std::string NoSlideshowLeftText(SlideshowTarget target, const std::string& dir) {
    return target == SlideshowTarget::Card
               ? std::string(
                     "The old slideshow was removed to make room: the SD card holds no "
                     "slideshow now. Store the slideshow again.")
               : MessageText(
                     "The old slideshow was removed to make room: '%s' holds no "
                     "slideshow now.",
                     dir.c_str());
}

// Ends an in-place store that failed after the old slideshow was removed: the failure (`failure`:
// a write that failed, or files the card did not keep or could not give back) and, when no play
// list is there, that no slideshow is left.
void TellInPlaceFailure(StoreReport& report, SlideshowTarget target,
                        const std::string& playListPath, StoreEvent failure) {
    failure.cardUnchanged = false;
    std::string more = Exists(playListPath)
                           ? std::string()
                           : NoSlideshowLeftText(target, DirectoryPart(playListPath));
    TellFailure(report, target, failure, more);
}

// The slideshow written with the old one's room reused, for a medium too full to hold both.
// The old play list goes first, then the old pictures; the new pictures are written over their
// names (the store's in-place order) and read back together, and the new play list, naming
// only the pictures the card gave back, comes last. Cut anywhere, the directory holds the old
// slideshow, no play list, or the new slideshow; a failure after the old play list went says so.
void WriteInPlace(const CardSession& session, const SlideList& slides,
                  const std::string& playListPath, SlideshowTarget target, StoreReport& report) {
    std::string dir = DirectoryPart(playListPath);
    if (!ClearOldSlideshow(session, playListPath, target)) {
        int error = errno;
        TellInPlaceFailure(report, target, playListPath, WriteFailureEvent(error));
        return;
    }
    StagedFiles store(session, StagedFiles::Order::InPlace);
    std::string lines = "Time=5\r\n";
    std::set<std::string> names;
    auto progress = std::make_unique<ProgressScope>("Saving slideshow...", 2 * slides.Count());
    progress->Phase("writing");
    Staging staging = StagePictures(session, slides, dir, store, lines, names, *progress, report);
    if (staging == Staging::OutOfRoom || staging == Staging::CardGone) {
        progress.reset();
        TellInPlaceFailure(report, target, playListPath, WriteFailureEvent(store.Error()));
        return;
    }
    // With the old slideshow gone, a stop no longer ends the store before its play list: what
    // was written is read back and named (a stop between pictures ends the staging above).
    auto shown = CommitProgress(*progress, slides.Count());
    bool committed = store.Commit({}, [&](size_t checked) {
        shown(checked);
        return true;
    });
    progress.reset();
    if (!committed) {
        TellInPlaceFailure(report, target, playListPath, store.Failure());
        return;
    }
    std::vector<StoredFile> pictures = store.Stored();
    int listResult = WriteWholeFile(session, playListPath, lines.data(), lines.size());
    if (listResult != WHOLE_FILE_OK) {
        int error = listResult == WHOLE_FILE_ERR_READ_ONLY ? EROFS : errno;
        StoreEvent failure = WriteFailureEvent(error);
        if (listResult == WHOLE_FILE_ERR_NOT_KEPT || listResult == WHOLE_FILE_ERR_UNREAD) {
            failure.files = {playListPath};
            failure.kind = listResult == WHOLE_FILE_ERR_UNREAD ? StoreEventKind::NotReadBack
                                                               : StoreEventKind::NotKept;
            if (failure.kind == StoreEventKind::NotKept) failure.error = 0;
        }
        TellInPlaceFailure(report, target, playListPath, failure);
        return;
    }
    for (const StoredFile& file : pictures) report.AddFile(file.path, file.size);
    report.AddFile(playListPath, lines.size());
    if (staging == Staging::Cancelled) {
        report.Stopped(MessageText(
            "Cancelled: %u of %u pictures were saved, the play list names them",
            static_cast<unsigned>(names.size()), static_cast<unsigned>(slides.Count())));
        return;
    }
    if (staging == Staging::SomeFailed) return;
    report.Closing(STORE_OK, MessageText("Saved slideshow to '%s'", dir.c_str()));
}

std::string CancelledText(SlideshowTarget target, const std::string& dir) {
    return target == SlideshowTarget::Card
               ? std::string("Cancelled: nothing on the SD card was changed")
               : MessageText("Cancelled: nothing in '%s' was changed", dir.c_str());
}

// The slideshow staged beside the old one and switched in at the end. Returns false with
// `outOfRoom` set, having changed nothing, when the medium filled up before the switch.
bool WriteStaged(const CardSession& session, const SlideList& slides,
                 const std::string& playListPath, SlideshowTarget target, StoreReport& report,
                 bool& outOfRoom) {
    std::string dir = DirectoryPart(playListPath);
    // On the card the picture folder is replaced as a whole, taking over only the files that
    // belong to no slideshow; on the PC, or where the slideshow's files are links, the files of
    // the same names are replaced, and on the card the old pictures go after the switch.
    bool wholeFolder =
        target == SlideshowTarget::Card && !IsCardRoot(dir) && !SlideshowHoldsLinks(playListPath);
    std::unique_ptr<StagedFiles> staged =
        wholeFolder ? std::make_unique<StagedFiles>(session, dir, OutsideSlideshow)
                    : std::make_unique<StagedFiles>(session);
    StagedFiles& store = *staged;
    std::string lines = "Time=5\r\n";
    std::set<std::string> names;
    // The steps: each picture staged, then each file (the pictures and the play list) read back
    // from the card after the one flush.
    auto progress = std::make_unique<ProgressScope>("Saving slideshow...", 2 * slides.Count() + 1);
    progress->Phase("writing");
    switch (StagePictures(session, slides, dir, store, lines, names, *progress, report)) {
        case Staging::OutOfRoom:
            store.Abandon();
            outOfRoom = true;
            return false;
        case Staging::Cancelled:
            store.Abandon();
            progress.reset();
            report.Stopped(CancelledText(target, dir));
            return false;
        case Staging::CardGone:
            store.Abandon();
            progress.reset();
            TellWriteFailure(report, target, store.Error());
            return false;
        case Staging::SomeFailed:
        case Staging::AllWritten:
            break;
    }
    bool allWritten = names.size() == slides.Count();
    // Pictures first, the play list last.
    size_t pictures = slides.Count();
    store.SetListFile(playListPath);
    bool committed = store.Stage(playListPath, lines.data(), lines.size()) &&
                     store.Commit(
                         [&] {
                             if (target == SlideshowTarget::Card && !wholeFolder)
                                 DeletePicturesBut(session, dir, names);
                         },
                         CommitProgress(*progress, pictures));
    progress.reset();
    if (store.Cancelled()) {
        report.Stopped(CancelledText(target, dir));
        return false;
    }
    if (!committed) {
        if (IsOutOfRoom(store.Error()) && store.NotKept().empty()) {
            store.Abandon();
            outOfRoom = true;
            return false;
        }
        TellFailure(report, target, store.Failure());
        return false;
    }
    for (const StoredFile& file : store.Stored()) report.AddFile(file.path, file.size);
    if (!allWritten) return false;
    report.Closing(STORE_OK, MessageText("Saved slideshow to '%s'", dir.c_str()));
    return true;
}

}  // namespace

std::string PictureFileName(unsigned index) {
    char name[32];
    std::snprintf(name, sizeof name, "pict%04u.bmp", index);
    return name;
}

StoreResult WriteSlideshow(const SlideList& slides, const std::string& playListPath,
                           SlideshowTarget target, Prompt& prompt) {
    StoreReport report(prompt);
    CardSession session(CardPlaceOf(playListPath));
    WriteSlideshowInto(session, slides, playListPath, target, report);
    return report.Result();
}

StoreRoom SlideshowRoomOnCard(const CardSession& session, const SlideList& slides,
                              const std::string& cardRoot) {
    return SlideshowRoom(session, slides, cardRoot + "\\pictures\\slidshow.txt",
                         SlideshowTarget::Card);
}

StoreResult SaveSlideshowToCard(const SlideList& slides, const DriveTracking& drive,
                                Prompt& prompt) {
    if (drive.SelectedDrive().empty()) {
        StoreReport report(prompt);
        report.Tell(STORE_NO_CARD, "SD card not inserted or no drive selected");
        return report.Result();
    }
    return SaveSlideshowOnCard(slides, drive.SelectedDrive(), prompt);
}

StoreResult SaveSlideshowOnCard(const SlideList& slides, const std::string& cardRoot,
                                Prompt& prompt) {
    StoreReport report(prompt);
    std::string dir = cardRoot + "\\pictures";
    auto session = BeginStore(dir, report);
    if (!session) return report.Result();
    bool made = !DirectoryExists(dir);
    if (!MakeDirectory(*session, dir)) {
        // A card that turned read-only says so, as every store does.
        if (errno == EROFS)
            report.Tell(WriteFailureEvent(EROFS));
        else
            report.Failed(MessageText("Failed to create directory '%s'", dir.c_str()));
        return report.Result();
    }
    WriteSlideshowInto(*session, slides, dir + "\\slidshow.txt", SlideshowTarget::Card, report);
    if (report.Outcome() != STORE_OK && made) RemoveDirectoryIfEmpty(*session, dir);
    session.reset();  // the card is free before its closing message waits for OK
    return report.Result();
}

namespace {

void WriteSlideshowInto(const CardSession& session, const SlideList& slides,
                        const std::string& playListPath, SlideshowTarget target,
                        StoreReport& report) {
    std::string dir = DirectoryPart(playListPath);
    if (!CanWriteInto(session, dir)) {
        int error = errno;
        TellWriteFailure(report, target, error);
        return;
    }
    RemoveLeftoverTemporaries(session, dir);
    std::string link = target == SlideshowTarget::Card && SlideshowHoldsLinks(playListPath)
                           ? SlideshowLinkLeavingCard(session, playListPath)
                           : std::string();
    if (!link.empty()) {
        report.Tell(EventOf(StoreEventKind::LinkLeavesCard, {link}));
        return;
    }
    // The new slideshow is written beside the old one and switched in at the end; only when
    // the medium cannot hold both is the old one's room reused, and a slideshow that would not
    // fit even then is refused before anything is touched.
    StoreRoom room = SlideshowRoom(session, slides, playListPath, target);
    if (!room.FitsInPlace()) {
        report.Failed(NoRoomText(room, target, dir));
        return;
    }
    bool outOfRoom = !room.FitsBeside();
    if (!outOfRoom && WriteStaged(session, slides, playListPath, target, report, outOfRoom)) return;
    if (!outOfRoom) return;
    report.BeginFallback();
    WriteInPlace(session, slides, playListPath, target, report);
}

}  // namespace
