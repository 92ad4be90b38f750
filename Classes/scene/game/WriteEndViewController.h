#pragma once
// The reward after a written character: over a dimmed screen a figure flies from the top-left to
// the right along a curve for 3 seconds while three fireworks flash one after another; then the
// delegate hears of the end and the panel closes itself (unless the delegate changed the scene: it
// then leaves with the old scene). Modal (see PopViewController). Made anew
// for every completed character. The screen under it is drawn only in the panel's first frames:
// the dimmed picture of it is then kept and shown unchanged (KeptBackdrop).

#include <memory>
#include <string>
#include <vector>

#include "Classes/common/PopViewController.h"
#include "engine/base/Ref.h"
#include "engine/render/AsyncImageLoader.h"

namespace engine {
class KeptBackdrop;
class Sprite;
class Texture2D;
}  // namespace engine
class WriteEndViewController;

// The reward's pictures (its figure's frames and the fireworks), decoded ahead on a worker and held
// in the texture cache while this lives: a reward made meanwhile finds them there instead of
// decoding six pictures in the frame of the last stroke (about 15 ms at 2048 x 1536). A lesson
// holds one; letting it go cancels the loads still running.
class WriteEndPictures {
public:
    WriteEndPictures();
    ~WriteEndPictures();
    WriteEndPictures(const WriteEndPictures&) = delete;
    WriteEndPictures& operator=(const WriteEndPictures&) = delete;
    // The pictures a reward draws.
    static std::vector<std::string> paths();

private:
    std::vector<engine::AsyncImageLoader::Ticket> m_loads;
    std::vector<engine::RefPtr<engine::Texture2D>> m_held;
};

class WriteEndViewControllerDelegate {
public:
    virtual ~WriteEndViewControllerDelegate() = default;
    virtual void WriteEndViewControllerDidAnimateEnd(WriteEndViewController* /*panel*/) {}
};

class WriteEndViewController : public PopViewController {
public:
    static constexpr float kDuration = 3.0f;  // seconds of the figure's flight
    static constexpr const char* kSound = "data/qiaolumen/sound/se_correct.wav";

    static WriteEndViewController* create();
    bool init() override;

    WriteEndViewControllerDelegate* getDelegate() const { return m_delegate; }
    void setDelegate(WriteEndViewControllerDelegate* delegate) { m_delegate = delegate; }  // not owned

    // Starts the sound, the figure's flight and the fireworks.
    void onEnter() override;

    // Once the dimmed screen is kept, the panel paints the whole window itself.
    bool coversWindow() const override;
    engine::KeptBackdrop* getBackdrop() const { return m_backdrop; }

    engine::Sprite* getObjectSprite() const { return m_objectSprite; }
    engine::Sprite* getFireworks(int i) const { return i >= 1 && i <= 3 ? m_fireworks[i - 1] : nullptr; }

protected:
    WriteEndViewController() = default;
    template <typename T, typename... Args>
    friend T* engine::createAndInit(Args&&... args);

private:
    void animateEnd();

    WriteEndViewControllerDelegate* m_delegate = nullptr;
    engine::KeptBackdrop* m_backdrop = nullptr;  // children
    engine::Sprite* m_objectSprite = nullptr;
    engine::Sprite* m_fireworks[3] = {};
    bool m_started = false;
};
