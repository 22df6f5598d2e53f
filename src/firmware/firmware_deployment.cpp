#include "firmware/firmware_deployment.h"

#include <strings.h>
#include <unzip.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <set>
#include <utility>
#include <vector>

#include "cardstore/card_session.h"
#include "cardstore/folders.h"
#include "cardstore/read_back.h"
#include "cardstore/staged_files.h"
#include "cardstore/store_room.h"
#include "platform/files.h"
#include "platform/message_text.h"
#include "platform/paths.h"
#include "platform/progress.h"
#include "platform/prompt.h"
#include "platform/services.h"
#include "stores/begin_store.h"
#include "stores/store_result.h"
#include "stores/store_texts.h"

namespace {

constexpr size_t kNameBufferSize = 256;
const char* const kStoringLabel = "Storing firmware package...";

bool EndsWithIgnoringCase(const std::string& text, const char* suffix) {
    size_t n = std::strlen(suffix);
    return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, suffix) == 0;
}

std::string SavedMessage(unsigned count) { return MessageText("%u files saved to SD card", count); }

std::string CouldNotWrite(const std::string& target) {
    return MessageText("File '%s' could not be written\n", target.c_str());
}

int CopyDirectoryInto(const CardSession& session, const std::string& packagePath,
                      const std::string& cardRoot, StoreReport& report);
int UnpackZipInto(const CardSession& session, const std::string& packagePath,
                  const std::string& cardRoot, StoreReport& report);

// Where a store into the card's firmware directories stands after a file.
enum class Step { Next, Stop, CardGone, OutOfRoom, Damaged };

std::string FirmwareDirectory(const std::string& cardRoot) { return cardRoot + "\\firmware"; }

// Stages one file through `stage`; a file that cannot be written gets `failure` shown,
// and a card that is gone ends the store.
Step StageFile(StagedFiles& store, const std::string& cardRoot, const std::function<bool()>& stage,
               const std::string& failure, StoreReport& report) {
    if (stage()) return Step::Next;
    // Staged beside the old package, a full card means the package goes in file by file instead.
    if (!store.InPlace() && IsOutOfRoom(store.Error()) && !store.SourceFailed())
        return Step::OutOfRoom;
    if (!store.SourceFailed() && store.Error() &&
        CardIsGone(store.Session(), store.Error(), FirmwareDirectory(cardRoot)))
        return Step::CardGone;
    report.Failed(failure);
    return Step::Next;
}

// One member: read whole, checked by its CRC at close, then staged. A member that cannot be
// read, or whose name does not fit or would leave \firmware, makes the package damaged.
Step UnpackCurrentMember(unzFile zip, const std::string& cardRoot, StagedFiles& store,
                         StoreReport& report) {
    char name[kNameBufferSize] = {};
    unz_file_info info{};
    std::unique_ptr<char[]> buffer;
    MemberRead read = TakeCurrentMember(zip, name, info, buffer);
    if (!read.ok) {
        report.Failed(read.failure);
        return Step::Damaged;
    }
    std::string target = FirmwareTargetPath(cardRoot, name);
    return StageFile(
        store, cardRoot, [&] { return store.Stage(target, buffer.get(), info.uncompressed_size); },
        CouldNotWrite(target), report);
}

// Stages copies of the files for the card's firmware directories with progress shown. False
// when the store must end without a switch: cancelled, or the card is gone or full (`ended`).
bool StageFiles(const std::vector<DirectoryEntry>& files, const std::string& cardRoot,
                StagedFiles& store, Step& ended, ProgressScope& progress, StoreReport& report) {
    for (size_t done = 0; done < files.size(); ++done) {
        if (!progress.Advance(done)) return false;
        const DirectoryEntry& entry = files[done];
        std::string target = FirmwareTargetPath(cardRoot, entry.name);
        // A Linux file name may hold backslashes; the card's paths would read them as folders.
        Step step = StageFile(
            store, cardRoot,
            [&] {
                return MemberNameIsConfined(entry.name) && store.StageCopy(entry.fullPath, target);
            },
            MessageText("Failed to copy '%s' to '%s'", entry.fullPath.c_str(), target.c_str()),
            report);
        if (step == Step::CardGone || step == Step::OutOfRoom) {
            ended = step;
            return false;
        }
    }
    return true;
}

// The progress of a store: each file staged, then each file read back after the one flush.
std::unique_ptr<ProgressScope> StoreProgress(size_t files) {
    auto progress = std::make_unique<ProgressScope>(kStoringLabel, 2 * files);
    progress->Phase("writing");
    return progress;
}

// What a cancelled store says: nothing changed when it was staged; how far it got in place.
std::string CancelledText(bool inPlace, unsigned stored) {
    return inPlace ? MessageText(
                         "Cancelled: %u files were saved to SD card before the stop, the "
                         "others were not",
                         stored)
                   : std::string("Cancelled: nothing on the SD card was changed");
}

// Ends a store: switches what was staged in and returns how many files it holds, or, after a
// cancel or a card that went away, says so. -1 when nothing was switched. The progress ends
// before the closing messages.
int FinishStore(StagedFiles& store, bool staged, Step ended, bool inPlace,
                std::unique_ptr<ProgressScope>& progress, size_t files, StoreReport& report) {
    if (!staged) {
        progress.reset();
        unsigned kept = inPlace ? static_cast<unsigned>(store.Count()) : 0;
        store.Abandon();
        if (ended == Step::CardGone)
            report.Closing(WriteFailureEvent(store.Error()));
        else if (ended != Step::Damaged)  // the damaged member said so already
            report.Stopped(CancelledText(inPlace, kept));
        return -1;
    }
    unsigned count = static_cast<unsigned>(store.Count());
    bool committed = count == 0 || store.Commit({}, CommitProgress(*progress, files));
    progress.reset();
    if (store.Cancelled()) {
        report.Stopped(CancelledText(inPlace, count));
        return -1;
    }
    if (!committed) {
        report.Closing(store.Failure());
        return -1;
    }
    for (const StoredFile& file : store.Stored()) report.AddFile(file.path, file.size);
    return static_cast<int>(count);
}

std::string LowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The room the files of the card's firmware folder take that are not in `replaced` (card paths,
// compared without regard to case, as the card's file system does).
long long RoomOfOthers(const CardSession& session, const std::string& dir,
                       const std::set<std::string>& replaced, long long unit) {
    long long room = 0;
    for (const DirectoryEntry& e : ListDirectory(WithTrailingSeparator(dir))) {
        if (e.isDirectory)
            room += RoomOfOthers(session, e.fullPath, replaced, unit) + unit;
        else if (!replaced.count(LowerCase(e.fullPath)))
            room += RoomTakenBy(session, e.fullPath, unit);
    }
    return room;
}

// Each file of a folder package with its size.
std::vector<std::pair<std::string, long long>> SizesOf(const std::vector<DirectoryEntry>& files) {
    std::vector<std::pair<std::string, long long>> sizes;
    for (const DirectoryEntry& f : files) {
        std::error_code error;
        auto size = std::filesystem::file_size(NativePath(f.fullPath), error);
        sizes.emplace_back(f.name, error ? 0 : static_cast<long long>(size));
    }
    return sizes;
}

StoreRoom PackageRoomOn(const CardSession& session,
                        const std::vector<std::pair<std::string, long long>>& files,
                        const std::string& cardRoot) {
    std::string dir = FirmwareDirectory(cardRoot);
    long long unit = AllocationUnitIn(session, dir);
    StoreRoom room;
    room.needed = unit;  // the directory entries the new names may take
    std::set<std::string> targets;
    for (const auto& [name, size] : files) {
        room.needed += RoomFor(size, unit);
        if (!MemberNameIsConfined(name)) continue;
        room.replaced += RoomTakenBy(session, FirmwareTargetPath(cardRoot, name), unit);
        targets.insert(LowerCase(FirmwareTargetPath(cardRoot, name)));
    }
    // Beside the old package, the new firmware folder takes over the files it does not replace.
    room.carried = RoomOfOthers(session, dir, targets, unit);
    room.free = FreeBytesIn(session, dir);
    return room;
}

// False, with the message shown, when the package cannot fit on the card even in place of the
// files it replaces; `inPlace` when it fits only so.
bool CheckRoom(const CardSession& session,
               const std::vector<std::pair<std::string, long long>>& files,
               const std::string& cardRoot, bool& inPlace, StoreReport& report) {
    StoreRoom room = PackageRoomOn(session, files, cardRoot);
    inPlace = !room.FitsBeside();
    if (room.FitsInPlace()) return true;
    report.Failed(
        MessageText("Not enough room on the SD card: the firmware package needs %s; free "
                    "and taken by the files it replaces: %s. Nothing was changed.",
                    RoomText(room.needed).c_str(), RoomText(room.free + room.replaced).c_str()));
    return false;
}

// The store for a package: the whole firmware folder replaced at once where the card has the
// room for both, file by file over the old package where it has not.
std::unique_ptr<StagedFiles> PackageStore(const CardSession& session, bool inPlace,
                                          const std::string& cardRoot) {
    if (inPlace) return std::make_unique<StagedFiles>(session, StagedFiles::Order::InPlace);
    return std::make_unique<StagedFiles>(session, FirmwareDirectory(cardRoot), nullptr);
}

}  // namespace

StoreRoom FirmwarePackageRoom(const CardSession& session, const std::string& packagePath,
                              const std::string& cardRoot) {
    std::vector<std::pair<std::string, long long>> members;
    if (IsZipPackage(packagePath)) {
        unzFile zip = unzOpen(NativePath(packagePath).c_str());
        if (zip) {
            members = ArchiveMembers(zip);
            unzClose(zip);
        }
    } else {
        members = SizesOf(PackageFiles(packagePath));
    }
    return PackageRoomOn(session, members, cardRoot);
}

std::string FirmwareTargetPath(const std::string& cardRoot, const std::string& name) {
    bool picture = name.size() >= 4 && EndsWithIgnoringCase(name, ".bmp");
    return cardRoot + (picture ? "\\firmware\\img\\" : "\\firmware\\") + name;
}

StoreResult StoreFirmwarePackage(const std::string& packagePath, const std::string& cardRoot,
                                 Prompt& prompt) {
    StoreReport report(prompt);
    if (packagePath.empty()) {
        report.Failed("Please enter a file name or directory first");
        return report.Result();
    }
    std::string firmware = FirmwareDirectory(cardRoot);
    auto session = BeginStore(firmware, report);
    if (!session) return report.Result();
    std::string link = session->LinkLeavingCard(cardRoot + "\\firmware\\img");
    if (!link.empty()) {
        report.Tell(EventOf(StoreEventKind::LinkLeavesCard, {link}));
        return report.Result();
    }
    // Folders this store makes go again when it stores nothing, so that a refused or failed
    // store leaves the card as it found it.
    std::vector<std::string> made;
    auto removeMade = [&] {
        for (auto dir = made.rbegin(); dir != made.rend(); ++dir)
            RemoveDirectoryIfEmpty(*session, *dir);
    };
    for (const std::string& dir : {cardRoot + "\\firmware", cardRoot + "\\firmware\\img"}) {
        if (!DirectoryExists(dir)) made.push_back(dir);
        if (!MakeDirectory(*session, dir)) {
            int error = errno;
            removeMade();
            // A card that turned read-only says so, as every store does.
            if (error == EROFS)
                report.Tell(WriteFailureEvent(error));
            else
                report.Failed(MessageText("Failed to create directory '%s'", dir.c_str()));
            return report.Result();
        }
        RemoveLeftoverTemporaries(*session, dir);
    }
    int stored = IsZipPackage(packagePath)
                     ? UnpackZipInto(*session, packagePath, cardRoot, report)
                     : CopyDirectoryInto(*session, packagePath, cardRoot, report);
    if (stored <= 0) removeMade();
    session.reset();  // the card is free before its closing message waits for OK
    return report.Result();
}

StoreResult CopyFirmwareDirectory(const std::string& packagePath, const std::string& cardRoot,
                                  Prompt& prompt) {
    StoreReport report(prompt);
    CardSession session(CardPlaceOf(cardRoot));
    CopyDirectoryInto(session, packagePath, cardRoot, report);
    return report.Result();
}

StoreResult UnpackFirmwareZip(const std::string& packagePath, const std::string& cardRoot,
                              Prompt& prompt) {
    StoreReport report(prompt);
    CardSession session(CardPlaceOf(cardRoot));
    UnpackZipInto(session, packagePath, cardRoot, report);
    return report.Result();
}

namespace {

int CopyDirectoryInto(const CardSession& session, const std::string& packagePath,
                      const std::string& cardRoot, StoreReport& report) {
    // Copying the card's own firmware onto itself would only empty its files.
    if (IsSameOrInside(packagePath, cardRoot + "\\firmware")) {
        report.Failed(
            MessageText("The package directory '%s' lies in the SD card's own firmware directory",
                        packagePath.c_str()));
        return 0;
    }
    std::vector<DirectoryEntry> files = PackageFiles(packagePath);
    std::vector<std::pair<std::string, long long>> sizes = SizesOf(files);
    bool inPlace = false;
    if (!CheckRoom(session, sizes, cardRoot, inPlace, report)) return 0;
    // Beside the old package where the card has the room; file by file over it where it has not,
    // or where it filled up before the switch.
    for (;;) {
        auto packageStore = PackageStore(session, inPlace, cardRoot);
        StagedFiles& store = *packageStore;
        Step ended = Step::Next;
        auto progress = StoreProgress(files.size());
        bool staged = StageFiles(files, cardRoot, store, ended, *progress, report);
        if (ended == Step::OutOfRoom) {
            store.Abandon();
            inPlace = true;
            report.BeginFallback();
            continue;
        }
        int count = FinishStore(store, staged, ended, inPlace, progress, files.size(), report);
        if (count == 0)
            report.Closing(STORE_FAILED, "The directory does not contain any file or copy failed");
        else if (count > 0)
            report.Closing(STORE_OK, SavedMessage(static_cast<unsigned>(count)));
        return count;
    }
}

// Unpacks every member into the store with progress shown. False when the store must end
// without a switch (`ended` tells why: a cancel leaves it at Next).
bool UnpackMembers(unzFile zip, const std::string& cardRoot, StagedFiles& store, Step& ended,
                   ProgressScope& progress, StoreReport& report) {
    int err = unzGoToFirstFile(zip);
    if (err != UNZ_OK) {
        report.Failed(MessageText("unzGoToFirstFile error %i\n", err));
        return true;
    }
    for (size_t done = 0;; ++done) {
        if (!progress.Advance(done)) return false;
        Step step = UnpackCurrentMember(zip, cardRoot, store, report);
        if (step == Step::CardGone || step == Step::OutOfRoom || step == Step::Damaged) {
            ended = step;
            return false;
        }
        if (step != Step::Next || unzGoToNextFile(zip) != UNZ_OK) return true;
    }
}

int UnpackZipInto(const CardSession& session, const std::string& packagePath,
                  const std::string& cardRoot, StoreReport& report) {
    unzFile zip = unzOpen(NativePath(packagePath).c_str());
    if (!zip) {
        report.Failed(MessageText("Failed to open '%s'", packagePath.c_str()));
        return 0;
    }
    bool inPlace = false;
    if (!CheckRoom(session, ArchiveMembers(zip), cardRoot, inPlace, report)) {
        unzClose(zip);
        return 0;
    }
    // Written over the old package file by file, a damaged member found half-way would leave a
    // mix: the whole package is read and checked first. (Staged beside the old one, a damaged
    // member only abandons the staging.)
    if (inPlace && !CheckZipMembers(zip, report)) {
        unzClose(zip);
        return 0;
    }
    int count = -1;
    for (;;) {
        auto packageStore = PackageStore(session, inPlace, cardRoot);
        StagedFiles& store = *packageStore;
        Step ended = Step::Next;
        unz_global_info global{};
        unzGetGlobalInfo(zip, &global);
        auto progress = StoreProgress(global.number_entry);
        bool staged = UnpackMembers(zip, cardRoot, store, ended, *progress, report);
        if (ended == Step::OutOfRoom) {
            store.Abandon();
            inPlace = true;
            report.BeginFallback();
            continue;
        }
        count = FinishStore(store, staged, ended, inPlace, progress, global.number_entry, report);
        break;
    }
    unzClose(zip);
    if (count > 0) report.Closing(STORE_OK, SavedMessage(static_cast<unsigned>(count)));
    return count;
}

}  // namespace
