#pragma once
// What was drawn into a render target since its texels were last known in
// memory (its snapshot, or a clear of the whole target), kept as the
// renderer's batches. A context can be lost with no warning (a browser drops
// WebGL when the GPU resets or the tab is short of memory), too late to read
// anything back: the target is then refilled from its snapshot and these
// batches are drawn again, the same batches in the same state, so the same
// pixels come back.
//
// A batch that samples another target is not kept (that target may have
// changed or gone by the restore): the target is read back into its snapshot
// when it closes instead, and so it is when the batches pass kMaxQuads.
#include <cstddef>
#include <vector>

#include "eng/Renderer.h"
#include "eng/Texture.h"

namespace eng {

struct TargetJournal {
    // About 330 KB of corners: a minute of painting one stamp a frame.
    static constexpr std::size_t kMaxQuads = 4096;

    struct Step {
        Texture2D* texture = nullptr;  // retained; null for a clear
        Color4F clear;
        BlendFunc blend;
        Program program = Program::TextureColor;
        bool mask[4] = {true, true, true, true};
        bool scissorOn = false;
        int scissor[4] = {0, 0, 0, 0};  // as GL has it
        std::size_t first = 0, count = 0;
    };
    std::vector<Step> steps;
    std::vector<QuadVertices> quads;
    bool needsSnapshot = false;

    TargetJournal() = default;
    TargetJournal(const TargetJournal&) = delete;
    TargetJournal& operator=(const TargetJournal&) = delete;
    ~TargetJournal() { reset(); }

    bool empty() const { return steps.empty(); }
    void reset() {
        for (Step& s : steps)
            if (s.texture) s.texture->release();
        steps.clear();
        quads.clear();
        quads.shrink_to_fit();
        needsSnapshot = false;
    }
};

}  // namespace eng
