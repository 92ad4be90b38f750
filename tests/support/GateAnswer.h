#pragma once
// Answers the parental gate on screen as a parent (or a child) would, with taps on its keys. The
// answer is read from the question's Chinese words here, independently of the gate's own code, so
// a question that does not say its number shows up as a gate that cannot be passed.

#include <gtest/gtest.h>

#include <string>

#include "Classes/common/ParentalGateViewController.h"
#include "engine/render/Label.h"
#include "engine/ui/ControlButton.h"
#include "tests/support/HeadlessFixture.h"

namespace lianzi::test {

enum class GateAnswer { Right, WrongThrice, Close };

inline const char* gateAnswerName(GateAnswer a) {
    return a == GateAnswer::Right ? "right" : a == GateAnswer::WrongThrice ? "wrong three times" : "closed";
}

// The number of "请输入：七十二" (1..99), -1 when the text says none.
inline int numberInQuestion(const std::string& question) {
    static const char* const kDigits[] = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
    const std::string ask = "请输入：";
    if (question.rfind(ask, 0) != 0) return -1;
    std::string words = question.substr(ask.size());
    auto digitAt = [&](size_t at) {
        for (int d = 1; d <= 9; ++d)
            if (words.compare(at, 3, kDigits[d]) == 0) return d;
        return -1;
    };
    int tens = 0, ones = 0;
    size_t at = 0;
    const int first = digitAt(0);
    if (first > 0) at = 3;
    if (words.compare(at, 3, "十") == 0) {
        tens = first > 0 ? first : 1;
        at += 3;
        if (at < words.size()) {
            ones = digitAt(at);
            at += 3;
        }
    } else {
        ones = first;
    }
    if (ones < 0 || at != words.size()) return -1;
    return tens * 10 + ones;
}

inline void tapGateKey(Headless& headless, int tag) {
    ParentalGateViewController* gate = ParentalGateViewController::current();
    ASSERT_NE(gate, nullptr) << "no parental gate on screen";
    engine::ControlButton* key = gate->getKey(tag);
    ASSERT_NE(key, nullptr) << "no key " << tag;
    const engine::Size s = key->getContentSize();
    headless.tap(key->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2)));
}

inline void typeOnGate(Headless& headless, int number) {
    for (char c : std::to_string(number))
        tapGateKey(headless, ParentalGateViewController::kTagDigit + (c - '0'));
    tapGateKey(headless, ParentalGateViewController::kTagConfirm);
}

// Answers the gate on screen; it is gone afterwards.
inline void answerGate(Headless& headless, GateAnswer answer) {
    ParentalGateViewController* gate = ParentalGateViewController::current();
    ASSERT_NE(gate, nullptr) << "no parental gate on screen";
    const int number = numberInQuestion(gate->getQuestionLabel()->getString());
    ASSERT_GT(number, 0) << gate->getQuestionLabel()->getString();
    switch (answer) {
        case GateAnswer::Right:
            typeOnGate(headless, number);
            break;
        case GateAnswer::WrongThrice:
            for (int i = 0; i < ParentalGate::kTries; ++i)
                typeOnGate(headless, number == 99 ? 98 : number + 1);
            break;
        case GateAnswer::Close:
            tapGateKey(headless, ParentalGateViewController::kTagClose);
            break;
    }
    EXPECT_EQ(ParentalGateViewController::current(), nullptr) << "the gate is still up";
}

}  // namespace lianzi::test
