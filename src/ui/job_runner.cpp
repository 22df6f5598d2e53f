#include "ui/job_runner.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/drive_snapshot.h"
#include "platform/long_work.h"
#include "platform/progress.h"
#include "platform/prompt.h"
#include "platform/services.h"

void OnWindowThread(const std::function<void()>& call) {
    QCoreApplication* app = QCoreApplication::instance();
    if (QThread::currentThread() == app->thread())
        call();
    else
        QMetaObject::invokeMethod(app, call, Qt::BlockingQueuedConnection);
}

namespace {

class CrossThreadPrompt : public Prompt {
public:
    explicit CrossThreadPrompt(Prompt& target) : target_(target) {}
    PromptAnswer Ask(const std::string& text, PromptButtons buttons) override {
        PromptAnswer answer = PromptAnswer::Cancel;
        OnWindowThread([&] { answer = target_.Ask(text, buttons); });
        return answer;
    }

private:
    Prompt& target_;
};

// A job that asks nothing: its questions are answered by keeping what is there.
class SilentPrompt : public Prompt {
public:
    PromptAnswer Ask(const std::string&, PromptButtons buttons) override {
        return buttons == PromptButtons::Ok ? PromptAnswer::Ok : PromptAnswer::No;
    }
};

// Progress that shows nothing, for work the user did not start; it never stops the work.
class QuietProgress : public Progress {
public:
    void Begin(const std::string&, size_t) override {}
    bool Advance(size_t) override { return !StopRequested(); }
    void End() override {}
};

// The window's progress, reached from the job's thread; a stop asked of the window's progress
// (Cancel, or the window closing) is the job's stop. A step never waits for the window: the
// latest count is left for it, and one update at a time is on its way there (the window shows
// the count as it is when the update arrives). A piece's beginning and end wait for the window,
// so that the dialog is there before its first count and gone before the job's end is applied.
class CrossThreadProgress : public Progress {
public:
    explicit CrossThreadProgress(Progress* target)
        : target_(target), shared_(std::make_shared<Shared>()) {}
    void Begin(const std::string& label, size_t total) override {
        OnWindowThread([&] {
            // A Cancel of the work so far holds for the piece that begins now.
            if (!target_->Advance(0) || target_->StopRequested()) RequestStop();
            target_->Begin(label, total);
        });
    }
    bool Advance(size_t done) override {
        shared_->latest = done;
        if (!shared_->underWay.exchange(true)) {
            std::shared_ptr<Shared> shared = shared_;
            Progress* target = target_;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [shared, target] {
                    shared->underWay = false;
                    if (!target->Advance(shared->latest)) shared->cancelled = true;
                    if (target->StopRequested()) shared->closing = true;
                },
                Qt::QueuedConnection);
        }
        if (shared_->closing) RequestStop();
        return !shared_->cancelled && !StopRequested();
    }
    void End() override {
        OnWindowThread([&] { target_->End(); });
    }

private:
    // What the job's thread and the window's share: the latest count, whether an update is on
    // its way, and whether the window asked to stop (Cancel), or to stop because it closes.
    struct Shared {
        std::atomic<size_t> latest{0};
        std::atomic<bool> underWay{false};
        std::atomic<bool> cancelled{false};
        std::atomic<bool> closing{false};
    };
    Progress* target_;
    std::shared_ptr<Shared> shared_;
};

// One job under way, owned by the window's thread until it has ended.
struct Job {
    std::unique_ptr<LongWorkScope> busy;
    std::unique_ptr<DriveSnapshot> drives;
    std::unique_ptr<Progress> progress;
    std::unique_ptr<Prompt> prompt;
    Progress* windowProgress = nullptr;
    std::function<void(Prompt&)> work;
    std::function<void()> done;
    std::thread thread;
};

// The jobs started and not yet ended; touched on the window's thread only. A job still running
// when the program ends is waited for, never left to a thread that outlives it.
struct JobList {
    std::vector<std::shared_ptr<Job>> jobs;
    ~JobList() {
        for (auto& job : jobs)
            if (job->thread.joinable()) job->thread.join();
    }
};

std::vector<std::shared_ptr<Job>>& Running() {
    static JobList running;
    return running.jobs;
}

void Finish(const std::shared_ptr<Job>& job) {
    auto& running = Running();
    auto at = std::find(running.begin(), running.end(), job);
    if (at == running.end()) return;  // waited for already
    running.erase(at);
    job->thread.join();
    if (job->windowProgress) job->windowProgress->End();
    if (job->done) job->done();
    job->busy.reset();  // the window takes input again (and closes, when asked meanwhile)
}

void Start(const std::shared_ptr<Job>& job) {
    Running().push_back(job);
    Job* raw = job.get();
    std::weak_ptr<Job> weak = job;
    job->thread = std::thread([raw, weak] {
        {
            ThreadSeams seams(raw->drives.get(), raw->progress.get());
            raw->work(*raw->prompt);
        }
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return;  // the program is ending: nobody is left to take the result
        QMetaObject::invokeMethod(
            app,
            [weak] {
                if (auto job = weak.lock()) Finish(job);
            },
            Qt::QueuedConnection);
    });
}

}  // namespace

void RunJob(LongWork& busy, const std::function<void(Prompt& prompt)>& work, Prompt& windowPrompt,
            const std::string& label, const std::function<void()>& done) {
    Services& s = services();
    auto job = std::make_shared<Job>();
    job->busy = std::make_unique<LongWorkScope>(busy);
    if (s.drives) job->drives = std::make_unique<DriveSnapshot>(*s.drives);
    if (s.progress) {
        job->progress = std::make_unique<CrossThreadProgress>(s.progress);
        if (s.progress->StopRequested()) job->progress->RequestStop();
        job->windowProgress = s.progress;
        s.progress->Begin(label, 0);
    }
    job->prompt = std::make_unique<CrossThreadPrompt>(windowPrompt);
    job->work = work;
    job->done = done;
    Start(job);
}

void RunQuietJob(const std::function<void()>& work, const std::function<void()>& done) {
    Services& s = services();
    auto job = std::make_shared<Job>();
    if (s.drives) job->drives = std::make_unique<DriveSnapshot>(*s.drives);
    job->progress = std::make_unique<QuietProgress>();
    job->prompt = std::make_unique<SilentPrompt>();
    job->work = [work](Prompt&) { work(); };
    job->done = done;
    Start(job);
}

bool JobsRunning() { return !Running().empty(); }

void WaitForJobs() {
    std::vector<std::shared_ptr<Job>> running;
    running.swap(Running());
    for (auto& job : running) job->thread.join();
}
