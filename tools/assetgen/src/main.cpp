// assetgen: regenerates lianzi's interface pictures, level stations and particle file under Resources/.
//   assetgen --out DIR [--server-out DIR] [--contact FILE] [--preview DIR] [--only GROUP]
//   assetgen --check DIR      checks sizes, scale-9 caps and station files of an existing Resources folder
// The group "server" writes the maker's server documents and pictures into --server-out (default: the
// folder "server" beside DIR). The sounds are made by sounds/make_sounds.sh (sox, lame);
// tools/assetgen/run calls both.

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#ifdef ASSETGEN_HAVE_OPENMP
#include <omp.h>
#endif

#include "Assets.h"
#include "Fonts.h"

namespace assetgen {

void Output::png(const Canvas& canvas, const std::string& rel, const PngOptions& options) {
    std::string error;
    if (!savePng(canvas, m_root + "/" + rel, options, error)) {
        m_errors.push_back(error);
        return;
    }
    m_pictures.push_back(rel);
    m_files.push_back(rel);
}

void Output::text(const std::string& rel, const std::string& content) {
    const std::string path = m_root + "/" + rel;
    std::string error;
    if (!makeParentDirs(path, error)) {
        m_errors.push_back(error);
        return;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << content;
    if (!file) {
        m_errors.push_back("cannot write " + path);
        return;
    }
    m_files.push_back(rel);
}

}  // namespace assetgen

int main(int argc, char** argv) {
    using namespace assetgen;
    std::string out, serverOut, contact, preview, only;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--check" && i + 1 < argc) {
            return checkResources(argv[i + 1]);
        } else if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (arg == "--server-out" && i + 1 < argc) {
            serverOut = argv[++i];
        } else if (arg == "--contact" && i + 1 < argc) {
            contact = argv[++i];
        } else if (arg == "--preview" && i + 1 < argc) {
            preview = argv[++i];
        } else if (arg == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else {
            std::cerr << "usage: assetgen --out RESOURCES_DIR [--server-out SERVER_DIR] [--contact "
                         "SHEET.png] [--preview DIR] [--only GROUP]\n"
                         "       assetgen --check RESOURCES_DIR\n";
            return 2;
        }
    }
    if (out.empty()) {
        std::cerr << "assetgen: --out is required\n";
        return 2;
    }
#ifdef ASSETGEN_HAVE_OPENMP
    // Palette search split over threads sums in a thread-dependent order: keep it to one thread so the
    // pictures are byte-identical whatever the number of cores.
    omp_set_num_threads(1);
#endif
    std::string error;
    if (!openFonts(error)) {
        std::cerr << "assetgen: " << error << "\n";
        return 1;
    }
    Output output(out);
    struct Group {
        const char* name;
        void (*make)(Output&);
    } groups[] = {
        {"backgrounds", makeBackgrounds}, {"buttons", makeButtons},     {"lesson", makeLesson},
        {"records", makeRecords},         {"figures", makeFigures},     {"levels", makeLevels},
        {"loading", makeLoading},         {"particles", makeParticles},
    };
    for (const Group& g : groups) {
        if (!only.empty() && only != g.name) continue;
        g.make(output);
    }
    // The server's files are not interface assets: they go to their own folder and stay off the
    // contact sheet.
    if (serverOut.empty()) serverOut = out + "/../server";
    Output serverOutput(serverOut);
    if (only.empty() || only == "server") makeServer(serverOutput);
    int status = 0;
    for (const Output* o : {&output, &serverOutput}) {
        for (const std::string& e : o->errors()) {
            std::cerr << "assetgen: " << e << "\n";
            status = 1;
        }
    }
    if (!contact.empty() && !makeContactSheet(output, contact, error)) {
        std::cerr << "assetgen: contact sheet: " << error << "\n";
        status = 1;
    }
    if (!preview.empty() && !makePreviews(out, preview, error)) {
        std::cerr << "assetgen: preview: " << error << "\n";
        status = 1;
    }
    if (only != "server")
        std::cout << "assetgen: wrote " << output.files().size() << " files under " << out << "\n";
    if (!serverOutput.files().empty())
        std::cout << "assetgen: wrote " << serverOutput.files().size() << " files under " << serverOut
                  << "\n";
    closeFonts();
    return status;
}
