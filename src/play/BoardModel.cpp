#include "play/BoardModel.h"

#include <cmath>

namespace ts {

namespace {
struct Family {
    const char* name;
    int count;
};
// In face-id order: ids 1-9 bamboo, 10-18 dot, 19-21 dragon, 22-25 flower, 26-29 season,
// 30-38 simbol, 39-42 wind.
constexpr Family kFamilies[] = {{"bamboo", 9}, {"dot", 9},    {"dragon", 3}, {"flower", 4},
                                {"season", 4}, {"simbol", 9}, {"wind", 4}};
}  // namespace

const char* SizeForTileCount(size_t tiles) {
    for (const BoardSize& s : kBoardSizes)
        if (tiles <= s.maxTiles) return s.name;
    return kBoardSizes.back().name;
}

FaceTable MakeFaceTable() {
    FaceTable t;
    int id = 1;
    for (const Family& f : kFamilies)
        for (int i = 1; i <= f.count; ++i, ++id) t[std::to_string(id)] = std::string(f.name) + "_" + std::to_string(i);
    return t;
}

std::string FaceImage(const FaceTable& table, int id) {
    auto it = table.find(std::to_string(id));
    return it == table.end() ? std::string() : it->second;
}

int GroupOfImage(const std::string& imageName) {
    int group = 0;
    if (imageName.find("flower") != std::string::npos) group = 2;
    if (imageName.find("season") != std::string::npos) group = 3;
    return group;
}

std::string FormPath(const std::string& size, int number) {
    return "Prefabs/Forms/" + size + "/" + size + std::to_string(number);
}

std::string TileImagePath(int tileSet, const std::string& imageName) {
    return "Images/Bones/" + std::to_string(tileSet) + "/" + imageName;
}

std::string FormatTime(float seconds) {
    // Whole milliseconds first, as a clock would show them; negative times read as zero.
    long long ms = std::llround(static_cast<double>(seconds) * 1000.0);
    if (ms < 0) ms = 0;
    int minutes = static_cast<int>((ms / 60000) % 60);
    int secs = static_cast<int>((ms / 1000) % 60);
    // Two digits each, written out by hand: the clock label asks for this every frame.
    const char text[] = {static_cast<char>('0' + minutes / 10), static_cast<char>('0' + minutes % 10), ':',
                         static_cast<char>('0' + secs / 10), static_cast<char>('0' + secs % 10)};
    return {text, sizeof text};
}

}  // namespace ts
