/*
 * Turns a string into wrapped lines, paints them into one texture and draws that. The work has two
 * stages: relayout() breaks and measures the text at once, so the content size is right as soon as
 * a setter returns, while renderTexture() waits for the next draw() with m_dirty set. Changes of
 * text, font or dimensions need both stages; alignment and colour need only the second. m_lines
 * and m_lineWidths run in parallel and are rebuilt together.
 */
#include "engine/render/Label.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Font.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"

namespace engine {

namespace {

bool isWordChar(unsigned char c) {
    // Bytes from 0x80 up belong to multi-byte UTF-8 characters and don't count as word characters,
    // so Chinese text, which has no spaces, may break between any two characters.
    return c >= 0x80 ? false : (std::isalnum(c) || c == '\'' || c == '-');
}

// Breaks one paragraph (no '\n') into lines no wider than maxWidth (pixels). Linear in the text:
// each line is fitted within a window of the text that can hold it, not the whole rest (a 120,000
// character label took 54 s when every line measured everything after it). The window assumes an
// advance of at least one pixel, so a line of characters narrower than that ends early.
void wrapParagraph(const Font& font, const std::string& paragraph, int maxWidth,
                   std::vector<std::string>& out) {
    if (paragraph.empty()) {
        out.push_back(std::string());
        return;
    }
    // At most maxWidth characters of at most 4 bytes each, and one more to see what follows.
    const size_t windowBytes = size_t(maxWidth) * 4 + 4;
    size_t at = 0;
    while (at < paragraph.size()) {
        // The window may end inside a character, so its end moves forward past the continuation
        // bytes (10xxxxxx) that follow.
        size_t end = std::min(paragraph.size(), at + windowBytes);
        while (end < paragraph.size() && (static_cast<unsigned char>(paragraph[end]) & 0xC0) == 0x80) ++end;
        const std::string window = paragraph.substr(at, end - at);
        size_t n = font.fit(window, maxWidth);
        // True only when the window reaches the end of the paragraph and all of it fits, so the
        // window is the last line.
        if (n >= paragraph.size() - at) {
            out.push_back(window);
            return;
        }
        if (n == 0) {  // not even one character fits: take one anyway, so the text always advances
            n = 1;
            while (n < window.size() && (static_cast<unsigned char>(window[n]) & 0xC0) == 0x80) ++n;
        } else if (n < window.size() && isWordChar(window[n]) && isWordChar(window[n - 1])) {
            // Inside a Latin word: break at the last space when there is one.
            const size_t space = window.rfind(' ', n - 1);
            // With "hello world" and 8 bytes fitting, the cut falls between "o" and "r", so the
            // line goes back to the space at 5 and becomes "hello". A space at 0 is ignored, since
            // it would give an empty line, and a word with no space before it is cut where it
            // stops fitting.
            if (space != std::string::npos && space > 0) n = space;
        }
        out.push_back(window.substr(0, n));
        at += n;
        // The space at the break is dropped, but only one: further spaces begin the next line.
        if (at < paragraph.size() && paragraph[at] == ' ') ++at;
    }
}

}  // namespace

Label* Label::create() {
    auto* label = new Label();
    if (!label->init()) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    Label* label = create();
    label->m_text = text;
    label->m_fontFile = fontFile;
    label->m_fontSize = fontSize;
    label->m_dimensions = dimensions;
    label->m_hAlignment = hAlignment;
    label->m_vAlignment = vAlignment;
    // The members are set directly rather than through the setters, so the text is laid out once.
    // The font opens at whole pixels (17.6 opens 18), while m_fontSize keeps the fraction.
    label->m_font = Font::open(fontFile, int(std::lround(fontSize)));
    if (!label->m_font) log("Label: no font %s; the label stays empty", fontFile.c_str());
    label->relayout();
    return label;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment,
                                   TextVAlignment vAlignment) {
    static const char* const kFallbacks[] = {
        "fonts/hkww.ttf",
        "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
        "/usr/share/fonts/truetype/arphic/ukai.ttc",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    };
    // A name that can't be found gives way to the first fallback that exists. When none does, the
    // original name is passed on, so the log names the font that was asked for.
    std::string file = fontName;
    if (fontName.empty() || FileUtils::getInstance()->fullPathForFilename(fontName).empty()) {
        file.clear();
        for (const char* candidate : kFallbacks)
            if (!FileUtils::getInstance()->fullPathForFilename(candidate).empty()) {
                file = candidate;
                break;
            }
    }
    return createWithTTF(text, file.empty() ? fontName : file, fontSize, dimensions, hAlignment, vAlignment);
}

bool Label::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

Label::~Label() {
    // Balances the retain() in renderTexture().
    if (m_texture) m_texture->release();
}

void Label::setString(const std::string& text) {
    if (text == m_text) return;
    m_text = text;
    relayout();
}

void Label::setFontFile(const std::string& fontFile) {
    // The same name is tried again while there is no font, so an earlier failed open can be
    // repeated.
    if (fontFile == m_fontFile && m_font) return;
    m_fontFile = fontFile;
    m_font = Font::open(fontFile, int(std::lround(m_fontSize)));
    relayout();
}

void Label::setFontSize(float size) {
    if (size == m_fontSize && m_font) return;
    m_fontSize = size;
    m_font = Font::open(m_fontFile, int(std::lround(size)));
    relayout();
}

void Label::setDimensions(float width, float height) {
    m_dimensions = Size(width, height);
    relayout();
}

void Label::setHorizontalAlignment(TextHAlignment a) {
    // Alignment moves the lines within the box but changes neither their breaks nor their widths,
    // so no relayout is needed.
    m_hAlignment = a;
    m_dirty = true;
    changed();
}

void Label::setVerticalAlignment(TextVAlignment a) {
    m_vAlignment = a;
    m_dirty = true;
    changed();
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    m_hAlignment = h;
    m_vAlignment = v;
    m_dirty = true;
    changed();
}

void Label::setTextColor(const Color4B& color) {
    m_textColor = color;
    m_dirty = true;
    changed();
}

void Label::setColor(const Color3B& color) {
    // The node's colour is baked into the pixels, so a new one means painting the texture again.
    if (!(color == m_color)) m_dirty = true;
    Node::setColor(color);
}

int Label::getLineHeight() const {
    return m_font ? m_font->getLineHeight() : 0;
}

void Label::relayout() {
    m_dirty = true;
    changed();
    m_lines.clear();
    m_lineWidths.clear();
    if (!m_font) {
        // Without a font the label still takes up the box it was given, with negative sides
        // counted as 0.
        setContentSize(Size(std::max(0.0f, m_dimensions.width), std::max(0.0f, m_dimensions.height)));
        return;
    }
    // 0 means no wrapping, only the breaks at '\n'. The width is rounded down so that a line can't
    // be wider than the box: 100.7 wraps at 100.
    const int wrapWidth = m_dimensions.width > 0 ? int(std::floor(m_dimensions.width)) : 0;
    if (!m_text.empty()) {
        size_t start = 0;
        while (true) {
            const size_t end = m_text.find('\n', start);
            // Empty paragraphs are kept as lines: "A\n" gives "A" and an empty line, which counts
            // towards the height.
            const std::string paragraph = m_text.substr(start, end == std::string::npos ? end : end - start);
            if (wrapWidth > 0)
                wrapParagraph(*m_font, paragraph, wrapWidth, m_lines);
            else
                m_lines.push_back(paragraph);
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    int widest = 0;
    for (const std::string& line : m_lines) {
        m_lineWidths.push_back(m_font->measure(line));
        widest = std::max(widest, m_lineWidths.back());
    }
    const float width = m_dimensions.width > 0 ? m_dimensions.width : float(widest);
    const float height = m_dimensions.height > 0 ? m_dimensions.height
                                                 : float(m_lines.size() * size_t(m_font->getLineHeight()));
    setContentSize(Size(width, height));
}

void Label::renderTexture() {
    // Cleared before anything can fail, so a label that can't be painted isn't tried again on
    // every frame, only after the next change.
    m_dirty = false;
    if (m_texture) m_texture->release();
    m_texture = nullptr;
    if (!m_font || m_lines.empty()) return;
    const int lineHeight = m_font->getLineHeight();
    const int boxW = int(std::ceil(m_contentSize.width));
    const int boxH = int(std::ceil(m_contentSize.height));
    const int blockH = int(m_lines.size()) * lineHeight;
    if (boxW <= 0 || boxH <= 0 || blockH <= 0) return;
    int blockTop = 0;  // from the top of the box, y down
    // Text taller than the box gives a negative top: a block of 80 in a box of 50 starts at -15
    // when centred and at -30 at the bottom. TOP keeps 0, so its overflow is cut below.
    if (m_vAlignment == TextVAlignment::CENTER)
        blockTop = (boxH - blockH) / 2;
    else if (m_vAlignment == TextVAlignment::BOTTOM)
        blockTop = boxH - blockH;
    // Only the rows of the box that hold text get pixels.
    const int visTop = std::max(0, blockTop), visBottom = std::min(boxH, blockTop + blockH);
    if (visBottom <= visTop) return;
    int maxSide = Image::kMaxSide;
    if (Renderer* r = Director::getInstance()->getRenderer())
        if (r->getMaxTextureSize() > 0) maxSide = std::min(maxSide, r->getMaxTextureSize());
    // The picture is cut, not scaled, when it is larger than the renderer's textures may be.
    const int imgH = std::min(visBottom - visTop, maxSide);
    const int imgW = std::min(boxW, maxSide);

    ImageData data;
    data.width = imgW;
    data.height = imgH;
    // The colour goes into the pixels: a tinted copy is the slowest thing the software renderer does.
    m_bakedColor = Color3B(uint8_t(m_color.r * m_textColor.r / 255), uint8_t(m_color.g * m_textColor.g / 255),
                           uint8_t(m_color.b * m_textColor.b / 255));
    // One row of transparent glyph colour, copied down the picture.
    const size_t rowBytes = size_t(imgW) * 4;
    data.rgba.resize(rowBytes * imgH);
    // Since each pixel already has the glyph colour, the loop over the lines writes alpha alone.
    for (size_t i = 0; i < rowBytes; i += 4) {
        data.rgba[i] = m_bakedColor.r;
        data.rgba[i + 1] = m_bakedColor.g;
        data.rgba[i + 2] = m_bakedColor.b;
        data.rgba[i + 3] = 0;
    }
    for (int y = 1; y < imgH; ++y) std::memcpy(&data.rgba[rowBytes * y], data.rgba.data(), rowBytes);
    std::vector<uint8_t> coverage;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const int lineTop = blockTop + int(i) * lineHeight - visTop;  // in the image
        // Lines wholly outside the picture are skipped before the costly rendering. Three lines of
        // 20 at the bottom of a box of 30 start at -30, -10 and 10: the first is skipped and the
        // second loses its upper 10 rows.
        if (lineTop + lineHeight <= 0 || lineTop >= imgH || m_lines[i].empty()) continue;
        int w = 0, h = 0;
        if (!m_font->renderLine(m_lines[i], coverage, w, h)) continue;
        // Offsets are taken from the box, not from the picture, and turn negative for a line wider
        // than the box; the test on ix cuts what falls outside.
        int x0 = 0;
        if (m_hAlignment == TextHAlignment::CENTER)
            x0 = (boxW - m_lineWidths[i]) / 2;
        else if (m_hAlignment == TextHAlignment::RIGHT)
            x0 = boxW - m_lineWidths[i];
        for (int y = 0; y < h; ++y) {
            const int iy = lineTop + y;
            if (iy < 0 || iy >= imgH) continue;
            for (int x = 0; x < w; ++x) {
                const int ix = x0 + x;
                if (ix < 0 || ix >= imgW) continue;
                uint8_t& a = data.rgba[(size_t(iy) * imgW + ix) * 4 + 3];
                a = std::max(a, coverage[size_t(y) * w + x]);
            }
        }
    }
    Image* image = Image::create();
    if (!image->initWithImageData(std::move(data))) return;
    m_texture = Texture2D::createWithImage(image);
    // The label keeps its own reference, released when the texture is replaced or the label is
    // destroyed.
    if (m_texture) m_texture->retain();
    // Turns the offset from the top of the box into one from the bottom, as the node's y runs up:
    // 20 rows at the top of a box of 100 are drawn at y = 80.
    m_textureY = float(boxH - visTop - imgH);
}

void Label::draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) {
    // Also paints again when the texture exists but is no longer valid, which needs no new layout
    // because the lines are still held.
    if (m_dirty || (m_texture && !m_texture->isValid())) renderTexture();
    if (!m_texture) return;
    // White, because the colours are already in the pixels. Only the alphas are left to apply:
    // opacity 128 with text alpha 128 gives 64.
    const Color4B color(255, 255, 255, uint8_t(opacity * m_textColor.a / 255));
    const Size size(float(m_texture->getPixelsWide()), float(m_texture->getPixelsHigh()));
    renderer.drawTexture(m_texture, Rect(Vec2(), size), size,
                         transform.concat(AffineTransform::translation(0, m_textureY)), color,
                         BlendFunc::ALPHA_NON_PREMULTIPLIED);
}

}  // namespace engine
