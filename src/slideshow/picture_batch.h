#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "slideshow/picture_import.h"
#include "slideshow/picture_worker.h"

// The worker program and its limits. With no program set, pictures are decoded in this process.
void SetPictureWorkerProgram(const std::string& path, const PictureWorkerLimits& limits = {});

// The pictures of one import, decoded by as many worker processes as the machine has cores,
// kept for the whole batch. Results come out in the order of the paths. A worker that crashes
// or passes a limit costs only its picture, which reads as "can not be loaded"; the next
// picture goes to a fresh worker.
class PictureBatch {
public:
    explicit PictureBatch(std::vector<std::string> paths);
    ~PictureBatch();  // ends the workers; pictures not handed out go with their results
    PictureBatch(const PictureBatch&) = delete;
    PictureBatch& operator=(const PictureBatch&) = delete;

    size_t Count() const { return paths_.size(); }
    size_t Taken() const { return next_; }
    bool Finished() const { return next_ == paths_.size(); }
    const std::string& Path(size_t i) const { return paths_[i]; }
    // The next path's result once it is there, waiting at most `waitMs` for it.
    std::optional<DecodedPicture> Next(int waitMs);
    // How many worker processes run at most.
    size_t WorkerCount() const;

private:
    struct Worker;
    void StartWorkers();
    void Dispatch();
    void Receive(Worker& worker);
    void Fail(Worker& worker);
    bool Stalled(const Worker& worker) const;

    std::vector<std::string> paths_;
    std::vector<std::optional<DecodedPicture>> results_;
    std::vector<std::unique_ptr<Worker>> workers_;
    size_t next_ = 0;        // the next result to hand out
    size_t dispatched_ = 0;  // the next path to hand to a worker
};
