#include "Classes/scene/game/SaveWordToPic.h"

#include "Classes/common/DateUtil.h"
#include "Classes/common/HostBridge.h"
#include "Classes/model/DBZihistory.h"
#include "Classes/model/PicInfo.h"
#include "Classes/scene/game/UIViewWordWrite.h"
#include "engine/base/Log.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/sched/Scheduler.h"

using namespace engine;

namespace {

constexpr const char* kSheetPicture = "data/qiaolumen/common/writing_sheet_bg@2x~ipad.png";
int s_pending = 0;  // main thread only

void finish(PicInfo* word, const std::string& path, const Rect& sheetRect, bool ok,
            const std::function<void(bool)>& done) {
    --s_pending;
    if (ok) {
        // A later save of the same character may have taken the field meanwhile.
        word->ziHistory = path;
        DBZihistory* store = DBZihistory::sharedDBZihistory();
        store->setDispRect(sheetRect);
        store->addItem(word);
    } else {
        log("saveWordToPic: could not write %s; no record added", path.c_str());
        if (word->ziHistory == path) word->ziHistory.clear();
    }
    if (done) done(ok);
    word->release();
}

}  // namespace

std::string historyPicturePath(const std::string& keyZi) {
    return getDownloadPath() + "/history_" + keyZi + "_" + getAllTimeString() + ".png";
}

int pendingWordSaves() {
    return s_pending;
}

void saveWordToPic(PicInfo* word, UIViewWordWrite* pad, const Rect& sheetRect,
                   std::function<void(bool)> done) {
    if (!word || !pad) {
        log("saveWordToPic: nothing to save");
        if (done) done(false);
        return;
    }
    const Size win = Director::getInstance()->getWinSize();
    const int w = int(win.width), h = int(win.height);
    const std::string path = historyPicturePath(word->keyZi);
    word->ziHistory = path;

    RenderTexture* picture = RenderTexture::create(w, h, PixelFormat::RGBA8888);
    if (!picture) {
        word->retain();
        ++s_pending;
        finish(word, path, sheetRect, false, done);
        return;
    }
    picture->begin();
    // The sheet, as wide as the writing sheet, where the pad lies.
    Sprite* sheet = Sprite::create(kSheetPicture);
    if (sheet->hasTexture() && sheet->getContentSize().width > 0) {
        sheet->setScale(sheetRect.size.width / sheet->getContentSize().width);
        sheet->setAnchorPoint(Vec2(0, 0));
        sheet->setPosition(pad->getPosition());
        picture->drawNode(sheet);
    }
    // The model character where the model view shows it, although it was hidden while writing.
    Sprite* letter = Sprite::create(word->picLetter);
    if (letter->hasTexture()) {
        const float scale = win.height / 1536;
        letter->setScale(scale);
        letter->setAnchorPoint(Vec2(0, 0));
        const int pw = int(letter->getContentSize().width * scale);
        const int ph = int(letter->getContentSize().height * scale);
        letter->setPosition(Vec2(int(win.width - pw), int((win.height - ph) * 0.5f)));
        picture->drawNode(letter);
    }
    // The accepted strokes and the live ink.
    picture->drawNode(pad);
    picture->end();

    word->retain();
    ++s_pending;
    // The worker keeps only plain copies; `word` stays with the main thread.
    picture->saveToFileAsync(path,
                             [word, path, sheetRect, done = std::move(done)](bool ok, const std::string&) {
                                 finish(word, path, sheetRect, ok, done);
                             });
}
