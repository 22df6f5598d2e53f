// The program's main work, one job per run, for bench/run.py to time against other tools.
//   make-photo W H SEED OUT.jpg        a photo-like JPEG (sky, hills, texture, noise)
//   make-package OUT.zip MEMBERS BYTES  a firmware package of mixed compressible and random data
//   import IN OUT.bmp                  ImportPicture + SavePictureBmp, as a technician's import
//   import-batch MODE IN...            imports the files as the Images page does, into the slide
//                                      list; MODE "workers" (the page's way) or "one-process";
//                                      prints "ms program_peak_MiB workers_peak_MiB"
//   unzip PACKAGE.zip CARD_DIR         UnpackFirmwareZip onto a card at CARD_DIR
//   slideshow IN N OUT_DIR [card]      imports IN N times, then times WriteSlideshow alone (ms);
//                                      with "card", OUT_DIR is a card drive and what is written
//                                      is read back from its device, as on the card
//   read-back DIR                      times reading every file of DIR back from its device (ms)
//   every-card PACKAGE CARD_DIR...     the package onto every card at once, as the Cards page
//                                      writes them, each read back (ms)
//   window T0 [IN N]                   the main window, optionally with N slides of IN loaded;
//                                      prints the ms from T0 (CLOCK_MONOTONIC, ns) to the window
//                                      shown, then exits
#include <FreeImage.h>
#include <zip.h>

#include <sys/resource.h>
#include <QApplication>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/vel_app.h"
#include "batch/card_batch.h"
#include "batch/card_set.h"
#include "firmware/firmware_deployment.h"
#include "cardstore/read_back.h"
#include "platform/services.h"
#include "slideshow/ordered_import.h"
#include "slideshow/picture_batch.h"
#include "slideshow/picture_import.h"
#include "slideshow/slide_list.h"
#include "slideshow/slideshow_files.h"
#include "support/fixed_drives.h"
#include "support/memory_settings_store.h"
#include "support/photo_like.h"
#include "support/scripted_prompt.h"
#include "workbench/workbench.h"

namespace {

ScriptedPrompt prompt;
MemorySettingsStore settings;
FixedDrives drives;

void QuietServices() {
    services().prompt = &prompt;
    services().settings = &settings;
    services().drives = &drives;
}

int MakePhoto(int w, int h, unsigned seed, const char* out) {
    FIBITMAP* b = PhotoLikePicture(w, h, seed);
    bool ok = FreeImage_Save(FIF_JPEG, b, out, JPEG_QUALITYGOOD);
    FreeImage_Unload(b);
    return ok ? 0 : 1;
}

int MakePackage(const char* out, int members, long total) {
    std::mt19937 random(42);
    zipFile zip = zipOpen(out, APPEND_STATUS_CREATE);
    if (!zip) return 1;
    long each = total / members;
    std::vector<char> data(static_cast<size_t>(each));
    for (int i = 0; i < members; ++i) {
        bool picture = i % 5 == 0, randomData = i % 2 == 1;
        for (long k = 0; k < each; ++k)
            data[size_t(k)] = randomData ? char(random())
                                         : char("firmware image block "[k % 21] + (k / 4096) % 3);
        std::string name =
            picture ? "img" + std::to_string(i) + ".bmp" : "part" + std::to_string(i) + ".bin";
        zip_fileinfo info{};
        zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION);
        zipWriteInFileInZip(zip, data.data(), unsigned(data.size()));
        zipCloseFileInZip(zip);
    }
    return zipClose(zip, nullptr) == ZIP_OK ? 0 : 1;
}

int Import(const char* in, const char* out) {
    QuietServices();
    OwnedPicture slide = ImportPicture(in, prompt);
    bool ok = slide && SavePictureBmp(slide.get(), out);
    return ok ? 0 : 1;
}

int ImportBatch(int argc, char** argv) {
    QuietServices();
    std::string mode = argv[2];
    std::string self = argv[0];
    if (mode == "workers")
        SetPictureWorkerProgram(self.substr(0, self.find_last_of('/') + 1) +
                                "ludrin-picture-worker");
    std::vector<std::string> paths(argv + 3, argv + argc);
    SlideList slides;
    auto start = std::chrono::steady_clock::now();
    ImportInOrder(paths, "Importing pictures...", prompt, [&](size_t index, OwnedPicture slide) {
        slides.Append(MakeDisplayText(paths[index]), std::move(slide));
    });
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    rusage self_usage{}, workers{};
    getrusage(RUSAGE_SELF, &self_usage);
    getrusage(RUSAGE_CHILDREN, &workers);
    std::printf("%.3f %.1f %.1f\n", ms, self_usage.ru_maxrss / 1024.0, workers.ru_maxrss / 1024.0);
    return slides.Count() == paths.size() ? 0 : 1;
}

int Unzip(const char* package, const char* card) {
    QuietServices();
    drives.roots['E'] = card;
    prompt.texts.clear();
    StoreFirmwarePackage(package, "E:", prompt);
    int failures = 0;
    for (const std::string& m : prompt.texts)
        if (m.find("files saved") == std::string::npos) ++failures;
    return failures ? 1 : 0;
}

// The cards' lines are not shown: the batch is timed alone.
struct NoView : CardBatchView {
    void CardAdded(size_t, const CardLine&) override {}
    void CardChanged(size_t, const CardLine&) override {}
    void CardMessage(size_t, const CardLine&, const std::string&) override {}
    void CardEnded(size_t, const CardLine&) override {}
};

int EveryCard(int argc, char** argv) {
    QuietServices();
    for (int i = 3; i < argc; ++i) drives.roots[char('E' + i - 3)] = argv[i];
    CardSet set;
    set.firmware = argv[2];
    PreparedSet prepared;
    if (!PrepareSet(set, prepared, prompt)) return 1;
    NoView view;
    std::string record = std::filesystem::temp_directory_path() / "ludrin-bench-cards.csv";
    auto start = std::chrono::steady_clock::now();
    CardBatch batch(prepared, drives, view, record);
    batch.Step();
    batch.TakeNoNewCards();
    while (batch.Busy()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        batch.Step();
    }
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::filesystem::remove(record);
    if (batch.Worst() != STORE_OK || batch.Lines().size() != size_t(argc - 3)) return 1;
    std::printf("%.3f\n", ms);
    return 0;
}

int Slideshow(const char* in, int count, const char* outDir, bool card) {
    QuietServices();
    drives.roots['E'] = outDir;
    OwnedPicture slide = ImportPicture(in, prompt);
    if (!slide) return 1;
    SlideList slides;
    for (int i = 0; i < count; ++i)
        slides.Append(MakeDisplayText(in), OwnedPicture(FreeImage_Clone(slide.get())));
    auto start = std::chrono::steady_clock::now();
    // On the card the slideshow goes where the program puts it, into the card's picture folder.
    if (card) std::filesystem::create_directories(std::string(outDir) + "/pictures");
    bool ok = card ? WriteSlideshow(slides, "E:\\pictures\\slidshow.txt", SlideshowTarget::Card,
                                    prompt)
                         .Stored()
                   : WriteSlideshow(slides, std::string(outDir) + "/slidshow.txt",
                                    SlideshowTarget::Pc, prompt)
                         .Stored();
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.3f\n", ms);
    return ok ? 0 : 1;
}

// The read-back alone: each file read from its device past the page cache, as a store does
// between its flush and its switch.
int ReadBack(const char* dir) {
    std::vector<std::pair<std::string, ContentDigest>> files;  // what a store would have kept
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        files.emplace_back(e.path().string(), ContentDigest());
        files.back().second.Add(bytes.data(), bytes.size());
    }
    auto start = std::chrono::steady_clock::now();
    bool allKept = true;
    for (const auto& [path, digest] : files)
        allKept = ReadBackFromDevice(path, digest) == ReadBackResult::Kept && allKept;
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.3f\n", ms);
    return allKept ? 0 : 1;
}

double MillisecondsSince(const char* t0) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec * 1e9 + now.tv_nsec - std::atof(t0)) / 1e6;
}

int Window(int argc, char** argv) {
    QApplication app(argc, argv);
    CVelApp ludrin(app);
    if (argc >= 5) {
        OwnedPicture slide = ImportPicture(argv[3], prompt);
        if (!slide) return 1;
        for (int i = 0; i < std::atoi(argv[4]); ++i)
            ludrin.workbench().slides.Append(MakeDisplayText(argv[3]),
                                             OwnedPicture(FreeImage_Clone(slide.get())));
    }
    const char* t0 = argv[2];
    QTimer::singleShot(0, &app, [&app, t0] {  // runs once the window is up
        std::printf("%.3f\n", MillisecondsSince(t0));
        app.quit();
    });
    return ludrin.Run();
}

}  // namespace

int main(int argc, char** argv) {
    std::string job = argc > 1 ? argv[1] : "";
    if (job == "make-photo" && argc == 6)
        return MakePhoto(std::atoi(argv[2]), std::atoi(argv[3]), unsigned(std::atoi(argv[4])),
                         argv[5]);
    if (job == "make-package" && argc == 5)
        return MakePackage(argv[2], std::atoi(argv[3]), std::atol(argv[4]));
    if (job == "import" && argc == 4) return Import(argv[2], argv[3]);
    if (job == "import-batch" && argc >= 4) return ImportBatch(argc, argv);
    if (job == "unzip" && argc == 4) return Unzip(argv[2], argv[3]);
    if (job == "slideshow" && (argc == 5 || argc == 6))
        return Slideshow(argv[2], std::atoi(argv[3]), argv[4], argc == 6);
    if (job == "read-back" && argc == 3) return ReadBack(argv[2]);
    if (job == "every-card" && argc >= 4) return EveryCard(argc, argv);
    if (job == "window" && (argc == 3 || argc == 5)) return Window(argc, argv);
    std::fprintf(stderr, "usage: see the comment at the top of bench/ludrin_bench.cpp\n");
    return 2;
}
