#pragma once
// The dialogs that answer a version check, shared by the main menu and the settings screen.

#include <string>

class AppCheckVersion;
class UIViewAlert;
class UIViewAlertDelegate;

constexpr int kVersionUpdateAlertTag = 2000;  // "确定" (button 0) calls the checker's gotoUpdate()
constexpr int kVersionLatestAlertTag = 3000;

// "亲，有新版本啦，赶快更新吧", followed by ":\n" and the checker's update note when it has one;
// at most 4095 bytes, cut between characters.
std::string versionUpdateMessage(AppCheckVersion* checker);

// Shows the update offer: "版本更新", the message above, buttons "确定" and "取消", tag 2000.
// Returns the dialog (on the running scene).
UIViewAlert* showVersionUpdateAlert(AppCheckVersion* checker, UIViewAlertDelegate* delegate);

// Shows "版本更新" / "已经是最新版本了！" with the single button "知道了！", tag 3000.
UIViewAlert* showVersionLatestAlert(UIViewAlertDelegate* delegate);

// The menu's and the settings screen's answer to a button of these dialogs: "确定" on the update
// offer opens the store page through `checker`. True when the dialog was one of these.
bool versionAlertClicked(UIViewAlert* alert, int buttonIndex, AppCheckVersion* checker);
