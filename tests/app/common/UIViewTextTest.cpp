/*
 * Checks the text view in its two forms, a fixed label and a scrolling one. setText breaks the
 * text into lines of int(width / font size) characters; the fixed form then drops the lines that
 * do not fit, while the scrolling form keeps them and makes its container a whole number of pages
 * high. In both, the label is placed so that its top meets the top of the area. The font size is
 * set before the text, since the lines and heights follow from it.
 */
#include <gtest/gtest.h>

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

TEST_F(UIViewTextTest, ScrollingTextPagesAndStartsAtTheTop) {
    Scene* scene = Scene::create();
    UIViewText* text = UIViewText::createWithFrame(Rect(100, 100, 600, 400), UIViewText::kTypeScrolling);
    text->setFontSize(60);
    scene->addChild(text);
    headless().run(scene);
    const int h = getHeightOfFont(UIViewText::kFont, 60);
    // 600 / 60 = 10 characters a line, and 95 characters need a tenth line that is half full.
    text->setText(repeat("学", 95));  // 10 per line, 10 lines

    const float labelHeight = 2.0f * 10 * h;
    // Rounded up to whole pages. If h were 70, the label would be 1400 high, which takes 4 pages
    // or 1600; the label then sits at y = 200 and the offset starts at 400 - 1600 = -1200.
    const int pages = static_cast<int>(std::ceil(labelHeight / 400));
    ScrollView* scroll = text->getScrollView();
    EXPECT_EQ(scroll->getContainer()->getContentSize(), Size(600, pages * 400));
    EXPECT_EQ(text->getLabel()->getPosition(), Vec2(0, static_cast<int>(pages * 400 - labelHeight)));
    EXPECT_EQ(scroll->getContentOffset(), Vec2(0, 400 - pages * 400.0f));

    // Dragging up shows more of the text.
    headless().drag({Vec2(400, 200), Vec2(400, 260), Vec2(400, 320), Vec2(400, 380)});
    // Gives the glide after the drag time to end before the offset is read.
    headless().step(1.0f);
    EXPECT_GT(scroll->getContentOffset().y, 400 - pages * 400.0f);
}

TEST_F(UIViewTextTest, ShortTextDoesNotScroll) {
    UIViewText* text = UIViewText::createWithFrame(Rect(0, 0, 600, 400), UIViewText::kTypeScrolling);
    text->setFontSize(60);
    text->setText("学汉字");
    EXPECT_EQ(text->getLabel()->getString(), "学汉字");
    // One page is the least, so the container is as large as the frame and the offset for the top
    // is 0.
    EXPECT_EQ(text->getScrollView()->getContainer()->getContentSize(), Size(600, 400));
    EXPECT_EQ(text->getScrollView()->getContentOffset(), Vec2(0, 0));
}

}  // namespace
