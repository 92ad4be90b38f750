/*
 * Both dialogs come from one helper, which gives them a shared title and a tag of their own. The
 * tag is what links showing to answering: the screen that passed itself as delegate hands the
 * clicked alert to versionAlertClicked, which knows by the tag whether the dialog was one of these
 * and what the button means.
 */
#include "Classes/scene/AppCheckVersionPrompt.h"

#include "Classes/common/ObjString.h"
#include "Classes/common/TextUtil.h"
#include "Classes/common/UIViewAlert.h"
#include "Classes/scene/AppCheckVersion.h"
#include "engine/base/Array.h"

using namespace engine;

namespace {

constexpr const char* kTitle = "版本更新";
constexpr const char* kUpdateText = "亲，有新版本啦，赶快更新吧";
constexpr size_t kMessageLimit = 4095;  // the message buffer holds 4096 bytes with its terminator

UIViewAlert* showAlert(const std::string& message, std::initializer_list<const char*> buttons, int tag,
                       UIViewAlertDelegate* delegate) {
    Array* titles = Array::create();
    for (const char* b : buttons) titles->addObject(ObjString::create(b));
    UIViewAlert* alert = UIViewAlert::create(kTitle, message, titles);
    if (!alert) return nullptr;
    alert->setTag(tag);
    alert->setDelegate(delegate);
    alert->show();
    return alert;
}

}  // namespace

std::string versionUpdateMessage(AppCheckVersion* checker) {
    std::string message = kUpdateText;
    ObjString* note = checker ? checker->getStrUpdateNote() : nullptr;
    if (note) message += ":\n" + note->getString();
    if (message.size() > kMessageLimit) {
        // Cut before the character that would not fit whole.
        const std::vector<size_t> starts = utf8CharStarts(message);
        size_t cut = 0;
        // Keeps the end of the last character that fits whole. The fixed text and ":\n" take 41
        // bytes, so before a long note of three-byte characters 1351 of them fit and the cut falls
        // at 4094, not 4095.
        for (size_t i = 0; i < starts.size(); ++i) {
            const size_t end = i + 1 < starts.size() ? starts[i + 1] : message.size();
            if (end > kMessageLimit) break;
            cut = end;
        }
        message.resize(cut);
    }
    return message;
}

UIViewAlert* showVersionUpdateAlert(AppCheckVersion* checker, UIViewAlertDelegate* delegate) {
    return showAlert(versionUpdateMessage(checker), {"确定", "取消"}, kVersionUpdateAlertTag, delegate);
}

UIViewAlert* showVersionLatestAlert(UIViewAlertDelegate* delegate) {
    return showAlert("已经是最新版本了！", {"知道了！"}, kVersionLatestAlertTag, delegate);
}

bool versionAlertClicked(UIViewAlert* alert, int buttonIndex, AppCheckVersion* checker) {
    if (!alert) return false;
    if (alert->getTag() == kVersionUpdateAlertTag) {
        // Other buttons, or a null checker, open nothing, but the click still counts as handled.
        if (buttonIndex == 0 && checker) checker->gotoUpdate();
        return true;
    }
    return alert->getTag() == kVersionLatestAlertTag;
}
