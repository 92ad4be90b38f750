#pragma once
// Pictures and sounds that several screens use, named once.

// The sound of a tap on the app's own buttons.
constexpr const char* kButtonTapSound = "data/qiaolumen/sound/se_button.wav";
// The writing sheet under the lesson, the stroke-order panel and the records.
constexpr const char* kWritingSheetPicture = "data/qiaolumen/common/writing_sheet_bg@2x~ipad.png";
// The round back button of the full-window screens, up and pressed.
constexpr const char* kBackButtonPicture = "data/qiaolumen/common/confirmBackBtn@2x~ipad.png";
constexpr const char* kBackButtonPressedPicture = "data/qiaolumen/common/confirmBackBtn_d@2x~ipad.png";
