#pragma once
// The app's font: every label and measurement of the interface uses this one face, so text measured
// by the helpers fits the labels drawn with it.

constexpr const char* kAppFont = "fonts/hkww.ttf";
