/*
 * Builds the XML text of atlas and particle property lists and holds the numbers behind each named
 * particle effect. atlasPlist writes its frames straight from the list it is given. For particles,
 * emitterPreset starts from base, which fills in every key of emitterKeys, then overwrites what
 * the chosen effect needs; particlePlist turns the resulting map into text. The map is sorted by
 * key, so the order in which a preset assigns its values does not affect the output. Text values
 * pass through xmlEscape, and numbers are written as integer or real depending on isIntegerKey.
 */
#include "Plist.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace assetgen {

namespace {

// Leaves the plist element open, so each function that starts with this text has to write the
// closing tag itself.
const char* kHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";

// Goes through the input once, character by character, so the ampersands it adds are not escaped
// again. Quotes stay as they are, which is valid because the result is placed only between tags,
// not inside an attribute.
std::string xmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Gives the shortest text with at most six decimals. 260.0 takes the whole-number branch and
// becomes 260; 0.35 is printed as 0.350000 and then trimmed to 0.35.
std::string realText(double v) {
    // Fixed, locale-free formatting so the bytes never vary.
    if (std::fabs(v - std::round(v)) < 1e-9)
        return std::to_string(static_cast<long long>(std::round(v)));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    std::string s(buf);
    // The decimal point stops this loop, so zeros of the whole part are not touched: 10.000000
    // shrinks to 10. with its point, and the next step removes the point.
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// Decides the element type in particlePlist. A new key that has to be written as an integer must
// be added here, or it goes out as a real.
bool isIntegerKey(const std::string& k) {
    return k == "maxParticles" || k == "blendFuncSource" || k == "blendFuncDestination" ||
           k == "emitterType";
}

using Values = std::map<std::string, double>;

// Shared defaults: a gravity emitter with no rotation, straight alpha blending.
Values base() {
    Values v;
    // Zeroing every key first guarantees that each definition carries the full set, including keys
    // that a preset does not mention.
    for (const auto& k : emitterKeys())
        v[k] = 0;
    // Stays in force for spray, showerwater, potionglow, steam and snowfall; the other presets set
    // a positive length of their own.
    v["duration"] = -1;
    v["blendFuncSource"] = 770;
    v["blendFuncDestination"] = 771;
    v["startColorRed"] = v["startColorGreen"] = v["startColorBlue"] = v["startColorAlpha"] = 1;
    v["finishColorRed"] = v["finishColorGreen"] = v["finishColorBlue"] = 1;
    v["finishColorAlpha"] = 0;
    v["maxRadius"] = 100;
    return v;
}

// The prefix must be start or finish. Assigning through the map creates missing keys, so another
// prefix would add new entries to the output and leave the real colour at its default.
void colour(Values& v, const char* which, double r, double g, double b, double a) {
    std::string w(which);
    v[w + "ColorRed"] = r;
    v[w + "ColorGreen"] = g;
    v[w + "ColorBlue"] = b;
    v[w + "ColorAlpha"] = a;
}

// Sets the spread around the matching colour. Presets that do not call it keep the zeros from
// base, so their particles all share the same colours.
void colourVar(Values& v, const char* which, double r, double g, double b, double a) {
    std::string w(which);
    v[w + "ColorVarianceRed"] = r;
    v[w + "ColorVarianceGreen"] = g;
    v[w + "ColorVarianceBlue"] = b;
    v[w + "ColorVarianceAlpha"] = a;
}

}  // namespace

const std::vector<std::string>& emitterKeys() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::vector<std::string> keys = {"maxParticles",
                                                  "angle",
                                                  "angleVariance",
                                                  "duration",
                                                  "blendFuncSource",
                                                  "blendFuncDestination",
                                                  "startColorRed",
                                                  "startColorGreen",
                                                  "startColorBlue",
                                                  "startColorAlpha",
                                                  "startColorVarianceRed",
                                                  "startColorVarianceGreen",
                                                  "startColorVarianceBlue",
                                                  "startColorVarianceAlpha",
                                                  "finishColorRed",
                                                  "finishColorGreen",
                                                  "finishColorBlue",
                                                  "finishColorAlpha",
                                                  "finishColorVarianceRed",
                                                  "finishColorVarianceGreen",
                                                  "finishColorVarianceBlue",
                                                  "finishColorVarianceAlpha",
                                                  "startParticleSize",
                                                  "startParticleSizeVariance",
                                                  "finishParticleSize",
                                                  "finishParticleSizeVariance",
                                                  "sourcePositionx",
                                                  "sourcePositiony",
                                                  "sourcePositionVariancex",
                                                  "sourcePositionVariancey",
                                                  "emitterType",
                                                  "speed",
                                                  "speedVariance",
                                                  "gravityx",
                                                  "gravityy",
                                                  "radialAcceleration",
                                                  "radialAccelVariance",
                                                  "tangentialAcceleration",
                                                  "tangentialAccelVariance",
                                                  "particleLifespan",
                                                  "particleLifespanVariance",
                                                  "rotationStart",
                                                  "rotationStartVariance",
                                                  "rotationEnd",
                                                  "rotationEndVariance",
                                                  "maxRadius",
                                                  "maxRadiusVariance",
                                                  "minRadius",
                                                  "rotatePerSecond",
                                                  "rotatePerSecondVariance"};
    return keys;
}

std::string atlasPlist(const std::vector<AtlasFrame>& frames, const std::string& sheetName,
                       int sheetW, int sheetH) {
    std::ostringstream o;
    o << kHeader << "<dict>\n    <key>frames</key>\n    <dict>\n";
    // Frames keep the order of the list. One at 10,20 that is 64 wide and 32 high gets the frame
    // text {{10,20},{64,32}}. Its size is repeated in sourceColorRect and sourceSize with a zero
    // offset, because the frame is the whole picture with nothing cut away. An empty list still
    // gives a valid file with an empty frames dictionary.
    for (const auto& f : frames) {
        o << "        <key>" << xmlEscape(f.name) << "</key>\n        <dict>\n"
          << "            <key>frame</key>\n            <string>{{" << f.x << "," << f.y << "},{"
          << f.w << "," << f.h << "}}</string>\n"
          << "            <key>offset</key>\n            <string>{0,0}</string>\n"
          << "            <key>rotated</key>\n            <false/>\n"
          << "            <key>sourceColorRect</key>\n            <string>{{0,0},{" << f.w << ","
          << f.h << "}}</string>\n"
          << "            <key>sourceSize</key>\n            <string>{" << f.w << "," << f.h
          << "}</string>\n        </dict>\n";
    }
    o << "    </dict>\n    <key>metadata</key>\n    <dict>\n"
      << "        <key>format</key>\n        <integer>2</integer>\n"
      << "        <key>size</key>\n        <string>{" << sheetW << "," << sheetH << "}</string>\n"
      << "        <key>textureFileName</key>\n        <string>" << xmlEscape(sheetName)
      << "</string>\n    </dict>\n</dict>\n</plist>\n";
    return o.str();
}

std::string particlePlist(const Emitter& e) {
    std::ostringstream o;
    o << kHeader << "<dict>\n";
    for (const auto& [k, v] : e.values) {
        o << "    <key>" << k << "</key>\n";
        // Values are stored as doubles, so the integer keys are rounded to the nearest whole
        // number here: 89.6 would be written as 90.
        if (isIntegerKey(k))
            o << "    <integer>" << static_cast<long long>(std::lround(v)) << "</integer>\n";
        else
            o << "    <real>" << realText(v) << "</real>\n";
    }
    // Written apart from the loop because it is the one text value, and the map holds only
    // numbers.
    o << "    <key>textureFileName</key>\n    <string>" << xmlEscape(e.texture) << "</string>\n";
    o << "</dict>\n</plist>\n";
    return o.str();
}

// Fills only the values; the texture field is not set here, and particlePlist writes it as it
// finds it. Keys are plain strings that the map creates on assignment, so a misspelt one compiles,
// appears in the output as an extra key and leaves the intended setting at its default.
Emitter emitterPreset(const std::string& p) {
    Emitter e;
    Values v = base();
    if (p == "stars") {
        // A short burst of tumbling gold and pink stars.
        v["maxParticles"] = 90;
        // An average star covers 260 units in its one second of life, and gravity takes back half
        // of 180, or 90. Its climb would end after 260/180, about 1.4 seconds, so a star flying
        // straight up fades before it starts to fall.
        v["duration"] = 0.5;
        v["particleLifespan"] = 1.0;
        v["particleLifespanVariance"] = 0.3;
        v["angle"] = 90;
        v["angleVariance"] = 180;
        v["speed"] = 260;
        v["speedVariance"] = 90;
        v["gravityy"] = -180;
        v["startParticleSize"] = 46;
        v["startParticleSizeVariance"] = 16;
        v["finishParticleSize"] = 14;
        // rotationStart keeps its 0 from base, so stars begin at any angle and turn by a full
        // circle on average.
        v["rotationStartVariance"] = 180;
        v["rotationEnd"] = 360;
        v["rotationEndVariance"] = 180;
        colour(v, "start", 1.0, 0.9, 0.45, 1.0);
        // Blue 0.45 with a spread of 0.3 runs from 0.15 to 0.75, which takes the stars from gold
        // towards pink while red stays full.
        colourVar(v, "start", 0.0, 0.2, 0.3, 0.0);
        colour(v, "finish", 1.0, 0.55, 0.8, 0.0);
        // Replaces the 771 from base, while the source factor stays 770. Spray, potionglow, magic
        // and sparkle do the same; the remaining presets keep the pair from base.
        v["blendFuncDestination"] = 1;
    } else if (p == "spray") {
        // Fine water mist; the scene sets a very short life, so it moves fast.
        v["maxParticles"] = 120;
        // At 2600 units a second, 0.12 seconds carries a drop about 312 units. Changing the life
        // without the speed changes the reach of the spray in proportion.
        v["particleLifespan"] = 0.12;
        v["particleLifespanVariance"] = 0.04;
        v["angle"] = 140;
        v["angleVariance"] = 14;
        v["speed"] = 2600;
        v["speedVariance"] = 600;
        v["startParticleSize"] = 34;
        v["startParticleSizeVariance"] = 12;
        v["finishParticleSize"] = 60;
        colour(v, "start", 0.8, 0.93, 1.0, 0.85);
        colour(v, "finish", 0.75, 0.9, 1.0, 0.0);
        v["blendFuncDestination"] = 1;
    } else if (p == "showerwater") {
        // Shower drops falling from the shower head.
        v["maxParticles"] = 400;
        v["particleLifespan"] = 0.35;
        v["particleLifespanVariance"] = 0.1;
        // Angles run counter-clockwise with 90 pointing up and 270 down, so 232 falls steeply to
        // the left.
        v["angle"] = 232;
        v["angleVariance"] = 12;
        v["speed"] = 240;
        v["speedVariance"] = 60;
        v["startParticleSize"] = 14;
        v["startParticleSizeVariance"] = 5;
        v["finishParticleSize"] = 8;
        colour(v, "start", 0.75, 0.9, 1.0, 0.9);
        colour(v, "finish", 0.6, 0.82, 1.0, 0.0);
    } else if (p == "potionglow") {
        // A thin sparkling stream out of a bottle's neck; the bottle scales the emitter far
        // down, so speeds and spread are large in its own units.
        v["maxParticles"] = 300;
        // An average particle travels 3200 times 1.1, or 3520 units, measured before the bottle's
        // scale is applied.
        v["particleLifespan"] = 1.1;
        v["particleLifespanVariance"] = 0.3;
        v["angle"] = 270;
        v["angleVariance"] = 8;
        v["speed"] = 3200;
        v["speedVariance"] = 600;
        v["sourcePositionVariancex"] = 120;
        v["sourcePositionVariancey"] = 60;
        v["startParticleSize"] = 60;
        v["finishParticleSize"] = 70;
        colour(v, "start", 1.0, 1.0, 1.0, 1.0);
        colour(v, "finish", 1.0, 1.0, 1.0, 0.0);
        v["blendFuncDestination"] = 1;
    } else if (p == "steam") {
        v["maxParticles"] = 60;
        v["particleLifespan"] = 1.6;
        v["particleLifespanVariance"] = 0.4;
        v["angle"] = 90;
        v["angleVariance"] = 16;
        v["speed"] = 70;
        v["speedVariance"] = 20;
        // Positive, unlike in the other presets that set gravity, so the steam speeds up as it
        // rises instead of slowing down.
        v["gravityy"] = 15;
        v["sourcePositionVariancex"] = 10;
        v["sourcePositionVariancey"] = 4;
        v["startParticleSize"] = 40;
        v["startParticleSizeVariance"] = 10;
        // Puffs grow to three times their starting 40 while the alpha drops from 0.55 to 0, so
        // they seem to thin out.
        v["finishParticleSize"] = 120;
        v["finishParticleSizeVariance"] = 20;
        v["rotationStartVariance"] = 180;
        colour(v, "start", 1.0, 1.0, 1.0, 0.55);
        colour(v, "finish", 1.0, 1.0, 1.0, 0.0);
    } else if (p == "hearts") {
        v["maxParticles"] = 40;
        v["duration"] = 0.4;
        v["particleLifespan"] = 1.4;
        v["particleLifespanVariance"] = 0.3;
        v["angle"] = 90;
        v["angleVariance"] = 60;
        v["speed"] = 230;
        v["speedVariance"] = 60;
        // Rising hearts slow down but do not turn back on average: 230/120 is about 1.9 seconds to
        // the top, longer than their life of 1.4.
        v["gravityy"] = -120;
        v["sourcePositionVariancex"] = 40;
        v["sourcePositionVariancey"] = 60;
        v["startParticleSize"] = 48;
        v["startParticleSizeVariance"] = 12;
        v["finishParticleSize"] = 22;
        v["rotationStartVariance"] = 20;
        v["rotationEndVariance"] = 30;
        colour(v, "start", 1.0, 0.55, 0.75, 1.0);
        // Only green and blue vary, from 0.4 to 0.7 and from 0.6 to 0.9. With red fixed at 1,
        // every heart stays in the pink range.
        colourVar(v, "start", 0.0, 0.15, 0.15, 0.0);
        colour(v, "finish", 0.95, 0.3, 0.55, 0.0);
    } else if (p == "confetti") {
        // Falls from above the screen right through it; the texture carries the colour.
        v["maxParticles"] = 600;
        v["duration"] = 1.5;
        // Five seconds at 200 units a second plus a pull of 80 make about 1000 + 1000 = 2000
        // units, well past the 1024-unit design height. Shortening the life would make pieces
        // vanish in view.
        v["particleLifespan"] = 5.0;
        v["particleLifespanVariance"] = 1.0;
        v["angle"] = 270;
        v["angleVariance"] = 25;
        v["speed"] = 200;
        v["speedVariance"] = 80;
        v["gravityy"] = -80;
        // Spreads the source 460 to either side, 920 in all, so the pieces start over more than
        // the 768-unit design width.
        v["sourcePositionVariancex"] = 460;
        v["sourcePositionVariancey"] = 30;
        v["startParticleSize"] = 10;
        v["finishParticleSize"] = 40;
        v["rotationStartVariance"] = 180;
        v["rotationEnd"] = 360;
        v["rotationEndVariance"] = 360;
        // The base acceleration is 0, so the spread pushes some pieces one way and some the other.
        v["tangentialAccelVariance"] = 30;
        colour(v, "start", 1.0, 1.0, 1.0, 1.0);
        // Start and finish are both opaque white, which leaves the texture's colours unchanged and
        // lets the pieces end without fading.
        colour(v, "finish", 1.0, 1.0, 1.0, 1.0);
    } else if (p == "snowfall") {
        // Used at a node scale of 0.1: sizes, speeds and spread are ten times the screen's.
        v["maxParticles"] = 120;
        // 1400 units a second for 8 seconds is 11200, or 1120 on screen at that scale, just over
        // the 1024-unit design height.
        v["particleLifespan"] = 8.0;
        v["particleLifespanVariance"] = 1.0;
        v["angle"] = 270;
        v["angleVariance"] = 12;
        v["speed"] = 1400;
        v["speedVariance"] = 300;
        // At the same scale this is 160 screen units to either side of the emitter.
        v["sourcePositionVariancex"] = 1600;
        v["tangentialAccelVariance"] = 60;
        v["startParticleSize"] = 260;
        v["startParticleSizeVariance"] = 110;
        v["finishParticleSize"] = 220;
        v["finishParticleSizeVariance"] = 80;
        v["rotationStartVariance"] = 180;
        v["rotationEnd"] = 180;
        v["rotationEndVariance"] = 180;
        colour(v, "start", 1.0, 1.0, 1.0, 1.0);
        colour(v, "finish", 1.0, 1.0, 1.0, 0.6);
    } else if (p == "magic") {
        // Rainbow sparkles puffing out of the tool box.
        v["maxParticles"] = 120;
        v["duration"] = 0.3;
        v["particleLifespan"] = 0.6;
        v["particleLifespanVariance"] = 0.2;
        v["angle"] = 90;
        v["angleVariance"] = 55;
        v["speed"] = 420;
        v["speedVariance"] = 150;
        // Pulls back 54 of the 252 units an average sparkle would cover in 0.6 seconds, so the
        // puff slows as it spreads.
        v["gravityy"] = -300;
        v["startParticleSize"] = 34;
        v["startParticleSizeVariance"] = 10;
        v["finishParticleSize"] = 8;
        v["rotationStartVariance"] = 180;
        v["rotationEnd"] = 270;
        colour(v, "start", 0.8, 0.7, 0.9, 1.0);
        // Each spread ends exactly at 1.0 on its upper side: red runs from 0.6, green from 0.4 and
        // blue from 0.8, giving mixed hues without going over full intensity.
        colourVar(v, "start", 0.2, 0.3, 0.1, 0.0);
        colour(v, "finish", 1.0, 0.9, 0.6, 0.0);
        v["blendFuncDestination"] = 1;
    } else if (p == "sparkle") {
        // Gold sparkles around the princess; the room gives them almost no life of their
        // own, so the spread of lives carries them.
        v["maxParticles"] = 80;
        v["duration"] = 0.6;
        v["particleLifespan"] = 0.9;
        // A spread as large as the life itself gives lives from 0 to 1.8 seconds. Lowering only
        // particleLifespan therefore still leaves some sparkles that last up to 0.9 seconds and
        // more.
        v["particleLifespanVariance"] = 0.9;
        v["angle"] = 90;
        v["angleVariance"] = 70;
        v["speed"] = 300;
        v["speedVariance"] = 120;
        v["sourcePositionVariancex"] = 120;
        v["sourcePositionVariancey"] = 200;
        v["startParticleSize"] = 40;
        v["startParticleSizeVariance"] = 15;
        v["finishParticleSize"] = 10;
        v["rotationStartVariance"] = 180;
        v["rotationEnd"] = 360;
        colour(v, "start", 1.0, 0.95, 0.6, 1.0);
        colourVar(v, "start", 0.0, 0.05, 0.3, 0.0);
        colour(v, "finish", 1.0, 0.8, 0.95, 0.0);
        v["blendFuncDestination"] = 1;
    } else {
        throw std::runtime_error("unknown particle preset " + p);
    }
    // Reached only by a known name, since the last branch throws, so a half-filled emitter is not
    // returned.
    e.values = v;
    return e;
}

}  // namespace assetgen
