#pragma once
#include <functional>

// Whether the window is busy with long work (an import, a slideshow load or save, a firmware
// store, the defaults download). The work runs as a job on a thread of its own, started by its
// button's handler, which returns at once; meanwhile the window refuses every click, key and
// tab switch that could destroy the page under it, and holds back a close until the work has
// stopped.
class LongWork {
public:
    bool Running() const { return depth_ > 0; }
    // How many times long work has begun: work apart from it (the card poll's read) that saw
    // this change meanwhile knows the data it read may be stale.
    unsigned Begun() const { return begun_; }
    // Called with true when the outermost piece of work begins and false when it has ended;
    // the window sets it.
    void SetOnChange(std::function<void(bool running)> onChange) {
        onChange_ = std::move(onChange);
    }

private:
    friend class LongWorkScope;
    int depth_ = 0;
    unsigned begun_ = 0;
    std::function<void(bool)> onChange_;
};

// The window is busy for the life of this object. Scopes may nest.
class LongWorkScope {
public:
    explicit LongWorkScope(LongWork& work) : work_(work) {
        if (work_.depth_++ > 0) return;
        ++work_.begun_;
        if (work_.onChange_) work_.onChange_(true);
    }
    ~LongWorkScope() {
        if (--work_.depth_ == 0 && work_.onChange_) work_.onChange_(false);
    }
    LongWorkScope(const LongWorkScope&) = delete;
    LongWorkScope& operator=(const LongWorkScope&) = delete;

private:
    LongWork& work_;
};
