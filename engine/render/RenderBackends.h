#pragma once
// The render side's back ends as the engine sees them: every other file sees only the interfaces
// (Renderer, FontBackend, ImageCodec). The engine itself makes only the null ones; a program
// installs the back ends it draws, types and decodes pictures with once, at start-up, before
// anything is drawn (the SDL set is engine/render/sdl/SdlBackends.h).
//   Renderer: the null renderer, which draws nothing, for runs that only need the logic, made here;
//     a window or an offscreen canvas (--headless, tests, benchmarks) by the installed set.
//     The host asks for one kind and installs it in the Director.
//   Fonts and pictures: the installed set's; until a set is installed, the null font back end
//     (fixed metrics, no glyphs) and the null codec (refuses every picture), so a program that
//     chose none still lays out text and fails soft on pictures.

#include <memory>
#include <string>

#include "engine/render/Renderer.h"

namespace engine {

class FontBackend;
class ImageCodec;

enum class RendererKind {
    Window,     // a resizable window of width x height; the canvas is the largest allowed shape
                // inside it (CanvasFit::canvasFor)
    Offscreen,  // a canvas of width x height drawn into memory
    Null,       // a canvas of width x height that nothing is drawn into
};

// What a program draws, types and decodes pictures with. A missing entry leaves the null back end.
struct RenderBackendSet {
    // Makes the Window and Offscreen kinds; nullptr, with a log line, when it cannot.
    std::unique_ptr<Renderer> (*renderer)(RendererKind kind, int width, int height,
                                          const std::string& title) = nullptr;
    std::unique_ptr<FontBackend> (*fonts)() = nullptr;
    std::unique_ptr<ImageCodec> (*pictures)() = nullptr;
};

// Installs the program's set (main thread, at start-up: fonts and a codec already handed out stay).
void installRenderBackends(const RenderBackendSet& set);

// The renderer of that kind; nullptr, with a log line, when it cannot be made (no display, no
// memory, a size below 1, no back end installed for the kind). `title` names a window.
std::unique_ptr<Renderer> createRenderer(RendererKind kind, int width, int height,
                                         const std::string& title = std::string());

// The defaults that FontBackend::get() and ImageCodec::get() install when nothing else was: the
// installed set's, or the null ones.
std::unique_ptr<FontBackend> createFontBackend();
std::unique_ptr<ImageCodec> createImageCodec();

}  // namespace engine
