// The graphics a unit owns: what the base makes for every kind (its nation's
// textures in the map's table), and the freeing of everything the kinds make.
#include <algorithm>

#include "battle/Battle.h"
#include "engine/G3DBridge.h"
#include "engine/GGraphic.h"
#include "map/Map.h"
#include "units/BattleLight.h"
#include "units/Unit.h"

void Unit::MakeTextures(bool) {
    if (gBattle && gBattle->mMap) gBattle->mMap->MakeNationalTextures(GetNation());
}

void MakeTexturesInBattleLight(Unit* u) {
    float kept[3];
    Bridge3D::LightFactors(kept);
    if (gBattle) {
        const ColorRGB& c = gBattle->mLightColor;
        const float light[3] = {c.red, c.green, c.blue};
        Bridge3D::SetLightFactors(light);
    }
    u->MakeTextures(false);
    Bridge3D::SetLightFactors(kept);
}

void Unit::DeleteTextures() {
    FreeOwnGraphics();
}

void Unit::NullifyTextures(bool deleteThem) {
    if (deleteThem) {
        DeleteTextures();
        return;
    }
    ForEachGraphicSlot([](GGraphic*& g) { g = nullptr; });
}

void Unit::FreeOwnGraphics() {
    // Sets of one unit may share a graphic (a type believed to be itself):
    // each is freed once.
    GGraphic* held[kGraphicSlots];
    size_t n = 0;
    ForEachGraphicSlot([&](GGraphic*& g) {
        if (g && std::find(held, held + n, g) == held + n) held[n++] = g;
        g = nullptr;
    });
    for (size_t i = 0; i < n; ++i)
        delete held[i];
}
