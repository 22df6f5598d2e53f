#include "ui/job_runner.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <memory>
#include <thread>

#include "platform/drive_snapshot.h"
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

// The window's progress, reached from the job's thread; a stop asked of the window's progress
// (Cancel, or the window closing) is the job's stop.
class CrossThreadProgress : public Progress {
public:
    explicit CrossThreadProgress(Progress* target) : target_(target) {}
    void Begin(const std::string& label, size_t total) override {
        OnWindowThread([&] {
            // A Cancel of the work so far holds for the piece that begins now.
            if (!target_->Advance(0) || target_->StopRequested()) RequestStop();
            target_->Begin(label, total);
        });
    }
    bool Advance(size_t done) override {
        bool goOn = true;
        OnWindowThread([&] {
            goOn = target_->Advance(done);
            if (target_->StopRequested()) RequestStop();
        });
        return goOn && !StopRequested();
    }
    void End() override {
        OnWindowThread([&] { target_->End(); });
    }

private:
    Progress* target_;
};

}  // namespace

void RunJob(const std::function<void(Prompt& prompt)>& work, Prompt& windowPrompt,
            const std::string& label) {
    Services& s = services();
    std::unique_ptr<DriveSnapshot> drives;
    if (s.drives) drives = std::make_unique<DriveSnapshot>(*s.drives);
    std::unique_ptr<CrossThreadProgress> progress;
    if (s.progress) progress = std::make_unique<CrossThreadProgress>(s.progress);
    if (s.progress && s.progress->StopRequested()) progress->RequestStop();
    CrossThreadPrompt prompt(windowPrompt);
    if (s.progress) s.progress->Begin(label, 0);
    QEventLoop loop;
    std::thread job([&] {
        {
            ThreadSeams seams(drives.get(), progress.get());
            work(prompt);
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    job.join();
    if (s.progress) s.progress->End();
}
