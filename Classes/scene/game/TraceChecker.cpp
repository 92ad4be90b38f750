#include "Classes/scene/game/TraceChecker.h"

#include <memory>
#include <ostream>

#include "Classes/GameState.h"
#include "Classes/common/JsonReader.h"
#include "Classes/model/PicInfo.h"
#include "Classes/scene/game/GuankaParser.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/sched/Scheduler.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kTouchId = 1;
constexpr float kSheetArtworkSize = 1200;  // used when the sheet picture is missing

}  // namespace

TraceLesson::TraceLesson(int brushWidth) {
    Director* director = Director::getInstance();
    const Size win = director->getWinSize();
    const float s = win.height / 1536;
    m_scene = Scene::create();

    Sprite* sheet = Sprite::create("data/qiaolumen/common/writing_sheet_bg@2x~ipad.png");
    Size sheetSize = Size(kSheetArtworkSize, kSheetArtworkSize) * s;
    if (sheet) {
        sheet->setScale(s);
        sheet->setAnchorPoint(Point(0, 0));
        sheetSize = sheet->getBoundingBox().size;
    }
    const int sheetW = static_cast<int>(sheetSize.width), sheetH = static_cast<int>(sheetSize.height);
    const int sheetMargin = static_cast<int>(s * 72);
    const int sx = static_cast<int>(win.width - sheetW - sheetMargin);
    const int sy = static_cast<int>((win.height - sheetH) * 0.5f);
    m_sheetRect = Rect(sx, sy, sheetW, sheetH);
    if (sheet) {
        sheet->setPosition(Point(sx, sy));
        m_scene->addChild(sheet);
    }

    m_modelView = UIViewWorld::createWithFrame(Rect(0, 0, win.width, win.height), UIViewWorld::kModel);
    m_pad = UIViewWordWrite::createWithFrame(m_sheetRect);
    m_pad->setLineWidth(brushWidth);
    m_pad->setWriteRect(Rect(0, 0, sheetW, sheetH));
    m_guideView = UIViewWorld::createWithFrame(Rect(0, 0, win.width, win.height), UIViewWorld::kGuide);
    for (Node* node :
         {static_cast<Node*>(m_modelView), static_cast<Node*>(m_pad), static_cast<Node*>(m_guideView)}) {
        node->setAnchorPoint(Point(0, 0));
        m_scene->addChild(node);
    }
    m_modelView->setDelegate(this);
    m_guideView->setDelegate(this);
    m_pad->setDelegate(this);
    m_pad->setPosition(Point(sx, sy));
    m_pad->setPadX(sx);
    m_pad->setPadY(sy);
    for (UIViewWorld* view : {m_modelView, m_guideView}) {
        view->setPosition(Point(0, 0));
        view->setOffsetX(sx);
        view->setOffsetY(sy);
    }

    if (director->getRunningScene())
        director->replaceScene(m_scene);
    else
        director->runWithScene(m_scene);
    director->step(0);
}

TraceLesson::~TraceLesson() {
    m_pad->setDelegate(nullptr);
    m_modelView->setDelegate(nullptr);
    m_guideView->setDelegate(nullptr);
}

void TraceLesson::setMode(int mode) {
    m_pad->setWordMode(mode);
    m_modelView->setWordMode(mode);
    m_guideView->setWordMode(mode);
}

Point TraceLesson::dataToScreen(const Point& data) const {
    const float height = Director::getInstance()->getWinSize().height;
    return Point(wordOffsetx + GuankaParser::scaleToScreen(data.x, height),
                 wordOffsety + height - GuankaParser::scaleToScreen(data.y, height));
}

void TraceLesson::frame(bool drawFrames) {
    Director* director = Director::getInstance();
    if (drawFrames) {
        director->step(kFrame);
    } else {
        director->getScheduler()->update(kFrame);
        AutoreleasePool::getInstance().clear();
    }
}

void TraceLesson::advance(float seconds, bool drawFrames) {
    for (float t = 0; t < seconds; t += kFrame) frame(drawFrames);
}

void TraceLesson::touch(const std::vector<Point>& screenPoints, bool drawFrames) {
    if (screenPoints.empty()) return;
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    dispatcher->dispatchTouchBegan(kTouchId, screenPoints.front());
    frame(drawFrames);
    for (size_t i = 1; i + 1 < screenPoints.size(); ++i) {
        dispatcher->dispatchTouchMoved(kTouchId, screenPoints[i]);
        frame(drawFrames);
    }
    // The last point is reported as a move and then as the end, as a finger lifting there.
    if (screenPoints.size() > 1) {
        dispatcher->dispatchTouchMoved(kTouchId, screenPoints.back());
        frame(drawFrames);
    }
    dispatcher->dispatchTouchEnded(kTouchId, screenPoints.back());
    frame(drawFrames);
}

void TraceLesson::viewWordWriteDidTouch(UIViewWordWrite* /*pad*/, Array* points, bool ended) {
    m_guideView->viewWordWriteDidTouch(points, ended);
}

void TraceLesson::viewWordWriteFail(UIViewWorld* /*view*/) {
    events.push_back("fail");
    m_pad->viewWordWriteFail();
}

void TraceLesson::viewWordWriteFinish(UIViewWorld* /*view*/) {
    events.push_back("finish");
    m_pad->viewWordWriteFinish();
}

void TraceLesson::viewWordWriteLastBihuaOk(UIViewWorld* /*view*/) {
    events.push_back("last");
}

bool TraceChecker::parseTraces(const std::string& json, std::vector<Trace>& traces, std::string& error) {
    Json::Value root;
    std::string errors;
    if (!readJson(json, root, &errors)) {
        error = "not JSON: " + errors;
        return false;
    }
    if (!root.isObject() || !root["traces"].isArray()) {
        error = "no \"traces\" array";
        return false;
    }
    for (const Json::Value& item : root["traces"]) {
        Trace trace;
        if (!item.isObject()) {
            traces.push_back(trace);
            continue;
        }
        const Json::Value& id = item["id"];
        trace.id = id.isString() ? id.asString() : (id.isNull() ? std::string() : id.toStyledString());
        while (!trace.id.empty() && (trace.id.back() == '\n' || trace.id.back() == ' ')) trace.id.pop_back();
        if (item["key"].isString()) trace.key = item["key"].asString();
        trace.stroke = item["stroke"].isInt() ? item["stroke"].asInt() : -1;
        if (item["points"].isArray()) {
            for (const Json::Value& p : item["points"]) {
                if (p.isArray() && p.size() >= 2 && p[0].isNumeric() && p[1].isNumeric())
                    trace.points.emplace_back(p[0].asFloat(), p[1].asFloat());
            }
        }
        traces.push_back(trace);
    }
    return true;
}

std::vector<bool> TraceChecker::judge(const std::vector<Trace>& traces, GuankaParser& parser,
                                      float pathLengthFactor) {
    std::vector<bool> verdicts(traces.size(), false);
    const int courseSize = parser.parserGuanka();
    std::unique_ptr<TraceLesson> lesson;
    int lessonLevel = -1;
    for (size_t i = 0; i < traces.size(); ++i) {
        const Trace& trace = traces[i];
        const int level = parser.getLevelOfKeyZi(trace.key);
        PicInfo* word = courseSize > 0 ? g_arrayWords->at<PicInfo>(static_cast<size_t>(level)) : nullptr;
        if (!word || word->keyZi != trace.key) {
            log("check-traces: %s: no character with key \"%s\"", trace.id.c_str(), trace.key.c_str());
            continue;
        }
        const size_t strokes = word->guides ? word->guides->count() : 0;
        if (trace.stroke < 0 || static_cast<size_t>(trace.stroke) >= strokes || trace.points.empty()) {
            log("check-traces: %s: no stroke %d or no points", trace.id.c_str(), trace.stroke);
            continue;
        }
        if (level != lessonLevel) {
            g_game_level = level;
            lesson.reset();
            lesson = std::make_unique<TraceLesson>(parser.getBrushWidth());
            if (pathLengthFactor > 0) lesson->getGuideView()->setPathLengthFactor(pathLengthFactor);
            lessonLevel = level;
        }
        // A fresh attempt: mode 0, the given stroke current, no marks.
        lesson->setMode(0);
        lesson->getGuideView()->showTishi(trace.stroke);
        lesson->events.clear();
        std::vector<Point> screen;
        screen.reserve(trace.points.size());
        for (const Point& p : trace.points) screen.push_back(lesson->dataToScreen(p));
        lesson->touch(screen, false);
        verdicts[i] = !lesson->events.empty() && lesson->events.front() == "finish";
    }
    return verdicts;
}

int TraceChecker::run(const std::string& file, GuankaParser& parser, std::ostream& out,
                      float pathLengthFactor) {
    const std::string json = FileUtils::getInstance()->getStringFromFile(file);
    std::vector<Trace> traces;
    std::string error;
    if (json.empty() || !parseTraces(json, traces, error)) {
        log("check-traces: cannot read %s: %s", file.c_str(),
            json.empty() ? "empty or missing" : error.c_str());
        return 1;
    }
    const std::vector<bool> verdicts = judge(traces, parser, pathLengthFactor);
    for (size_t i = 0; i < traces.size(); ++i)
        out << traces[i].id << (verdicts[i] ? " accepted" : " rejected") << '\n';
    out.flush();
    return 0;
}
