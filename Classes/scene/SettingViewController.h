#pragma once
// The settings panel: a full-screen panel titled "设置" with four rows. "亲，好用赞一个！" opens the
// app's store page once a version check has found it; "检查版本" with the installed version runs a
// version check and answers with the update offer (0.2 s after the result) or "已经是最新版本了！".
// The parent's two stroke settings follow: "笔画方向" (strokes judged in their direction, on or
// off; changed only through the parental gate) and "笔画提示" (after how many misses of one stroke
// the lesson shows it: off, 2, 3 or 5), each stepped by a tap and stored at once. Every way out
// of the app (the store page) goes through the parental gate too.
// The back button closes the panel, which then stops hearing from the version check. The menu makes
// a new panel each time; the back key closes it, as its back button does.

#include <sys/types.h>

#include "Classes/common/PopViewController.h"
#include "Classes/common/UIViewAlert.h"
#include "Classes/common/UIViewPlayTitleBar.h"
#include "Classes/scene/AppCheckVersion.h"
#include "Classes/scene/UIViewCellSetting.h"
#include "Classes/scene/VideoInfo.h"
#include "engine/base/Array.h"
#include "engine/ui/TableView.h"

namespace engine {
class LayerColor;
}

class SettingViewController : public PopViewController,
                              public engine::TableViewDataSource,
                              public engine::TableViewDelegate,
                              public UIViewCellSettingDelegate,
                              public AppCheckVersionDelegate,
                              public UIViewAlertDelegate,
                              public UIViewPlayTitleBarDelegate {
public:
    static constexpr int32_t kTagRate = VideoInfo::tagOf("remv");
    static constexpr int32_t kTagCheckVersion = VideoInfo::tagOf("rebv");
    static constexpr int32_t kTagStrokeDirection = VideoInfo::tagOf("bhfx");
    static constexpr int32_t kTagHint = VideoInfo::tagOf("tish");
    static constexpr int kRowTag = 1001;  // the row view inside each table cell
    static constexpr float kUpdatePromptDelay = 0.2f;

    static SettingViewController* create();  // autoreleased; the caller calls show()
    bool init() override;
    ~SettingViewController() override;

    void close() override;

    ssize_t numberOfCellsInTableView(engine::TableView* table) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    engine::Size cellSizeForTable(engine::TableView* table) override;

    void viewCellSettingDidClick(UIViewCellSetting* cell) override;
    void viewPlayTitleBarDidClickBack(UIViewPlayTitleBar* bar) override;
    void viewAlertClick(UIViewAlert* alert, int index) override;
    void appCheckVersionDidUpdate(AppCheckVersion* checker) override;
    void appCheckVersionNoUpdate(AppCheckVersion* checker) override;
    void appCheckVersionDidEnd(AppCheckVersion* checker) override;

    engine::Array* getEntries() const { return m_entries; }  // VideoInfo, in list order
    engine::TableView* getTable() const { return m_table; }
    int32_t getRowHeight() const { return m_rowHeight; }
    UIViewPlayTitleBar* getTitleBar() const { return m_titleBar; }

protected:
    SettingViewController() = default;
    template <typename T, typename... Args>
    friend T* engine::createAndInit(Args&&... args);

private:
    // Stops being the version check's delegate (if it still is).
    void leaveVersionCheck();
    // The two stroke settings' rows show the settings as they now stand.
    void refreshStrokeRows();

    engine::RefPtr<engine::Array> m_entries;
    engine::TableView* m_table = nullptr;  // children
    int32_t m_rowHeight = 0;
    UIViewPlayTitleBar* m_titleBar = nullptr;
    engine::LayerColor* m_background = nullptr;
    bool m_registeredWithCheck = false;  // this panel made itself the version check's delegate
};
