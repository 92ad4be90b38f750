/*
 * Runs the question as a small state machine: digits collect in m_entry, confirm() compares them
 * with m_number, and the state moves from Asking to one of three ends and stays there. Every key
 * method tests isOver() first, so late presses change nothing.
 */
#include "Classes/common/ParentalGate.h"

#include <algorithm>

namespace {
const char* const kDigitWords[10] = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
constexpr const char* kTen = "十";
constexpr const char* kAsk = "请输入：";
}  // namespace

ParentalGate::ParentalGate(int number) : m_number(std::clamp(number, kLowest, kHighest)) {}

int ParentalGate::pickNumber(uint32_t random, int previous) {
    constexpr uint32_t span = kHighest - kLowest + 1;
    int number = kLowest + static_cast<int>(random % span);
    // Steps to the next number, wrapping at the top: random 61 gives 72, which becomes 73 if 72
    // was asked last; 99 becomes 11.
    if (number == previous) number = number == kHighest ? kLowest : number + 1;
    return number;
}

std::string ParentalGate::numberInWords(int number) {
    if (number < 1 || number > 99) return "";
    const int tens = number / 10, ones = number % 10;
    std::string words;
    // "十五", not "一十五"; "四十", not "四十零".
    if (tens > 1) words += kDigitWords[tens];
    if (tens > 0) words += kTen;
    if (ones > 0) words += kDigitWords[ones];
    return words;
}

std::string ParentalGate::question() const {
    return kAsk + numberInWords(m_number);
}

void ParentalGate::pressDigit(int digit) {
    if (isOver() || digit < 0 || digit > 9 || int(m_entry.size()) >= kMaxDigits) return;
    m_entry += char('0' + digit);
}

void ParentalGate::pressDelete() {
    if (isOver() || m_entry.empty()) return;
    m_entry.pop_back();
}

ParentalGate::State ParentalGate::confirm() {
    if (isOver() || m_entry.empty()) return m_state;
    // The entry holds one or two digits here, so stoi neither throws nor overflows.
    if (std::stoi(m_entry) == m_number) {
        m_state = State::Passed;
        return m_state;
    }
    m_entry.clear();
    if (--m_triesLeft <= 0) m_state = State::Failed;
    return m_state;
}

void ParentalGate::close() {
    if (!isOver()) m_state = State::Closed;
}
