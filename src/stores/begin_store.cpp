#include "stores/begin_store.h"

#include "cardstore/card_store_begin.h"
#include "platform/paths.h"
#include "platform/progress.h"
#include "platform/services.h"
#include "stores/store_result.h"
#include "stores/store_texts.h"

namespace {

// The work's progress as the session's sink: a wait is shown in its words, and a stop asked there
// (Cancel, Stop, Ctrl+C) stops the wait.
class ProgressSink : public StoreSink {
public:
    explicit ProgressSink(Progress* progress) : progress_(progress) {}
    void Happened(const StoreEvent& event) override {
        if (progress_) progress_->BeginWaiting(TextOf(event));
    }
    bool StopAsked() override {
        return progress_ && (!progress_->Advance(0) || progress_->StopRequested());
    }

private:
    Progress* progress_;
};

}  // namespace

std::unique_ptr<CardSession> BeginStore(const std::string& path, StoreReport& report) {
    StoreEvent refusal;
    auto session = BeginCardStore(CardPlaceOf(path), path,
                                  std::make_unique<ProgressSink>(CurrentProgress()), refusal);
    if (!session) report.Tell(refusal);
    return session;
}
