#pragma once
// Text in a TrueType font. Lines break at '\n' and, when the dimensions give a width, wherever the
// next character would not fit (between words for Latin text). Content size: the dimensions where
// given, otherwise the widest line by lines x line height, from the font's real metrics. Text outside
// the dimensions is cut off. Anchor point (0.5, 0.5).
// A font that cannot be opened gives an empty label (a log line; it keeps its dimensions and draws
// nothing).

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace engine {

class Font;
class Texture2D;

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

class Label : public Node {
public:
    static Label* create();
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::ZERO,
                                TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    // fontName may be a font file; otherwise the app font "fonts/hkww.ttf", then the system's CJK
    // and Latin fonts are tried.
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    bool init() override;

    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    void setFontFile(const std::string& fontFile);
    const std::string& getFontFile() const { return m_fontFile; }
    void setFontSize(float size);  // pixels
    float getFontSize() const { return m_fontSize; }
    bool hasFont() const { return m_font != nullptr; }

    void setDimensions(float width, float height);
    Size getDimensions() const { return m_dimensions; }
    void setWidth(float width) { setDimensions(width, m_dimensions.height); }
    void setHorizontalAlignment(TextHAlignment a);
    TextHAlignment getHorizontalAlignment() const { return m_hAlignment; }
    void setVerticalAlignment(TextVAlignment a);
    TextVAlignment getVerticalAlignment() const { return m_vAlignment; }
    void setAlignment(TextHAlignment h, TextVAlignment v);
    // Renders the text's picture now if it changed, instead of at the next draw (a screen built in
    // a quiet frame spares its first frame the glyphs and the picture: a few ms for a wide title).
    void prepareTexture() {
        if (m_dirty) renderTexture();
    }

    // Glyph colour, multiplied with the node colour; its alpha with the opacity.
    void setTextColor(const Color4B& color);
    void setColor(const Color3B& color) override;
    const Color4B& getTextColor() const { return m_textColor; }

    int getLineHeight() const;  // 0 without a font
    size_t getStringNumLines() const { return m_lines.size(); }
    const std::vector<std::string>& getLines() const { return m_lines; }

    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) override;

    ~Label() override;

protected:
    Label() = default;
    void relayout();
    void renderTexture();

    std::string m_text;
    std::string m_fontFile;
    float m_fontSize = 12;
    std::shared_ptr<Font> m_font;
    Size m_dimensions;
    TextHAlignment m_hAlignment = TextHAlignment::LEFT;
    TextVAlignment m_vAlignment = TextVAlignment::TOP;
    Color4B m_textColor = Color4B::WHITE;

    std::vector<std::string> m_lines;
    std::vector<int> m_lineWidths;
    Texture2D* m_texture = nullptr;  // retained; the visible rows of the text, rebuilt when dirty
    float m_textureY = 0;            // local y of the texture's bottom edge
    Color3B m_bakedColor;            // the glyph colour in the texture's pixels
    bool m_dirty = true;
};

}  // namespace engine
