#pragma once
// A particle emitter read from a property list in the widely used particle-designer layout. The
// particles live in the node's space (they move with the node) and are drawn as textured quads,
// back to front in order of birth. Turned particles are drawn from copies of the texture turned in
// steps of 360 / kTurnSteps degrees, made once in a render target (the software renderer turns a
// picture slowly, about 30 µs a quad); particles wholly outside the window are skipped. Randomness comes from
// a seeded generator, so a run is the same every time for the same seed and the same dt steps.
//
// Keys read (every other key is ignored; a missing key reads 0 unless said otherwise):
//   maxParticles                 most particles alive at once
//   duration                     seconds the emitter runs; -1 = for ever
//   emissionRate                 particles per second; when absent maxParticles / particleLifespan
//   particleLifespan(+Variance)  seconds a particle lives
//   angle(+Variance)             direction of emission, degrees counter-clockwise from +x
//   sourcePositionx/y            the node's initial position
//   sourcePositionVariancex/y    particles are born within ± this of the node's origin
//   startParticleSize(+Variance), finishParticleSize(+Variance)
//                                side of the quad in points; finishParticleSize -1 = keep the start size
//   startColor{Red,Green,Blue,Alpha}(+Variance as startColorVariance{Red,...}),
//   finishColor{Red,Green,Blue,Alpha}(+Variance as finishColorVariance{Red,...})
//                                0..1, interpolated over the particle's life
//   rotationStart(+Variance), rotationEnd(+Variance)
//                                degrees, clockwise on screen, interpolated over the life
//   emitterType                  0 gravity, 1 radial
//   gravity mode:  speed(+Variance) (points/s), gravityx/y (points/s²),
//                  radialAcceleration(+Variance), tangentialAcceleration(+Variance) (points/s²)
//   radial mode:   maxRadius(+Variance) radius at birth, minRadius(+Variance) radius at death,
//                  rotatePerSecond(+Variance) degrees per second about the origin
//   blendFuncSource/blendFuncDestination
//                                GL enums: 0 ZERO, 1 ONE, 768/769 (ONE_MINUS_)SRC_COLOR,
//                                770/771 (ONE_MINUS_)SRC_ALPHA, 772/773 (ONE_MINUS_)DST_ALPHA,
//                                774/775 (ONE_MINUS_)DST_COLOR; default 770/771 (normal blending)
//   textureFileName              picture beside the property list, else on the file search path
//
// A property list that cannot be read or a texture that cannot be loaded is logged; the system
// then exists but draws nothing (never nullptr from create).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Value.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace engine {

class Texture2D;

class ParticleSystem : public Node {
public:
    enum class EmitterMode { Gravity, Radius };
    // Steps of a full turn in which particles are drawn turned; more = smoother turning, more memory.
    static constexpr int kTurnSteps = 48;

    static ParticleSystem* create(const std::string& plistFile);
    // From an already read dictionary; textureFileName is found relative to `directory`.
    static ParticleSystem* createWithDictionary(const ValueMap& dictionary,
                                                const std::string& directory = "");

    bool initWithFile(const std::string& plistFile);
    bool initWithDictionary(const ValueMap& dictionary, const std::string& directory);

    // True when the property list was read (a missing texture still counts as loaded).
    bool isLoaded() const { return m_loaded; }

    // Simulation, driven by the scheduler's dt while the node runs (or by hand in tests).
    void update(float dt) override;
    void stopSystem();   // no new particles; the living ones play out
    void resetSystem();  // removes every particle and starts emitting again
    bool isActive() const { return m_active; }
    // When the emitter has stopped and the last particle died, remove the node from its parent.
    void setAutoRemoveOnFinish(bool on) { m_autoRemoveOnFinish = on; }
    bool isAutoRemoveOnFinish() const { return m_autoRemoveOnFinish; }
    // Restarts the random sequence (the default seed is 1).
    void setRandomSeed(uint32_t seed);

    size_t getParticleCount() const { return m_particles.size(); }
    int getTotalParticles() const { return m_totalParticles; }
    float getEmissionRate() const { return m_emissionRate; }
    void setEmissionRate(float rate) { m_emissionRate = rate; }
    float getDuration() const { return m_duration; }
    void setDuration(float seconds) { m_duration = seconds; }
    EmitterMode getEmitterMode() const { return m_mode; }
    const BlendFunc& getBlendFunc() const { return m_blend; }
    void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }
    Texture2D* getTexture() const { return m_texture; }
    void setTexture(Texture2D* texture);

    // A living particle, for tests and tools.
    struct Particle {
        Vec2 pos;    // node space, relative to the origin
        Vec2 start;  // where it was born
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        float timeToLive = 0;
        // Gravity mode.
        Vec2 dir;
        float radialAccel = 0, tangentialAccel = 0;
        // Radius mode.
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;
    };
    const std::vector<Particle>& getParticles() const { return m_particles; }

    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) override;
    void onEnter() override;

    ~ParticleSystem() override;

protected:
    ParticleSystem() = default;

private:
    void addParticle();
    bool prepareTurnedCopies(Renderer& renderer);
    void measureVisiblePart(const std::string& path);  // once per picture file for the run
    void measureVisiblePartOfFile(const std::string& path);
    float random01();
    float random11() { return random01() * 2.0f - 1.0f; }

    bool m_loaded = false;
    Texture2D* m_texture = nullptr;  // retained
    BlendFunc m_blend = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    EmitterMode m_mode = EmitterMode::Gravity;
    int m_totalParticles = 0;
    float m_duration = -1;
    float m_emissionRate = 0;
    float m_life = 0, m_lifeVar = 0;
    float m_angle = 0, m_angleVar = 0;
    Vec2 m_posVar;
    float m_startSize = 0, m_startSizeVar = 0, m_endSize = 0, m_endSizeVar = 0;
    Color4F m_startColor, m_startColorVar, m_endColor, m_endColorVar;
    float m_startSpin = 0, m_startSpinVar = 0, m_endSpin = 0, m_endSpinVar = 0;
    // Gravity mode.
    Vec2 m_gravity;
    float m_speed = 0, m_speedVar = 0;
    float m_radialAccel = 0, m_radialAccelVar = 0, m_tangentialAccel = 0, m_tangentialAccelVar = 0;
    // Radius mode.
    float m_startRadius = 0, m_startRadiusVar = 0, m_endRadius = 0, m_endRadiusVar = 0;
    float m_rotatePerSecond = 0, m_rotatePerSecondVar = 0;

    // kTurnSteps copies of the texture in a grid of cells m_turnCell pixels square (empty until the
    // first draw, or when the renderer that made them is gone).
    RefPtr<Texture2D> m_turned;
    int m_turnCell = 0;
    // The part of the texture that has any opacity: its rectangle (texture pixels, top-left
    // origin) and the farthest reach of a visible pixel from the texture's centre. Only that part
    // is drawn, since blending costs the same for clear pixels. The whole texture when unknown.
    Rect m_visibleRect;
    float m_visibleRadius = 0;
    bool m_anyTurn = false;  // some particle can be turned (else no copies are made)

    std::vector<Particle> m_particles;
    bool m_active = true;
    bool m_autoRemoveOnFinish = false;
    float m_elapsed = 0;
    float m_emitCounter = 0;
    uint64_t m_randomState = 0;
};

}  // namespace engine
