#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Classes/common/TextUtil.h"
#include "Classes/common/UIViewText.h"
#include "engine/render/Label.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ScrollView.h"
#include "tests/support/HeadlessFixture.h"

using namespace engine;
using lianzi::test::HeadlessTest;

namespace {

class UIViewTextTest : public HeadlessTest {
protected:
    // The standard font size of 120 expected below goes with this window.
    Size windowSize() const override { return Size(2048, 1536); }
    std::string repeat(const std::string& unit, int times) {
        std::string s;
        for (int i = 0; i < times; ++i) s += unit;
        return s;
    }
};

TEST_F(UIViewTextTest, CreatedAtTheFrameInTheStandardFont) {
    UIViewText* text = UIViewText::createWithFrame(Rect(10.9f, 20.5f, 400.7f, 300), UIViewText::kTypeLabel);
    EXPECT_EQ(text->getPosition(), Vec2(10, 20));
    EXPECT_EQ(text->getContentSize(), Size(400, 300));
    EXPECT_EQ(text->getFontSize(), 120);
    // A new view holds one space, not an empty string.
    EXPECT_EQ(text->getLabel()->getString(), " ");
    EXPECT_EQ(text->getScrollView(), nullptr);
}

TEST_F(UIViewTextTest, FixedLabelCutsToTheLinesThatFit) {
    UIViewText* text = UIViewText::createWithFrame(Rect(0, 0, 300, 250), UIViewText::kTypeLabel);
    text->setFontSize(30);
    const int h = getHeightOfFont(UIViewText::kFont, 30);
    ASSERT_GT(h, 0);
    // Whole lines only. If h were 40, 250 / 40 gives 6 lines, so 60 characters and 5 line breaks,
    // 65 in all, would be shown.
    const int fitting = 250 / h;  // lines of 10 characters
    text->setText(repeat("字", 100));
    Label* label = text->getLabel();
    const std::string shown = label->getString();
    EXPECT_EQ(utf8Length(shown), fitting * 10 + (fitting - 1));  // characters plus line breaks
    // Its top at the top of the frame; height 2 x lines x h with lines from the whole text.
    EXPECT_EQ(label->getDimensions(), Size(300, 2 * 10 * h));
    // Usually negative: the label is higher than the frame and hangs out below it. With h = 40 it
    // is 800 high and sits at 250 - 800 = -550.
    EXPECT_EQ(label->getPosition(), Vec2(0, static_cast<int>(250 - 2 * 10 * h)));
}

// A scrolling box shows whole lines from the top of its frame, is as tall as its text and scrolls
// no further than the text's last line.
TEST_F(UIViewTextTest, ScrollingTextIsAsTallAsItsLinesAndScrollsToItsLastLineOnly) {
    const int h = getHeightOfFont(UIViewText::kFont, 60);
    struct Case {
        const char* name;
        std::string text;
        float frameHeight;
        int lines;
    };
    const Case cases[] = {
        {"one short line", "学汉字", 400, 1},
        {"ten full lines", repeat("学", 95), 400, 10},
        {"line feeds count", "亲，有新版本啦:\n1\n2\n3\n4\n5\n6", 400, 7},
        {"a frame of a line and a half", repeat("学", 30), float(h * 3 / 2), 3},
        {"a frame lower than one line", "学", float(h / 2), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene* scene = Scene::create();
        UIViewText* text =
            UIViewText::createWithFrame(Rect(100, 100, 600, c.frameHeight), UIViewText::kTypeScrolling);
        text->setFontSize(60);
        scene->addChild(text);
        headless().run(scene);
        text->setText(c.text);
        ScrollView* scroll = text->getScrollView();
        Label* label = text->getLabel();
        EXPECT_EQ(label->getContentSize().height, c.lines * h);

        // The view holds whole lines only and stands at the top of the frame.
        const int wholeLines = static_cast<int>(c.frameHeight / h);
        const float viewHeight = wholeLines > 0 ? wholeLines * h : c.frameHeight;
        EXPECT_EQ(scroll->getViewSize().height, viewHeight);
        EXPECT_EQ(scroll->getPositionY() + viewHeight, static_cast<int>(c.frameHeight));
        const float content = std::max<float>(c.lines * h, viewHeight);
        EXPECT_EQ(scroll->getContainer()->getContentSize(), Size(600, content));
        // The first line shows first.
        EXPECT_EQ(scroll->getContentOffset(), Vec2(0, viewHeight - content));
        const Vec2 top = label->convertToWorldSpace(Vec2(0, label->getContentSize().height));
        EXPECT_FLOAT_EQ(top.y, scroll->convertToWorldSpace(Vec2(0, viewHeight)).y);

        // A long drag up stops where the last line stands whole at the bottom of the view.
        const Vec2 at = scroll->convertToWorldSpace(Vec2(300, viewHeight / 2));
        std::vector<Vec2> path;
        for (int i = 0; i <= 20; ++i) path.push_back(at + Vec2(0, 60.0f * i));
        headless().drag(path);
        headless().step(2.0f);
        EXPECT_EQ(scroll->getContentOffset(), Vec2(0, 0));
        const Vec2 bottom = label->convertToWorldSpace(Vec2(0, 0));
        EXPECT_GE(bottom.y, scroll->convertToWorldSpace(Vec2(0, 0)).y - 0.01f);
    }
}

}  // namespace
