// Declarations shared by the artgen parts.
#pragma once

#include "Canvas.h"

#include <cstdint>
#include <string>
#include <vector>

namespace art {

// Tile image geometry at 256 pixels per world unit: the face (0.7 x 0.88 world units)
// sits at the top right; the body's thickness shows as a band on the left and bottom, as deep as
// the board draws one layer above another (0.09 x 0.1 world units), so a stack shows an edge a layer.
constexpr int kBandX = 23, kBandY = 26;
constexpr int kTileW = 179 + kBandX, kTileH = 226 + kBandY;
constexpr float kFaceX = kBandX, kFaceY = 0, kFaceW = kTileW - kBandX, kFaceH = kTileH - kBandY;

// The 42 image names of the face table, in face-id order.
const std::vector<std::string>& faceNames();

// The tile sets: 1 ivory, 2 jade, 3 high contrast, 4 the reading set (ReadingTiles.cpp).
constexpr int kTileSets = 4, kReadingSet = 4;

// A whole tile of a set (1..kTileSets); an empty name gives the tile with no face.
Canvas makeTile(int set, const std::string& name);
// The soft shadow a tile casts on what lies below it: the face's outline, blurred, in black
// (kShadowMargin pixels of blur around the face on every side).
constexpr int kShadowMargin = 16;
Canvas makeTileShadow();
// The band of a tile's body (its thickness, the face left out) in white, the tile's size.
Canvas makeTileBand();

// The hint's glow around a tile, kHintPad pixels wider than the tile on each side.
constexpr int kHintPad = 14;
Canvas makeHintGlow();
// The same outline in orange, around the tiles that hold a tapped blocked tile.
Canvas makeHeldGlow();

// The reading set's body colours and faces.
struct BodyColours {
    Col faceTop, faceBottom, edge, bandNear, bandFar;
};
BodyColours readingBody();
void drawReadingFace(Canvas& c, const std::string& family, int n);

constexpr int kBackgroundW = 1280, kBackgroundH = 800;
Canvas makeBackground(int theme, int w = kBackgroundW, int h = kBackgroundH);

// Writes every screen-art image into dir (Images/UI).
bool writeUi(const std::string& dir);
// Packs the tile sets (with the bare tile) and the screen art already written under root into
// Images/Atlas/ pages and their index, Images/Atlas/index.json.
bool writeAtlases(const std::string& root);
// The house ads network's full-screen cards (Images/HouseAds) and the promotion panel's art
// (Images/Promo).
bool writeHouseAds(const std::string& dir);
bool writePromoUi(const std::string& dir);
// The pictures of the demonstration promotion feed (icon.png, image.png).
bool writePromoFeedPictures(const std::string& dir);
// Writes the sound effects and the music loop into dir (Sounds).
bool writeSounds(const std::string& dir);
// The music loop as the bytes of its WAV file (the browser build makes it in the page).
std::vector<uint8_t> musicWav();

// The application icon, size x size pixels (16 to 512).
Canvas makeIcon(int size);

// A small stacked board of tiles drawn from a set, for previews and the contact sheet.
Canvas makeMiniBoard(int set, float scale, int seed);

} // namespace art
