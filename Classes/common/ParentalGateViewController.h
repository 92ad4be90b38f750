#pragma once
// The parental gate on screen: a modal panel over everything with the question of a ParentalGate,
// the digits typed so far, a keypad of large keys (1 to 9, 删除, 0, 确定) and 关闭. It lays out
// from the window's shorter side, so it fits a landscape and a portrait window alike; no key is
// smaller than minimumTargetSize(), and in a window too low for one column the keys stand beside
// the text. A right
// answer closes it and runs what it guarded; three wrong answers, 关闭 or the back key close it
// and run nothing. One gate shows at a time.

#include <functional>
#include <memory>

#include "Classes/common/ParentalGate.h"
#include "Classes/common/PopViewController.h"

namespace engine {
class ControlButton;
class Label;
}  // namespace engine

class ParentalGateViewController : public PopViewController {
public:
    // Key tags: digit d is kTagDigit + d.
    static constexpr int kTagDigit = 100;
    static constexpr int kTagDelete = 110;
    static constexpr int kTagConfirm = 111;
    static constexpr int kTagClose = 112;

    // Shows a new gate over the running scene. `onPassed` runs once after a right answer, with the
    // gate already closed; `onRefused` (optional) when it is closed or failed. With no running
    // scene, or while another gate is showing, nothing is shown and `onRefused` runs at once.
    static void ask(std::function<void()> onPassed, std::function<void()> onRefused = {});
    // The gate on screen, or nullptr.
    static ParentalGateViewController* current();

    const ParentalGate& getGate() const { return *m_gate; }
    engine::ControlButton* getKey(int tag) const;
    engine::Label* getQuestionLabel() const { return m_questionLabel; }
    engine::Label* getEntryLabel() const { return m_entryLabel; }
    // The box that holds the question and the keys, in window coordinates.
    const engine::Rect& getBoxFrame() const { return m_boxFrame; }

    void close() override;
    void onExit() override;
    ~ParentalGateViewController() override;

protected:
    ParentalGateViewController() = default;
    template <typename T, typename... Args>
    friend T* engine::createAndInit(Args&&... args);
    bool init(int number);

private:
    void onKey(int tag);
    void refresh();
    // Ends the gate once: takes it off the scene (unless it is leaving already), then runs the
    // callback its state calls for.
    void finish(bool takeOff = true);

    std::unique_ptr<ParentalGate> m_gate;
    std::function<void()> m_onPassed, m_onRefused;
    bool m_finished = false;
    engine::Label* m_questionLabel = nullptr;  // children
    engine::Label* m_entryLabel = nullptr;
    engine::Label* m_triesLabel = nullptr;
    engine::Rect m_boxFrame;
};
