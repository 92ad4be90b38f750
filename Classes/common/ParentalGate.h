#pragma once
// The question that stands before everything that leaves the app (a web page, the store): a
// number written in Chinese words ("请输入：七十二") to be typed on a keypad, three wrong answers
// and it refuses. Pure logic, no engine: ParentalGateViewController shows it and reports the end.
// A young child tapping at random gets it right about one time in thirty.

#include <cstdint>
#include <string>

class ParentalGate {
public:
    enum class State { Asking, Passed, Failed, Closed };

    static constexpr int kTries = 3;
    // The numbers asked: two digits, so every answer is two key presses.
    static constexpr int kLowest = 11;
    static constexpr int kHighest = 99;
    static constexpr int kMaxDigits = 2;

    // Asks for `number`, taken into kLowest..kHighest.
    explicit ParentalGate(int number);

    // The number of a new gate from any random value; never `previous`, so the same question is
    // not asked twice in a row.
    static int pickNumber(uint32_t random, int previous);
    // 72 → "七十二", 10 → "十", 15 → "十五", 40 → "四十" (1..99; others give "").
    static std::string numberInWords(int number);

    std::string question() const;  // "请输入：" + the number in words
    const std::string& entry() const { return m_entry; }
    State state() const { return m_state; }
    int triesLeft() const { return m_triesLeft; }
    bool isOver() const { return m_state != State::Asking; }

    // A digit key 0..9; beyond kMaxDigits digits, or once over, nothing.
    void pressDigit(int digit);
    // Takes back the last digit.
    void pressDelete();
    // Checks the entry. Right: Passed. Wrong: one try fewer and the entry cleared, Failed when
    // none is left. An empty entry costs no try.
    State confirm();
    // The close key: Closed, unless already over.
    void close();

private:
    int m_number;
    std::string m_entry;
    State m_state = State::Asking;
    int m_triesLeft = kTries;
};
