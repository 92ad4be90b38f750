// Soft drifting sparkles over the screens: a small glow texture and the particle file that drives it.
// The keys are the usual particle-designer plist keys; tools/assetgen/README.md lists their meaning.

#include <cmath>
#include <cstdio>
#include <sstream>

#include "Assets.h"

namespace assetgen {

namespace {

// The layers shrink from a halo of radius 30 to a star of 28 and a solid core of 7, so coverage
// builds up towards the centre. The halo spans 2 to 62 of the 64 pixels, which leaves a clear rim
// on every side. All of it is white: the picture holds shape and alpha, and the tint is left to
// the colour keys in makePlist.
void makeTexture(Output& out) {
    Canvas c(64, 64);
    cairo_t* cr = c.cr();
    circle(cr, 32, 32, 30);
    fillRadial(cr, 32, 32, 30, withAlpha(pal::white, 0.85), withAlpha(pal::white, 0.0));
    // A four-pointed twinkle in the middle.
    starPath(cr, 32, 32, 28, 0.18, 4, 0, 0.1);
    fillRadial(cr, 32, 32, 28, pal::white, withAlpha(pal::white, 0.15));
    circle(cr, 32, 32, 7);
    setColour(cr, pal::white);
    cairo_fill(cr);
    out.png(c, "ui/particle_sparkle.png", {false});
}

// One key of the dictionary with its value. type decides which field is read: number for Integer
// and Real, text for String, while the other one is ignored. A String entry therefore needs a
// non-null text.
struct Entry {
    const char* key;
    enum { Integer, Real, String } type;
    double number;
    const char* text;
};

// Writes the entries in array order, each key directly followed by its value as a plist dictionary
// requires. key and text go out as they are, so they must already be valid XML text, with no bare
// & or <.
std::string plist(const Entry* entries, size_t n) {
    std::ostringstream s;
    s << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n<dict>\n";
    for (size_t i = 0; i < n; ++i) {
        const Entry& e = entries[i];
        s << "\t<key>" << e.key << "</key>\n";
        char buf[64];
        switch (e.type) {
            case Entry::Integer:
                std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(std::lround(e.number)));
                s << "\t<integer>" << buf << "</integer>\n";
                break;
            case Entry::Real:
                // %g keeps six significant digits and drops trailing zeros, so 0.88 gives "0.88"
                // and 1024 gives "1024". A value of a million or more would switch to exponent
                // form.
                std::snprintf(buf, sizeof buf, "%g", e.number);
                s << "\t<real>" << buf << "</real>\n";
                break;
            case Entry::String:
                s << "\t<string>" << e.text << "</string>\n";
                break;
        }
    }
    s << "</dict>\n</plist>\n";
    return s.str();
}

// The variances are plus-or-minus ranges: 6 and 2 give lives of 4 to 8 seconds, 44 and 22 give
// start sizes of 22 to 66, and 90 with 180 covers the full circle of directions. The finish alpha
// is 0 with no variance, so each sparkle has faded out when its life ends.
void makePlist(Output& out) {
    // Tuned for a 2048x1536 window with the emitter at its centre: the position variance spreads the
    // sparkles over the whole window; gravity lifts them slowly (y points up).
    const Entry e[] = {
        {"maxParticles", Entry::Integer, 40, nullptr},
        {"duration", Entry::Real, -1, nullptr},
        {"particleLifespan", Entry::Real, 6, nullptr},
        {"particleLifespanVariance", Entry::Real, 2, nullptr},
        {"angle", Entry::Real, 90, nullptr},
        {"angleVariance", Entry::Real, 180, nullptr},
        {"speed", Entry::Real, 18, nullptr},
        {"speedVariance", Entry::Real, 10, nullptr},
        {"emitterType", Entry::Integer, 0, nullptr},
        {"gravityx", Entry::Real, 0, nullptr},
        {"gravityy", Entry::Real, 6, nullptr},
        {"sourcePositionx", Entry::Real, 0, nullptr},
        {"sourcePositiony", Entry::Real, 0, nullptr},
        {"sourcePositionVariancex", Entry::Real, 1024, nullptr},
        {"sourcePositionVariancey", Entry::Real, 768, nullptr},
        {"startParticleSize", Entry::Real, 44, nullptr},
        {"startParticleSizeVariance", Entry::Real, 22, nullptr},
        {"finishParticleSize", Entry::Real, 14, nullptr},
        {"finishParticleSizeVariance", Entry::Real, 8, nullptr},
        {"startColorRed", Entry::Real, 1, nullptr},
        {"startColorGreen", Entry::Real, 0.88, nullptr},
        {"startColorBlue", Entry::Real, 0.5, nullptr},
        {"startColorAlpha", Entry::Real, 0.8, nullptr},
        {"startColorVarianceRed", Entry::Real, 0, nullptr},
        {"startColorVarianceGreen", Entry::Real, 0.1, nullptr},
        {"startColorVarianceBlue", Entry::Real, 0.4, nullptr},
        {"startColorVarianceAlpha", Entry::Real, 0.15, nullptr},
        {"finishColorRed", Entry::Real, 1, nullptr},
        {"finishColorGreen", Entry::Real, 1, nullptr},
        {"finishColorBlue", Entry::Real, 1, nullptr},
        {"finishColorAlpha", Entry::Real, 0, nullptr},
        {"finishColorVarianceRed", Entry::Real, 0, nullptr},
        {"finishColorVarianceGreen", Entry::Real, 0, nullptr},
        {"finishColorVarianceBlue", Entry::Real, 0, nullptr},
        {"finishColorVarianceAlpha", Entry::Real, 0, nullptr},
        {"rotationStart", Entry::Real, 0, nullptr},
        {"rotationEnd", Entry::Real, 90, nullptr},
        {"blendFuncSource", Entry::Integer, 770, nullptr},
        {"blendFuncDestination", Entry::Integer, 1, nullptr},
        {"textureFileName", Entry::String, 0, "particle_sparkle.png"},
    };
    // The entry count has to be taken here, where e is still an array; inside plist it is only a
    // pointer. textureFileName must keep matching the name makeTexture writes in the same folder.
    out.text("ui/main_bg_effect2.plist", plist(e, sizeof e / sizeof e[0]));
}

}  // namespace

void makeParticles(Output& out) {
    makeTexture(out);
    makePlist(out);
}

}  // namespace assetgen
