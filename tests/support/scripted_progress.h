#pragma once
#include <string>
#include <vector>

#include "platform/progress.h"

// Records each piece of work's label, total and the furthest step reported; asks to stop once
// `cancelAtStep` steps of a piece are done.
class ScriptedProgress : public Progress {
public:
    struct Work {
        std::string label;
        size_t total = 0;
        size_t furthest = 0;
        bool ended = false;
    };
    void Begin(const std::string& label, size_t total) override { work.push_back({label, total}); }
    bool Advance(size_t done) override {
        if (work.empty()) return done < cancelAtStep;  // asked before any piece began
        work.back().furthest = std::max(work.back().furthest, done);
        return done < cancelAtStep;
    }
    void End() override { work.back().ended = true; }

    std::vector<Work> work;
    size_t cancelAtStep = static_cast<size_t>(-1);
};
