/*
 * Reads a particle effect from a property list, simulates it and draws each live particle as a
 * tinted, scaled copy of one texture. Loading fills the emitter's settings and measures which part
 * of the texture is not clear, so that draw covers no more than that. After onEnter, update emits,
 * moves and drops particles in m_particles, and draw reads that list. When the effect has any
 * spin, draw first has a grid of turned copies made, and then picks a cell instead of turning the
 * quad. Grids and measurements are shared between systems through two maps without locks, so
 * everything stays on the main thread.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"

namespace engine {

namespace {

// Bad numbers in a file must not make the system allocate without bound.
constexpr int kMaxTotalParticles = 20000;

// Work shared by every system drawing the same texture, done once for the run: the screens of the
// app each make their own system from the same file, and the reward panel's first frame, which
// made the turned copies and decoded the texture's file again, was the longest of a lesson.
struct TurnedCopies {
    RefPtr<Texture2D> source;  // keeps the key's address from being reused by another texture
    RefPtr<Texture2D> grid;
    int cell = 0;
};
// Allocated once and never freed, so no texture is released by static destruction while the
// program exits.
std::map<const Texture2D*, TurnedCopies>& turnedCopies() {
    static auto* all = new std::map<const Texture2D*, TurnedCopies>();  // main thread only
    return *all;
}
// The result of one alpha scan, stored under the file's full path. The rectangle is in texture
// pixels with y counted down from the top row; the radius runs from the picture's centre to the
// farthest corner of a pixel that is not clear.
struct VisiblePart {
    int width = 0, height = 0;  // of the picture measured
    Rect rect;
    float radius = 0;
};
std::map<std::string, VisiblePart>& visibleParts() {
    static auto* all = new std::map<std::string, VisiblePart>();
    return *all;
}

constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

// Columns of the grid of turned copies.
constexpr int kTurnColumns = 8;
// The row count is an integer division, so a partly filled last row would fall outside the render
// target.
static_assert(ParticleSystem::kTurnSteps % kTurnColumns == 0, "whole rows of turned copies");

// Places a w x h quad centred on `centre`, turned clockwise by `degrees`.
AffineTransform turnedQuad(const Vec2& centre, float w, float h, float degrees) {
    const float radians = degrees * kDegreesToRadians;
    const float c = std::cos(radians), s = std::sin(radians);
    AffineTransform t{c, -s, s, c, 0, 0};
    // The offset brings the quad's middle (w/2, h/2) onto the centre after turning. With w = h =
    // 10 and 90 degrees, c is 0 and s is 1, so the corner (0, 0) lands at centre + (-5, 5): bottom
    // left goes to top left, which is clockwise with y up.
    t.tx = centre.x - (c * w * 0.5f + s * h * 0.5f);
    t.ty = centre.y - (-s * w * 0.5f + c * h * 0.5f);
    return t;
}

// A missing key and a value that is infinite or not a number both give the fallback, so nothing
// read through here can spread NaN into the simulation.
float number(const ValueMap& d, const char* key, float fallback = 0) {
    const Value* v = d.find(key);
    if (!v) return fallback;
    float f = v->asFloat();
    return std::isfinite(f) ? f : fallback;
}

float clamp01(float v) {
    return std::min(1.0f, std::max(0.0f, v));
}

Color4F colour(const ValueMap& d, const std::string& prefix) {
    return Color4F(number(d, (prefix + "Red").c_str()), number(d, (prefix + "Green").c_str()),
                   number(d, (prefix + "Blue").c_str()), number(d, (prefix + "Alpha").c_str()));
}

// The property list stores blend factors as OpenGL's numeric constants. A value outside this table
// gives the caller's fallback.
BlendFactor blendFactorOfGl(int gl, BlendFactor fallback) {
    switch (gl) {
        case 0:
            return BlendFactor::Zero;
        case 1:
            return BlendFactor::One;
        case 0x300:
            return BlendFactor::SrcColor;
        case 0x301:
            return BlendFactor::OneMinusSrcColor;
        case 0x302:
            return BlendFactor::SrcAlpha;
        case 0x303:
            return BlendFactor::OneMinusSrcAlpha;
        case 0x304:
            return BlendFactor::DstAlpha;
        case 0x305:
            return BlendFactor::OneMinusDstAlpha;
        case 0x306:
            return BlendFactor::DstColor;
        case 0x307:
            return BlendFactor::OneMinusDstColor;
        default:
            return fallback;
    }
}

// "fx/star.plist" gives "fx". A path with no slash, or whose only slash comes first, gives an
// empty string, which initWithDictionary takes as no directory to look in.
std::string directoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Advances x and returns a well mixed value of it, so that neighbouring seeds such as 1 and 2
// start from very different states.
uint64_t splitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

// Returns a system even when the file cannot be read: the result of initWithFile is not passed on,
// and m_loaded records it.
ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    auto* system = new ParticleSystem();
    system->init();
    system->initWithFile(plistFile);
    system->autorelease();
    return system;
}

ParticleSystem* ParticleSystem::createWithDictionary(const ValueMap& dictionary,
                                                     const std::string& directory) {
    auto* system = new ParticleSystem();
    system->init();
    system->initWithDictionary(dictionary, directory);
    system->autorelease();
    return system;
}

ParticleSystem::~ParticleSystem() {
    if (m_texture) m_texture->release();
}

// A failure changes nothing but m_loaded, so a system that had loaded another file before keeps
// those settings and particles.
bool ParticleSystem::initWithFile(const std::string& plistFile) {
    FileUtils* files = FileUtils::getInstance();
    std::string full = files->fullPathForFilename(plistFile);
    // An unresolved path becomes an empty dictionary, so a missing file and one that yields no
    // values take the same failure path.
    ValueMap dictionary = full.empty() ? ValueMap() : files->getValueMapFromFile(full);
    if (dictionary.empty()) {
        log("ParticleSystem: cannot read %s", plistFile.c_str());
        m_loaded = false;
        return false;
    }
    return initWithDictionary(dictionary, directoryOf(full));
}

// Replaces all settings and restarts the effect, so it can be called again on a live system.
// Absent keys mostly fall back to 0. It returns true even when the texture is missing: the
// particles are then simulated but not drawn.
bool ParticleSystem::initWithDictionary(const ValueMap& d, const std::string& directory) {
    // A fixed seed makes each load play the same way; a caller who wants variety has to set
    // another seed after loading.
    setRandomSeed(1);
    m_particles.clear();
    // Limited to 0..kMaxTotalParticles while still a float, because converting an out-of-range
    // float to int is undefined.
    m_totalParticles =
        static_cast<int>(std::min<float>(kMaxTotalParticles, std::max(0.0f, number(d, "maxParticles"))));
    // A negative duration means endless emission, and that is what a file without the key gets.
    m_duration = number(d, "duration", -1);
    m_life = std::max(0.0f, number(d, "particleLifespan"));
    m_lifeVar = number(d, "particleLifespanVariance");
    if (d.contains("emissionRate")) {
        m_emissionRate = std::max(0.0f, number(d, "emissionRate"));
    } else {
        // Without a rate, emit just enough to keep the system full: 100 particles living 2 seconds
        // give 50 per second. With no lifespan the count itself serves as the rate, which avoids
        // dividing by zero.
        m_emissionRate = m_life > 0 ? m_totalParticles / m_life : float(m_totalParticles);
    }
    m_angle = number(d, "angle");
    m_angleVar = number(d, "angleVariance");
    // The source position moves the node itself, and particles are placed relative to it. A caller
    // that wants the effect elsewhere has to set the position after loading.
    setPosition(number(d, "sourcePositionx"), number(d, "sourcePositiony"));
    m_posVar = Vec2(number(d, "sourcePositionVariancex"), number(d, "sourcePositionVariancey"));
    m_startSize = number(d, "startParticleSize");
    m_startSizeVar = number(d, "startParticleSizeVariance");
    // Exactly -1 tells addParticle to keep the start size for the particle's whole life.
    m_endSize = number(d, "finishParticleSize", -1);
    m_endSizeVar = number(d, "finishParticleSizeVariance");
    m_startColor = colour(d, "startColor");
    m_startColorVar = colour(d, "startColorVariance");
    m_endColor = colour(d, "finishColor");
    m_endColorVar = colour(d, "finishColorVariance");
    m_startSpin = number(d, "rotationStart");
    m_startSpinVar = number(d, "rotationStartVariance");
    m_endSpin = number(d, "rotationEnd");
    m_endSpinVar = number(d, "rotationEndVariance");

    // Only 1 selects radius mode; anything else is gravity. The settings of both modes are read
    // either way, and addParticle uses those of the chosen one.
    m_mode = static_cast<int>(number(d, "emitterType")) == 1 ? EmitterMode::Radius : EmitterMode::Gravity;
    m_gravity = Vec2(number(d, "gravityx"), number(d, "gravityy"));
    m_speed = number(d, "speed");
    m_speedVar = number(d, "speedVariance");
    m_radialAccel = number(d, "radialAcceleration");
    m_radialAccelVar = number(d, "radialAccelVariance");
    m_tangentialAccel = number(d, "tangentialAcceleration");
    m_tangentialAccelVar = number(d, "tangentialAccelVariance");
    m_startRadius = number(d, "maxRadius");
    m_startRadiusVar = number(d, "maxRadiusVariance");
    m_endRadius = number(d, "minRadius");
    m_endRadiusVar = number(d, "minRadiusVariance");
    m_rotatePerSecond = number(d, "rotatePerSecond");
    m_rotatePerSecondVar = number(d, "rotatePerSecondVariance");

    // Lets draw skip making the grid of turned copies for an effect that never turns.
    m_anyTurn = m_startSpin != 0 || m_startSpinVar != 0 || m_endSpin != 0 || m_endSpinVar != 0;

    m_blend.src =
        blendFactorOfGl(static_cast<int>(number(d, "blendFuncSource", 0x302)), BlendFactor::SrcAlpha);
    m_blend.dst = blendFactorOfGl(static_cast<int>(number(d, "blendFuncDestination", 0x303)),
                                  BlendFactor::OneMinusSrcAlpha);

    // Drops the picture of an earlier load first, so a missing or unreadable texture leaves
    // nothing to draw rather than the old one.
    setTexture(nullptr);
    std::string textureName = d.at("textureFileName").asString();
    if (textureName.empty()) {
        log("ParticleSystem: no textureFileName; nothing will be drawn");
    } else {
        // Beside the property list first (where particle tools put it), then on the search path.
        std::string path = textureName;
        if (textureName[0] != '/' && !directory.empty()) {
            std::string beside = directory + "/" + textureName;
            if (FileUtils::getInstance()->isFileExist(beside)) path = beside;
        }
        Texture2D* texture = TextureCache::getInstance()->addImage(path);
        if (texture) {
            setTexture(texture);
            // Has to follow setTexture, which resets the visible part to the whole picture.
            measureVisiblePart(path);
        } else {
            log("ParticleSystem: cannot load texture %s; nothing will be drawn", textureName.c_str());
        }
    }
    m_active = true;
    m_elapsed = 0;
    m_emitCounter = 0;
    m_loaded = true;
    return true;
}

// Retains the new texture before releasing the old one. The turned copies belong to the old
// picture and go with it. Until a file is measured, the whole picture counts as visible, with half
// its diagonal as the radius: 6 x 8 pixels give 5.
void ParticleSystem::setTexture(Texture2D* texture) {
    if (texture == m_texture) return;
    if (texture) texture->retain();
    if (m_texture) m_texture->release();
    m_texture = texture;
    m_turned.reset();
    const float tw = texture ? float(texture->getPixelsWide()) : 0,
                th = texture ? float(texture->getPixelsHigh()) : 0;
    m_visibleRect = Rect(0, 0, tw, th);
    m_visibleRadius = 0.5f * std::sqrt(tw * tw + th * th);
}

void ParticleSystem::measureVisiblePart(const std::string& path) {
    const std::string key = FileUtils::getInstance()->fullPathForFilename(path);
    auto known = visibleParts().find(key);
    // The stored result is used only if the texture still has the size that was measured, as the
    // rectangle would not fit a picture of another size.
    if (known != visibleParts().end() && m_texture && known->second.width == m_texture->getPixelsWide() &&
        known->second.height == m_texture->getPixelsHigh()) {
        m_visibleRect = known->second.rect;
        m_visibleRadius = known->second.radius;
        return;
    }
    // If the scan gives up early, the whole-picture values from setTexture stand, and they are
    // what gets stored below.
    measureVisiblePartOfFile(path);
    if (m_texture && !key.empty())
        visibleParts()[key] = VisiblePart{m_texture->getPixelsWide(), m_texture->getPixelsHigh(),
                                          m_visibleRect, m_visibleRadius};
}

// Decodes the file again on the CPU to read its alpha. It leaves the visible part untouched when
// the file cannot be decoded or its size differs from the texture's, since the rectangle is used
// in texture pixels.
void ParticleSystem::measureVisiblePartOfFile(const std::string& path) {
    std::vector<unsigned char> bytes = FileUtils::getInstance()->getDataFromFile(path);
    ImageData image;
    if (bytes.empty() || !Image::decode(bytes.data(), bytes.size(), image) || !m_texture ||
        image.width != m_texture->getPixelsWide() || image.height != m_texture->getPixelsHigh())
        return;
    // The bounds start inside out, so the first pixel that is not clear sets all four, and maxX
    // stays -1 when there is none.
    int minX = image.width, minY = image.height, maxX = -1, maxY = -1;
    float reach2 = 0;
    const float cx = image.width * 0.5f, cy = image.height * 0.5f;
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* row = &image.rgba[static_cast<size_t>(y) * image.width * 4];
        for (int x = 0; x < image.width; ++x) {
            if (row[x * 4 + 3] == 0) continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
            // The pixel's corner farthest from the centre.
            const float dx = std::max(std::fabs(x - cx), std::fabs(x + 1 - cx));
            const float dy = std::max(std::fabs(y - cy), std::fabs(y + 1 - cy));
            // Squared distances are compared, so the square root is taken once at the end.
            reach2 = std::max(reach2, dx * dx + dy * dy);
        }
    }
    if (maxX < 0) {
        // Wholly clear: nothing to draw.
        m_visibleRect = Rect();
        m_visibleRadius = 0;
        return;
    }
    // Both bounds are inclusive, hence the + 1: columns 3 to 6 are 4 pixels wide.
    m_visibleRect = Rect(float(minX), float(minY), float(maxX - minX + 1), float(maxY - minY + 1));
    m_visibleRadius = std::sqrt(reach2);
}

// Makes m_turned and m_turnCell ready, from this system's own grid, one shared by another system,
// or a new one. On false, draw turns the texture itself for each particle instead.
bool ParticleSystem::prepareTurnedCopies(Renderer& renderer) {
    if (m_turned && m_turned->isValid()) return true;
    m_turned.reset();
    if (!m_texture || !m_texture->isValid() || m_visibleRadius <= 0) return false;
    // Another system of the same texture made them already.
    auto shared = turnedCopies().find(m_texture);
    if (shared != turnedCopies().end()) {
        if (shared->second.grid && shared->second.grid->isValid()) {
            m_turned = shared->second.grid;
            m_turnCell = shared->second.cell;
            return true;
        }
        // The shared grid is no longer valid, so its entry goes and a new grid is made below.
        turnedCopies().erase(shared);
    }
    const float tw = float(m_texture->getPixelsWide()), th = float(m_texture->getPixelsHigh());
    // Room for the turned visible part, and a clear margin so that filtering never reaches a
    // neighbour.
    const int cell = 2 * static_cast<int>(std::ceil(m_visibleRadius)) + 2;
    const int rows = kTurnSteps / kTurnColumns;
    Texture2D* grid = renderer.createRenderTarget(cell * kTurnColumns, cell * rows);
    if (!grid) return false;
    renderer.pushTarget(grid);
    const float height = float(cell * rows);
    for (int k = 0; k < kTurnSteps; ++k) {
        // Cells fill row by row: k = 10 is column 2, row 1. draw has to use the same arithmetic to
        // find a copy again.
        const int column = k % kTurnColumns, row = k / kTurnColumns;
        // Target space has its origin bottom-left; the cell's rectangle is read top-left first.
        const Vec2 corner(float(column * cell), height - float((row + 1) * cell));
        const Vec2 centre = corner + Vec2(cell * 0.5f, cell * 0.5f);
        // The turned quad's corners reach past the cell; the clip keeps them (clear pixels written
        // as they are) out of the neighbours.
        renderer.pushClip(Rect(corner, Size(float(cell), float(cell))));
        // Blending is off so that the copy holds the texture's own colour and alpha; m_blend is
        // applied once, when the copy is drawn to the screen.
        renderer.drawTexture(m_texture, Rect(0, 0, tw, th), Size(tw, th),
                             turnedQuad(centre, tw, th, k * 360.0f / kTurnSteps), Color4B(255, 255, 255, 255),
                             BlendFunc::DISABLE);
        renderer.popClip();
    }
    renderer.popTarget();
    m_turned = grid;
    m_turnCell = cell;
    // Textures of a renderer that is gone are dropped when one of the same address is next drawn.
    for (auto it = turnedCopies().begin(); it != turnedCopies().end();)
        it = it->second.grid->isValid() ? std::next(it) : turnedCopies().erase(it);
    // Holding the source as well means a texture stays in memory for as long as its entry is in
    // the map.
    turnedCopies()[m_texture] = TurnedCopies{m_texture, grid, cell};
    return true;
}

void ParticleSystem::setRandomSeed(uint32_t seed) {
    uint64_t x = seed;
    m_randomState = splitMix(x);
    // A state of zero would stay zero through every shift and xor, and each number after it would
    // be 0.
    if (m_randomState == 0) m_randomState = 1;
}

float ParticleSystem::random01() {
    // xorshift64*: fast, and the same sequence on every platform.
    m_randomState ^= m_randomState >> 12;
    m_randomState ^= m_randomState << 25;
    m_randomState ^= m_randomState >> 27;
    uint64_t r = m_randomState * 0x2545F4914F6CDD1Dull;
    // The top 24 bits divided by 2^24. A float holds 24 bits exactly, so the result cannot round
    // up to 1: the largest is 16777215 / 16777216.
    return static_cast<float>(r >> 40) / 16777216.0f;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

// Ends emission only. Live particles play out in update, which may then remove the node.
void ParticleSystem::stopSystem() {
    m_active = false;
    m_elapsed = m_duration;
    m_emitCounter = 0;
}

// Starts emission over with no particles. The random state is not reset, so the replay differs
// from the first run.
void ParticleSystem::resetSystem() {
    m_active = true;
    m_elapsed = 0;
    m_emitCounter = 0;
    m_particles.clear();
}

// Draws a particle's starting values and the change per second that update applies to each. It
// does not check m_totalParticles; the caller does.
void ParticleSystem::addParticle() {
    Particle p;
    const float life = std::max(0.0f, m_life + m_lifeVar * random11());
    p.timeToLive = life;
    // A particle without life gets zero rates instead of a division by zero, and the next pass of
    // update drops it.
    const float inverseLife = life > 0 ? 1.0f / life : 0.0f;
    p.pos = Vec2(m_posVar.x * random11(), m_posVar.y * random11());
    p.start = p.pos;

    Color4F start(clamp01(m_startColor.r + m_startColorVar.r * random11()),
                  clamp01(m_startColor.g + m_startColorVar.g * random11()),
                  clamp01(m_startColor.b + m_startColorVar.b * random11()),
                  clamp01(m_startColor.a + m_startColorVar.a * random11()));
    Color4F end(clamp01(m_endColor.r + m_endColorVar.r * random11()),
                clamp01(m_endColor.g + m_endColorVar.g * random11()),
                clamp01(m_endColor.b + m_endColorVar.b * random11()),
                clamp01(m_endColor.a + m_endColorVar.a * random11()));
    p.color = start;
    // Change per second: alpha going from 1 to 0 over 2 seconds gives -0.5.
    p.deltaColor = Color4F((end.r - start.r) * inverseLife, (end.g - start.g) * inverseLife,
                           (end.b - start.b) * inverseLife, (end.a - start.a) * inverseLife);

    const float startSize = std::max(0.0f, m_startSize + m_startSizeVar * random11());
    // The sizes are limited to 0 after the variance is applied, so a wide variance cannot turn a
    // quad inside out.
    const float endSize = m_endSize == -1 ? startSize : std::max(0.0f, m_endSize + m_endSizeVar * random11());
    p.size = startSize;
    p.deltaSize = (endSize - startSize) * inverseLife;

    const float startSpin = m_startSpin + m_startSpinVar * random11();
    const float endSpin = m_endSpin + m_endSpinVar * random11();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) * inverseLife;

    const float angle = (m_angle + m_angleVar * random11()) * kDegreesToRadians;
    if (m_mode == EmitterMode::Gravity) {
        const float speed = m_speed + m_speedVar * random11();
        p.dir = Vec2(std::cos(angle), std::sin(angle)) * speed;
        p.radialAccel = m_radialAccel + m_radialAccelVar * random11();
        p.tangentialAccel = m_tangentialAccel + m_tangentialAccelVar * random11();
    } else {
        p.radius = m_startRadius + m_startRadiusVar * random11();
        const float endRadius = m_endRadius + m_endRadiusVar * random11();
        p.deltaRadius = (endRadius - p.radius) * inverseLife;
        p.angle = angle;
        // Held in radians per second whatever the field's name says, because update adds it
        // straight to the angle, which is in radians.
        p.degreesPerSecond = (m_rotatePerSecond + m_rotatePerSecondVar * random11()) * kDegreesToRadians;
        // In radius mode the position follows from angle and radius, so this replaces the random
        // offset chosen above.
        p.pos = Vec2(std::cos(angle), std::sin(angle)) * p.radius;
        p.start = p.pos;
    }
    m_particles.push_back(p);
}

// One step: emit what is due, then age and move every particle, new ones included, then drop the
// dead. A step of zero or less does nothing at all, not even removal.
void ParticleSystem::update(float dt) {
    if (dt <= 0) return;
    const bool hadParticles = !m_particles.empty();
    // An endless effect rests on a screen left alone (see Director::ambientAtRest).
    const Director* director = Director::getInstanceIfExists();
    // Only emission and the elapsed time pause while resting; live particles still move and die
    // out.
    const bool resting = m_duration < 0 && director && director->ambientAtRest();
    if (m_active && m_emissionRate > 0 && !resting) {
        const float interval = 1.0f / m_emissionRate;
        // Time is counted only while there is room, so a full system does not build up an ever
        // larger debt of particles.
        if (static_cast<int>(m_particles.size()) < m_totalParticles) m_emitCounter += dt;
        // The remainder carries over to later frames. At 50 per second the interval is 0.02, so a
        // step of 0.05 emits two particles and leaves 0.01.
        while (static_cast<int>(m_particles.size()) < m_totalParticles && m_emitCounter > interval) {
            addParticle();
            m_emitCounter -= interval;
        }
        m_elapsed += dt;
        if (m_duration >= 0 && m_elapsed > m_duration) stopSystem();
    }

    // Survivors are moved down over the dead in one pass, keeping their order and so the order
    // they are drawn in. If the second of four dies, the third and fourth move to places 1 and 2
    // and the list shrinks to three.
    size_t kept = 0;
    for (size_t i = 0; i < m_particles.size(); ++i) {
        Particle& p = m_particles[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) continue;
        if (m_mode == EmitterMode::Gravity) {
            // Positions are relative to the node's origin, so the radial pull is away from it when
            // positive and towards it when negative.
            Vec2 radial = p.pos.getNormalized();
            Vec2 tangential = radial.getPerp();
            Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + m_gravity;
            // Velocity first, then position with the new velocity; swapping the two lines would
            // change the path of every existing effect.
            p.dir += accel * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            p.pos = Vec2(std::cos(p.angle), std::sin(p.angle)) * p.radius;
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        if (kept != i) m_particles[kept] = p;
        ++kept;
    }
    m_particles.resize(kept);
    // Also called when the last particle has just died, so that the picture showing it is
    // replaced.
    if (hadParticles || !m_particles.empty()) changed();

    if (!m_active && m_particles.empty() && m_autoRemoveOnFinish && getParent()) {
        // Kept alive until the end of the frame: the scheduler is still inside this call.
        retain();
        autorelease();
        removeFromParentAndCleanup(true);
    }
}

// Each particle's size is the width of the whole texture's quad; the height follows the picture's
// proportions. Only the visible part of that quad, or a cell of the turned grid, is actually
// drawn.
void ParticleSystem::draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) {
    if (!m_texture || m_particles.empty()) return;
    const float tw = float(m_texture->getPixelsWide()), th = float(m_texture->getPixelsHigh());
    if (tw <= 0 || th <= 0) return;
    // A wholly clear picture has an empty visible part.
    if (m_visibleRect.size.width <= 0 || m_visibleRect.size.height <= 0) return;
    const float aspect = th / tw;
    // Particles wholly outside the window are skipped; the scale bounds a particle's reach.
    const Size out = renderer.getOutputSize();
    const float scale = std::sqrt(std::fabs(transform.a * transform.d - transform.b * transform.c));
    const float tint = opacity / 255.0f;
    const float r = m_color.r, g = m_color.g, b = m_color.b;
    const bool turned = m_anyTurn && prepareTurnedCopies(renderer);
    for (const Particle& p : m_particles) {
        if (p.size <= 0 || p.color.a <= 0) continue;
        const float w = p.size, h = p.size * aspect;
        const Vec2 centre = transform.apply(p.pos);
        const float reach = m_visibleRadius * (w / tw) * scale;
        if (centre.x + reach < 0 || centre.y + reach < 0 || centre.x - reach > out.width ||
            centre.y - reach > out.height)
            continue;
        // Particle channels run from 0 to 1 and the node's colour from 0 to 255, so their product
        // is already in byte range; adding 0.5 rounds to the nearest. Alpha is scaled by the
        // node's opacity instead.
        Color4B colour(static_cast<uint8_t>(clamp01(p.color.r) * r + 0.5f),
                       static_cast<uint8_t>(clamp01(p.color.g) * g + 0.5f),
                       static_cast<uint8_t>(clamp01(p.color.b) * b + 0.5f),
                       static_cast<uint8_t>(clamp01(p.color.a) * tint * 255.0f + 0.5f));
        // A faint particle can round to nothing: an alpha of 0.001 at full opacity is 0.255, which
        // becomes 0.
        if (colour.a == 0) continue;
        if (turned) {
            // The nearest step, wrapped to one full turn. The remainder keeps the sign of the
            // rotation, so one step anticlockwise gives -1 and becomes kTurnSteps - 1.
            int k = static_cast<int>(std::lround(p.rotation * kTurnSteps / 360.0f)) % kTurnSteps;
            if (k < 0) k += kTurnSteps;
            // Step 0 is the upright picture, so it is drawn below straight from the texture.
            if (k != 0) {
                // The cell takes the same scale as the texture: a 66-pixel cell of a 64-pixel-wide
                // texture drawn 32 wide is 33 wide.
                const float side = m_turnCell * (w / tw);
                const Rect cell(float((k % kTurnColumns) * m_turnCell),
                                float((k / kTurnColumns) * m_turnCell), float(m_turnCell), float(m_turnCell));
                renderer.drawTexture(m_turned.get(), cell, Size(side, side),
                                     transform.concat(AffineTransform::translation(p.pos.x - side * 0.5f,
                                                                                   p.pos.y - side * 0.5f)),
                                     colour, m_blend);
                continue;
            }
        }
        // The visible part of the texture at its place in the whole quad (y up inside the quad).
        const float unit = w / tw;  // quad points per texture pixel
        // The rectangle counts y down from the top while the quad counts up from the bottom. In a
        // picture 64 high whose visible rows end at 40, 24 pixels lie below; at half size the part
        // starts 12 points up.
        const AffineTransform part = AffineTransform::translation(m_visibleRect.getMinX() * unit,
                                                                  (th - m_visibleRect.getMaxY()) * unit);
        // With the grid in use, only step 0 gets here and is drawn upright. Without it, the exact
        // angle is used.
        const float degrees = turned ? 0.0f : p.rotation;
        renderer.drawTexture(m_texture, m_visibleRect, m_visibleRect.size * unit,
                             transform.concat(turnedQuad(p.pos, w, h, degrees)).concat(part), colour,
                             m_blend);
    }
}

}  // namespace engine
