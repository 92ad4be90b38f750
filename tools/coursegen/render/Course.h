#pragma once
// The renderer's view of the course, read from the job file that gen.js writes.
#include <string>
#include <vector>

struct DemoPoint {
    int direction = 0, x = 0, y = 0, total = 0;  // half-pixels of the character picture
};

struct GuidePoint {
    int angle = 0, x = 0, y = 0,
        type = 0;  // top-left corner in half-pixels; type 0 start, 1 middle, 2 end, 3 hint
};

struct Stroke {
    std::vector<double> outline;  // 0 x y move, 1 x y line, 2 x1 y1 x2 y2 x y cubic, 3 close; sheet pixels
    std::vector<DemoPoint> demo;
    std::vector<GuidePoint> guides;
};

struct CardWord {
    std::string word, pinyin;
};

struct Character {
    int index = 0;
    std::string key, stem, character, pinyin, jyutping;
    std::vector<unsigned> emoji;
    std::vector<CardWord> words;  // the word card of a character without a picture
    std::vector<Stroke> strokes;
};

// Reads the job file (the characters and the reading font's path); prints the reason and returns
// false on a malformed one.
bool readCourse(const std::string& path, std::vector<Character>& out, std::string& readingFont);
