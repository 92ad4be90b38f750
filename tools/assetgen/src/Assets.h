#pragma once
// The groups of generated assets. Each group draws its files and hands them to the Output, which writes
// them under the Resources folder and remembers what was written (for the contact sheet and the summary).

#include <string>
#include <vector>

#include "Canvas.h"
#include "Png.h"

namespace assetgen {

class Output {
public:
    explicit Output(std::string root) : m_root(std::move(root)) {}

    // rel is a path under the root, such as "ui/common/main_bg.png".
    void png(const Canvas& canvas, const std::string& rel, const PngOptions& options = {});
    void text(const std::string& rel, const std::string& content);

    const std::vector<std::string>& pictures() const { return m_pictures; }
    const std::vector<std::string>& files() const { return m_files; }
    const std::string& root() const { return m_root; }
    bool ok() const { return m_errors.empty(); }
    const std::vector<std::string>& errors() const { return m_errors; }

private:
    std::string m_root;
    std::vector<std::string> m_pictures;
    std::vector<std::string> m_files;
    std::vector<std::string> m_errors;
};

void makeBackgrounds(Output& out);  // main_bg, GK_beijing, logo, balloon
void makeButtons(Output& out);      // every button picture, the dialog box, navigation bar
void makeLesson(Output& out);       // writing sheet, illustration frame, guide markers
void makeRecords(Output& out);      // record bubbles, page dots, cover placeholder
void makeFigures(Output& out);      // animated figure and fireworks
void makeLevels(Output& out);       // level path pictures, station files, station markers
void makeLoading(Output& out);      // loading background and the 68 spinner frames
void makeParticles(Output& out);    // sparkle texture and its particle plist
void makeServer(Output& out);       // the maker's server for local runs (documents, icons, banners)

// Draws every picture written so far into one labelled sheet at path.
bool makeContactSheet(const Output& out, const std::string& path, std::string& error);
// Writes mock screens (menu, dialog, lesson, records) built from the pictures under resources into dir.
bool makePreviews(const std::string& resources, const std::string& dir, std::string& error);
// Checks the interface files under root; prints each failure and "N passed, M failed"; 0 when all pass.
int checkResources(const std::string& root);

}  // namespace assetgen
