// Apple XML property lists in the two shapes the engine reads: texture atlases (format 2,
// no rotation, no trimming) and particle emitter definitions.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace assetgen {

struct AtlasFrame {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;  // in sheet pixels, y down from the top
};

std::string atlasPlist(const std::vector<AtlasFrame>& frames, const std::string& sheetName,
                       int sheetW, int sheetH);

// Emitter settings by key; every value is a number except textureFileName.
struct Emitter {
    std::map<std::string, double> values;
    std::string texture;
};

// The named preset ("showerglow", "stars", ...) with its texture name; throws when unknown.
Emitter emitterPreset(const std::string& preset);
// The keys every particle definition carries (the test checks them too).
const std::vector<std::string>& emitterKeys();
std::string particlePlist(const Emitter& e);

}  // namespace assetgen
