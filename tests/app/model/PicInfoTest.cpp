/*
 * Checks the defaults of a fresh record and who owns what: create() leaves its object to the
 * autorelease pool, so emptying the pool shows what a field, a setter or an array still keeps
 * alive. An object needed past that point is retained first and released by the test at the end.
 * Two tests then compare the global count of live objects around that last release.
 */
#include <gtest/gtest.h>

#include "Classes/common/ObjPoint.h"
#include "Classes/model/PicInfo.h"
#include "engine/base/Array.h"
#include "engine/render/Sprite.h"

using engine::Array;
using engine::AutoreleasePool;

namespace {

TEST(PicInfo, UnfilledRecordHasDefaults) {
    PicInfo* p = PicInfo::create();
    ASSERT_NE(p, nullptr);
    for (const std::string* text : {&p->title, &p->pic, &p->picElement, &p->sound, &p->sound2, &p->picLetter,
                                    &p->ziHistory, &p->picStroke, &p->thumb, &p->date, &p->keyZi, &p->text1,
                                    &p->text2, &p->text3, &p->text4, &p->text5, &p->text6})
        EXPECT_TRUE(text->empty());
    EXPECT_EQ(p->value1, 0);
    EXPECT_EQ(p->value2, 0);
    EXPECT_EQ(p->floatValue, 0.0f);
    EXPECT_EQ(p->getIndex(), 0);
    EXPECT_FALSE(p->flag1);
    EXPECT_FALSE(p->flag2);
    EXPECT_EQ(p->rect, engine::Rect::ZERO);
    EXPECT_FALSE(p->getStrokes());
    EXPECT_FALSE(p->list1 || p->list2 || p->list3 || p->list4);
    EXPECT_EQ(p->userData, nullptr);
    // Has to come before the clear, which drops the record's only reference and leaves p dangling.
    EXPECT_TRUE(AutoreleasePool::getInstance().contains(p));
    AutoreleasePool::getInstance().clear();
}

TEST(PicInfo, KeepsItsListsAliveAndDropsThemWhenDestroyed) {
    PicInfo* record = PicInfo::create();
    record->retain();
    Array* list = Array::create();
    record->list1 = list;
    list->addObject(PicInfo::create());
    AutoreleasePool::getInstance().clear();  // only the record holds the list now

    // Two references, from create() and from list1, less the pool's one.
    ASSERT_EQ(list->getReferenceCount(), 1u);
    EXPECT_EQ(record->list1->count(), 1u);

    // Taken after the pool is emptied, so the difference comes from the release alone.
    const long before = engine::Ref::liveObjectCount();
    record->release();  // record, its list and the item in it
    EXPECT_EQ(engine::Ref::liveObjectCount(), before - 3);
}

TEST(PicInfo, HoldsOneReferenceToItsSprite) {
    PicInfo* record = PicInfo::create();
    record->retain();
    engine::Sprite* sprite = engine::Sprite::create();
    record->setSprite(sprite);
    // Setting the same sprite again must not add a reference: a second one would leave the count
    // at 2 after the clear.
    record->setSprite(sprite);
    AutoreleasePool::getInstance().clear();
    EXPECT_EQ(sprite->getReferenceCount(), 1u);
    const long before = engine::Ref::liveObjectCount();
    record->release();
    EXPECT_EQ(engine::Ref::liveObjectCount(), before - 2);
}

TEST(ObjPoint, CarriesAPointInAnArray) {
    Array* points = Array::create();
    points->retain();
    points->addObject(ObjPoint::createWithCCPoint(engine::Vec2(3.5f, -2)));
    AutoreleasePool::getInstance().clear();  // only the array keeps the point
    auto* p = points->at<ObjPoint>(0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getPoint(), engine::Vec2(3.5f, -2));
    // Changes the object through the pointer; the second lookup sees (1, 1) because the array
    // hands out the stored point, not a copy.
    p->setPoint(engine::Vec2(1, 1));
    EXPECT_EQ(points->at<ObjPoint>(0)->getPoint(), engine::Vec2(1, 1));
    points->release();
}

}  // namespace
