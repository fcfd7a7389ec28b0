// The unit panel's readout of the selected unit and its armour diagram,
// filtered by what the player knows of the unit.
#include <algorithm>

#include "app/InfoPanel.h"
#include "app/InfoPanelDraw.h"
#include "app/InfoPanelFog.h"
#include "app/InfoPanelTexts.h"
#include "battle/Battle.h"
#include "engine/GGraphic.h"
#include "engine/GString.h"
#include "units/DataTables.h"
#include "units/Functions.h"
#include "units/Infantry.h"
#include "units/Unit.h"
#include "units/Vehicle.h"
#include "units/UnitGeometry.h"

namespace {

// Each readout text is built in this one string just before it is written, so every use resets it
// first.
GString255 sReadoutText; // scratch text of one drawing (the main thread only)

constexpr uint8_t kReadoutWhite = 255;

// The cast is made only when the unit's type tag says vehicle; otherwise the result is null, and
// callers test for that.
Vehicle* ReadoutAsVehicle(Unit* u) {
    return u->mUnitType == kUnitVehicle ? static_cast<Vehicle*>(u) : nullptr;
}

Infantry* ReadoutAsInfantry(Unit* u) {
    return u->mUnitType == kUnitInfantry ? static_cast<Infantry*>(u) : nullptr;
}

// A vehicle whose record (as the player knows it) is of the fixed class.
bool IsFixedClass(Unit* u) {
    Vehicle* v = ReadoutAsVehicle(u);
    return v && v->GetVehicleDataRecord(kKnowIdentified).mClass == 5;
}

// A countdown of 0 or more counts as bailing out; non-vehicles never are.
bool BailingOut(Unit* u) {
    Vehicle* v = ReadoutAsVehicle(u);
    return v && v->mBailOutCountdown >= 0;
}

// The gun the readout names, and its weapon class (0 without one).
void ShownGun(Unit* u, WeaponType* gun, WeaponClass* wclass) {
    *gun = kWeaponNone;
    *wclass = 0;
    // A vehicle names the main weapon of its identified record, and infantry asks the unit itself.
    // When the gun is found in the weapon table, the table's class replaces any class that
    // GetWeaponInfo gave.
    if (Vehicle* v = ReadoutAsVehicle(u)) {
        *gun = v->GetVehicleDataRecord(kKnowIdentified).mMainWeapon;
    } else if (u->mUnitType == kUnitInfantry) {
        u->GetWeaponInfo(gun, wclass, kKnowIdentified);
    }
    if (*gun != kWeaponNone && gWeaponData.Has(*gun)) *wclass = gWeaponData[*gun].mClass;
}

// Gives the index into the three split-state icons: 2 for a unit that is not split, 0 for the
// first half and 1 for the second.
int32_t SplitState(Infantry* inf) {
    if (!inf->mSibling) return 2;
    return inf->mIsFirstHalf ? 0 : 1;
}

} // namespace

// Plates are stored three per aspect, so aspect 1 (side) at location 2 reads slot 5. A null record
// or a slot outside the table gives 0, which DrawArmorBar draws as no bar.
float CombinedArmorAt(const VehicleData* record, int32_t aspect, int32_t location) {
    const int32_t i = 3 * aspect + location;
    if (!record || i < 0 || i >= kArmorSlots) return 0.0f;
    // Counts as a face-hardened plate only when the record has hardness values and this slot's
    // value is negative.
    const bool face = record->mHasHardness && record->mPlateHardness[i] < 0;
    return CombineArmorPlates(static_cast<float>(record->mArmorPlates[i].mThickness),
                              static_cast<float>(record->mAddedPlates[i]), face);
}

// K (the unit's internals are known) and N (its name is shown) are worked out once and passed
// down. Everything below is gated by them and by the contact level vis.
void InfoPanel::DrawUnit(Unit* u) {
    PaintFill();
    InfoBlit(this, mUnitBackground, 0, 0);
    const ViewerFacts v = CurrentViewer();
    const bool K = KnowsInternals(u, v);
    const bool N = ShowsName(u, K, v);
    const int32_t vis = u->VisibleToPlayer(true);
    const bool fixed = IsFixedClass(u);
    const InfoColour c = SideNameColour(u->GetAffiliation());

    if (N) {
        sReadoutText.IStringText("");
        u->GetSergeantName(&sReadoutText, true);
        InfoShadow(this, &sReadoutText, 64, 14, -1, kFontFixed, c.r, c.g, c.b, false);
        sReadoutText.IStringText("");
        u->ConcatID(&sReadoutText);
        InfoShadow(this, &sReadoutText, 250, 14, 0, kFontFixed, c.r, c.g, c.b, false);
    }
    sReadoutText.IStringText("");
    // The unit's name is drawn in every case, and ConcatName is told whether the name plates above
    // were left out.
    u->ConcatName(&sReadoutText, !N);
    InfoShadow(this, &sReadoutText, 445, 14, 1, kFontFixed, c.r, c.g, c.b, false);

    // The experience picture is drawn only at full contact, and only for an experience from 0 to
    // 5, which are the six pictures loaded.
    if (vis == kContactFull && u->mUnitType != kUnitInanimate && !fixed && u->mExperience >= 0 &&
        u->mExperience <= 5)
        InfoBlitCentered(this, mExperiencePictures[u->mExperience], 97, 47, true, false);
    // A false result from DrawStatus ends the readout; this happens for a dead unit that is
    // unseen, abandoned or knocked out.
    if (!DrawStatus(u, K, vis, fixed)) return;

    if (u->mUnitType != kUnitInanimate && vis >= 3) {
        // The first portrait is drawn at full contact, and for infantry also at contact level 4;
        // at any other level of 3 or more the second is drawn.
        const bool first = vis == kContactFull || (u->mUnitType == kUnitInfantry && vis == 4);
        InfoBlit(this, u->mRankPortraits[first ? 0 : 1], 0, 0);
    }
    DrawNationAndStrength(u, K, vis, fixed);
    DrawRightBox(u, K, vis);
    // The ammunition, delay and leadership block needs knowledge of an active unit that is not
    // fixed. Otherwise only the heard and surrendered plaques can appear.
    if (K && u->mActive && !fixed) {
        DrawAmmoDelayLeadership(u, K);
    } else {
        if (vis == kContactHeard) InfoBlitCentered(this, Single(1087), 204, 47, true, false);
        if (u->mSurrendered) InfoBlitCentered(this, Single(1085), 204, 68, true, false);
    }
    DrawPlaceAndOrder(u, K, vis);
    DrawSuppression(u, K, fixed);
    DrawWeaponRows(u, K, vis);
}

// Gives whether DrawUnit goes on. For an active unit it is always true; for an inactive one it is
// true only when the generic dead plaque (1091) is drawn.
bool InfoPanel::DrawStatus(Unit* u, bool K, int32_t vis, bool fixed) {
    (void)fixed;
    const int32_t x = 204, y = 26;
    if (!u->mActive) {
        // A dead unit the player has not seen, or one still shown only by its spot marker to an
        // unknowing viewer, leaves the panel with its name alone.
        if (vis <= 1 || (!K && u->ShowsSpotMarker())) return false;
        if (u->Abandoned()) {
            InfoBlitCentered(this, Single(1047), x, y, true, false);
            return false;
        }
        if (u->UseKnockedOutPhrase()) {
            InfoBlitCentered(this, Single(1049), x, y, true, false);
            return false;
        }
        InfoBlitCentered(this, Single(1091), x, y, true, false);
        return true;
    }
    if (!K) return true;
    Vehicle* veh = ReadoutAsVehicle(u);
    WeaponType gun = kWeaponNone;
    WeaponClass wclass = 0;
    ShownGun(u, &gun, &wclass);
    // The first matching case wins. Bailing out, with men left, comes first, then a knocked-out
    // weapon on a unit with a heavy weapon or guns, then loading, then infantry fatigue. An
    // infantry unit of weapon class 5 skips the loading picture.
    if (veh && veh->mBailOutCountdown >= 0) {
        if (MenInBeing(u) > 0) InfoBlitCentered(this, Single(1055), x, y, true, false);
    } else if (veh && veh->mWeaponKnockedOut &&
               (u->HasHeavyWeapon(kKnowTruth) || veh->GetVehicleDataRecord(kKnowIdentified).mGunCount > 0)) {
        InfoBlitCentered(this, Single(1048), x, y, true, false);
    } else if (u->mLoadTime > 0.0f && u->HasHeavyWeapon(kKnowTruth) &&
               !(u->mUnitType == kUnitInfantry && wclass == 5)) {
        InfoBlitCentered(this, Single(1089), x, y, true, false);
    } else if (u->mUnitType == kUnitInfantry && u->mFatigueState >= 0 && u->mFatigueState <= 4) {
        InfoBlitCentered(this, mFatiguePictures[u->mFatigueState], x, y, true, false);
    }
    return true;
}

// The flag and strength need full contact with a unit that is not fixed. They are drawn for
// infantry, or for any animate unit whose internals are known. A viewer without knowledge also
// needs the unit spotted now.
void InfoPanel::DrawNationAndStrength(Unit* u, bool K, int32_t vis, bool fixed) {
    if (vis != kContactFull || fixed) return;
    if (!(u->mUnitType == kUnitInfantry || (K && u->mUnitType != kUnitInanimate))) return;
    if (!K && !u->IsSpottedNow()) return;
    InfoBlit(this, SmallFlag(u->GetNation()), 58, 26);
    if (u->mActive) {
        sReadoutText.IStringNum(MenInBeing(u));
        InfoWrite(this, &sReadoutText, 94, 35, 1, kFontFixed, kReadoutWhite, kReadoutWhite, kReadoutWhite);
    }
    int32_t lost = u->mCasualties;
    // An unknowing viewer does not see hidden losses: 5 casualties with 2 hidden show 3, and the
    // result never drops below 0.
    if (!K) lost = std::max(lost - u->mHiddenCasualties, 0);
    if (Infantry* inf = ReadoutAsInfantry(u); inf && inf->mSibling)
        lost -= (u->GetOriginalNrMen() + (inf->mIsFirstHalf ? 0 : 1)) / 2;
    if (lost > 0) {
        InfoBlit(this, Single(1006), 103, 26);
        sReadoutText.IStringNum(lost);
        InfoWrite(this, &sReadoutText, 130, 35, 1, kFontFixed, kReadoutWhite, kReadoutWhite, kReadoutWhite);
    }
}

void InfoPanel::DrawRightBox(Unit* u, bool K, int32_t vis) {
    WeaponType gun = kWeaponNone;
    WeaponClass wclass = 0;
    bool showsGun = false;
    if (Vehicle* veh = ReadoutAsVehicle(u); veh && vis >= 3) {
        InfoPaint(this, LongRect{364, 22, 453, 83}, 0, 0, 0);
        // What the viewer knows of it: the true type, the type it is taken
        // for, or the silhouette of its class; the default picture without.
        GGraphic* known = vis >= 3 && vis <= 5 ? veh->mKnowledgePictures[vis - 3] : nullptr;
        InfoBlitCentered(this, known ? known : mDefaultVehiclePicture, 408, 40, true, true);
        DrawArmorDiagram(veh->GetVehicleDataRecord(kKnowIdentified));
        ShownGun(u, &gun, &wclass);
        showsGun = true;
    } else if (u->mUnitType == kUnitInfantry && vis >= 4 && u->mKnowledgePictures[0]) {
        InfoBlit(this, u->mKnowledgePictures[0], 364, 22);
        ShownGun(u, &gun, &wclass);
        showsGun = true;
    } else if (Infantry* inf = ReadoutAsInfantry(u); inf && K && u->mActive) {
        // Each icon stands for up to five grenades, and a negative count counts as none: 12
        // grenades give (12 + 4) / 5 = 3 icons, and 30 or more give the cap of 6.
        const int32_t grenades = std::min((std::max<int32_t>(inf->mGrenades, 0) + 4) / 5, 6);
        GGraphic* grenade = Single(u->GetAffiliation() == kAxis ? 1098 : 1093);
        for (int32_t i = 0; i < grenades; ++i)
            InfoBlitCentered(this, grenade, 363 + 15 * i, 33, false, true);
        int32_t atIcon = 1067;
        switch (inf->mAntitankWeapon) {
        case 166:
        case 167:
        case 168:
        case 169:
            atIcon = 1084;
            break;
        case 262:
            atIcon = 1069;
            break;
        case 263:
            atIcon = 1066;
            break;
        case 264:
            atIcon = 1068;
            break;
        case 265:
            // Type 265 sets icon 0, which Single turns into null, so its shots draw nothing
            // visible.
            atIcon = 0;
            break;
        default:
            break;
        }
        // At most 12 antitank shots and 12 charges are drawn, spaced 22 and 29 pixels apart.
        for (int32_t i = 0; i < std::min<int32_t>(inf->mAntitankShots, 12); ++i)
            InfoBlitCentered(this, Single(atIcon), 362 + 22 * i, 53, false, true);
        GGraphic* charge = Single(inf->UsesDemoCharge() ? 1083 : 1092);
        for (int32_t i = 0; i < std::min<int32_t>(inf->mExplosives, 12); ++i)
            InfoBlitCentered(this, charge, 362 + 29 * i, 73, false, true);
    }
    // The gun is named only where its picture was drawn and its calibre is 7 or more.
    if (showsGun && gun != kWeaponNone && gWeaponData.Has(gun) &&
        static_cast<int32_t>(gWeaponData[gun].mCalibre) >= 7) {
        sReadoutText.IStringText("");
        ConcatGunNameString(&sReadoutText, gun, true);
        InfoWrite(this, &sReadoutText, 408, 78, 0, kFontFixed, kReadoutWhite, kReadoutWhite, kReadoutWhite);
    }
}

void InfoPanel::DrawAmmoDelayLeadership(Unit* u, bool K) {
    Vehicle* veh = ReadoutAsVehicle(u);
    Infantry* inf = ReadoutAsInfantry(u);
    WeaponType gun = kWeaponNone;
    WeaponClass wclass = 0;
    ShownGun(u, &gun, &wclass);
    bool fireMission = false;
    if (u->mSurrendered) {
        InfoBlitCentered(this, Single(1085), 204, 68, true, false);
    } else if (u->mExiting) {
        InfoBlitCentered(this, Single(1086), 204, 68, true, false);
    } else {
        float ratio = -1.0f;
        bool jammed = false;
        bool warning = false;
        int32_t maximum = 0;
        sReadoutText.IStringText("");
        // Reads the unit's maximum into the captured maximum and sets ratio; ratio stays -1 when
        // the maximum is 0 or less, and then no bar is drawn.
        auto ratioOf = [&](int32_t count) {
            u->MaxAllowedAmmo(&maximum);
            // No bar without a maximum to measure against.
            if (maximum > 0) ratio = static_cast<float>(count) / static_cast<float>(maximum);
        };
        if (inf && wclass == 5) {
            const int32_t count = u->mAmmo[0];
            // An observer's fire mission is its area target; until its first
            // rounds are under way (the mission live) it is still a plan.
            if (u->mAreaTarget) {
                // Only load time beyond 6 counts: an aim time of 3 with a load time of 10 gives 3
                // + 4 = 7.
                const float t = u->mAimTime + std::max(0.0f, u->mLoadTime - 6.0f);
                FireMissionText(count, t, u->mMissionLive, &sReadoutText);
                fireMission = true;
            } else {
                sReadoutText.IStringNum(count);
                ratioOf(count);
            }
        } else if (u->HasHeavyWeapon(kKnowTruth) && !(inf && gun == 252)) {
            // A flame vehicle's class-0 count is its fuel, shown last as "f".
            const bool fuel = veh && wclass == 6;
            AmmoCountsText(u->mAmmo, wclass == 6 || wclass == 9, &sReadoutText, fuel);
        } else if (inf) {
            int32_t count = u->mAmmo[0];
            // An aim time of exactly 99 is read as jammed and shows text 1144 instead of a count.
            if (u->mAimTime == 99.0f) {
                sReadoutText.IStringRez(1144);
                jammed = true;
            } else if (count != 0) {
                sReadoutText.IStringNum(count);
            } else if (u->HasLowAmmoStatus()) {
                sReadoutText.IStringRez(1145);
                warning = true;
                // Setting the count to 1 gives the low-ammunition warning a small bar, where a
                // plain 0 draws an empty one.
                count = 1;
            } else {
                sReadoutText.IStringText("0");
            }
            ratioOf(count);
        } else if (veh) {
            // The vehicle's count is the MG class in slot 2, or the sum of slots 0 and 1 when that
            // is empty; no bar is drawn for it.
            int32_t count = u->mMGRounds[2];
            if (count == 0) count = u->mMGRounds[0] + u->mMGRounds[1];
            if (count != 0) sReadoutText.IStringNum(count);
        }
        if (fireMission) InfoBlit(this, Single(1082), 104, 64);
        // With a fire mission its picture takes the left side, so the ammunition label moves from
        // x 150 to 59.
        InfoBlit(this, Single(1019), fireMission ? 59 : 150, 68);
        if (sReadoutText.GetLength() > 0) {
            // The warning text is drawn one pixel lower than the other texts.
            const int32_t y = warning ? 78 : 77;
            if (fireMission)
                InfoWrite(this, &sReadoutText, 107, y, -1, kFontFixed, kReadoutWhite, kReadoutWhite,
                          kReadoutWhite);
            else if (jammed)
                InfoWrite(this, &sReadoutText, 242, y, 0, kFontFixed, kReadoutWhite, kReadoutWhite,
                          kReadoutWhite);
            else
                InfoWrite(this, &sReadoutText, 216, y, 1, kFontFixed, kReadoutWhite, kReadoutWhite,
                          kReadoutWhite);
        }
        if (ratio >= 0.0f) {
            // The bar has end caps at x 222 and 260, and 34 one-pixel columns from 226 to 259
            // between them; AmmoBarPiece chooses each column's piece from the filled count.
            InfoBlit(this, mAmmoBarPieces[0], 222, 65);
            InfoBlit(this, mAmmoBarPieces[1], 260, 65);
            const int32_t filled = AmmoBarFilled(ratio);
            for (int32_t i = 0; i < 34; ++i)
                InfoBlit(this, mAmmoBarPieces[AmmoBarPiece(i, filled)], 226 + i, 65);
        }
    }
    // The split icon is left out during a fire mission, whose text starts at that place.
    if (inf && !fireMission) InfoBlitCentered(this, mSplitStateIcons[SplitState(inf)], 97, 68, true, false);

    if (K && u->IsLeader(nullptr)) {
        struct Place {
            int32_t shift, icon, x, y;
        };
        static const Place kPlaces[4] = {{4, 2, 11, 59}, {2, 3, 35, 59}, {0, 1, 11, 72}, {6, 4, 35, 72}};
        for (const Place& p : kPlaces) {
            // mLeaderSkills packs four 2-bit values, one per place. With 0x21, the value at shift
            // 4 is 2, so icon 2 is drawn at 11,59 over the backing icon 0 one pixel up and left.
            // The value at shift 0 is 1, so icon 1 is drawn at 11,72, and the places with 0 are
            // skipped.
            const int32_t value = (u->mLeaderSkills >> p.shift) & 3;
            if (value == 0) continue;
            if (value == 2) InfoBlit(this, mLeaderIcons[0], p.x - 1, p.y - 1);
            InfoBlit(this, mLeaderIcons[p.icon], p.x, p.y);
        }
    } else if (u->mActive && (inf || veh)) {
        InfoBlit(this, Single(u->InLeadership() ? 1005 : 1004), 0, 58);
    }

    const bool replay = CurrentViewer().state == 8;
    // A negative load time is a countdown: -30 writes text 1146 followed by the time for 30. It
    // needs the unit in good order and not hiding.
    if (u->mLoadTime < 0.0f && u->InGoodOrder() && !u->IsHiding(false)) {
        sReadoutText.IStringRez(1146);
        ConcatTimeString(&sReadoutText, static_cast<int32_t>(-u->mLoadTime));
        InfoWrite(this, &sReadoutText, 205, 56, 0, kFontFixed, kReadoutWhite, kReadoutWhite, kReadoutWhite);
    } else if (veh && !BailingOut(u) && veh->mManeuverTried) {
        InfoBlitCentered(this, Single(1090), 204, 47, true, false);
    } else {
        // Queued delay counts ten per step, and the 0.5 rounds when the value is truncated: 1
        // queued and 2.3 of command delay give 12.8, shown as 12. In replay the delay is 0, so the
        // hiding check below decides.
        const float d = replay ? 0.0f : 10.0f * static_cast<float>(u->mQueuedDelay) + u->mCommandDelay + 0.5f;
        if (d >= 1.0f) {
            InfoBlit(this, Single(1051), 151, 47);
            sReadoutText.IStringNum(static_cast<int32_t>(d));
            InfoWrite(this, &sReadoutText, 217, 56, 0, kFontFixed, kReadoutWhite, kReadoutWhite,
                      kReadoutWhite);
        } else if (u->IsHiding(false)) {
            // Hidden since the turn began, or ordered to hide in this one.
            InfoBlitCentered(this, Single(u->mHidingAtStart ? 1050 : 1052), 204, 47, true, false);
        }
    }
}

void InfoPanel::DrawPlaceAndOrder(Unit* u, bool K, int32_t vis) {
    Vehicle* veh = ReadoutAsVehicle(u);
    Infantry* inf = ReadoutAsInfantry(u);
    const bool fixed = veh && veh->IsFixed();
    // Infantry aboard a transport shows only the transport plaque, provided its internals are
    // known or it is spotted now.
    if (inf && u->mTransport && vis >= 3 && (K || u->IsSpottedNow())) {
        InfoBlitCentered(this, Single(1081), 313, 42, true, true);
    } else if (vis >= 2) {
        int32_t code = -1;
        sReadoutText.IStringText("");
        // The state plaque over the place is drawn after the name's plate,
        // so that the plate never covers it.
        int32_t plaque = 0, plaqueY = 42;
        bool plaqueDown = true;
        // Each plaque case writes the terrain of the occupied place. Only the last case reads the
        // apparent location and draws a terrain picture, for a code from 0 to 31.
        if (inf && K && u->mEmbarkTarget && u->mEmbarkTarget->mSide == u->mSide) {
            // The embark plaque sits higher, at y 25, and is the only plaque not drawn downward.
            plaque = 1080, plaqueY = 25, plaqueDown = false;
            u->GetTerrainStringOcc(&sReadoutText, nullptr);
        } else if (u->mImmobile && u->mActive && vis >= 4 && (inf || (veh && !fixed))) {
            plaque = 1062;
            u->GetTerrainStringOcc(&sReadoutText, nullptr);
        } else if (veh && veh->mBogged && u->mActive && vis >= 4) {
            plaque = 1063;
            u->GetTerrainStringOcc(&sReadoutText, nullptr);
        } else {
            float x = u->mX, y = u->mY;
            u->GetApparentLocation(&x, &y, nullptr);
            u->GetTerrainString(&sReadoutText, x, y, vis >= 2 && u->mZ == 1.0f, &code);
            if (code >= 0 && code < 32) InfoBlit(this, mTerrainPictures[code], 266, 22);
        }
        if (plaque != 0) InfoBlitCentered(this, Single(plaque), 313, plaqueY, true, plaqueDown);
        InfoShadow(this, &sReadoutText, 313, 56, 0, kFontSmall, kReadoutWhite, kReadoutWhite, kReadoutWhite,
                   true);
        if (veh && veh->mFearFlagA && (K || vis >= 3) && !fixed)
            InfoBlitCentered(this, Single(1088), 313, 22, true, false);
        if (K && u->InPlaybackMotion() && u->CanMovePhysically()) {
            const bool replay = CurrentViewer().state == 8;
            // Order 17 is used when the unit has no waypoints; in replay the replayed order is
            // taken. An order text of 0 writes nothing, and -1 picks 1317 for vehicles and 1312
            // for other units.
            int32_t order = 17;
            if (replay)
                order = u->mReplayedOrder;
            else if (u->mNrWaypoints > 0)
                order = u->mWaypoints[0].mOrder;
            const int32_t id = gMovementSpeedChart[order].mOrderTextId;
            if (id != 0) {
                sReadoutText.IStringRez(id == -1 ? (veh ? 1317 : 1312) : id);
                InfoShadow(this, &sReadoutText, 313, 44, 0, kFontSmall, kReadoutWhite, kReadoutWhite,
                           kReadoutWhite, true);
            }
        }
    }
}

void InfoPanel::DrawSuppression(Unit* u, bool K, bool fixed) {
    if (!u->mActive || !K || BailingOut(u) || fixed) return;
    // SuppressionLevel gives the index into the eight suppression pictures, with a separate scale
    // for vehicles.
    const int32_t level = SuppressionLevel(u->mSuppression, u->mUnitType == kUnitVehicle);
    InfoBlitCentered(this, mSuppressionPictures[level], 313, 68, true, false);
    if (Infantry* inf = ReadoutAsInfantry(u); inf && inf->mVulnerable && !u->mSurrendered)
        InfoBlit(this, Single(1078), 348, 67);
}

void InfoPanel::DrawWeaponRows(Unit* u, bool K, int32_t vis) {
    if (!u->mActive || u->mSurrendered || u->mExiting) return;
    Vehicle* veh = ReadoutAsVehicle(u);
    Infantry* inf = ReadoutAsInfantry(u);
    // A vehicle has four rows: the free MG, the main gun, the coaxial MG and the bow MG. Infantry
    // has one row per team, up to kInfantryTeams.
    SmallArmsType types[4] = {kSmallArmsNone, kSmallArmsNone, kSmallArmsNone, kSmallArmsNone};
    int32_t counts[4] = {};
    int32_t rows = 0;
    if (veh && vis >= 3) {
        const VehicleData& r = veh->GetVehicleDataRecord(kKnowIdentified);
        rows = 4;
        const SmallArmsType mgs[4] = {r.mFreeMG, kSmallArmsNone, r.mCoaxMG, r.mBowMG};
        for (int32_t i : {0, 2, 3}) {
            types[i] = mgs[i];
            const MGAmmoClass c = GetMGAmmoType(mgs[i]);
            // MG round counts are filled in only when the internals are known, and only for an
            // ammunition class within the table.
            if (K && c >= 0 && c < kMGAmmoClassCount) counts[i] = u->mMGRounds[c];
        }
        if (r.mMainWeapon != kWeaponNone) {
            // The main-gun row uses picture slot 68 for the Axis and 69 otherwise, or slot 59 for
            // a class-6 weapon. Its count, the sum of the eight ammo slots, needs contact level 4.
            types[1] = u->GetAffiliation() == kAxis ? 68 : 69;
            if (gWeaponData[r.mMainWeapon].mClass == 6) types[1] = 59;
            if (vis >= 4)
                for (int32_t k = 0; k < 8; ++k)
                    counts[1] += u->mAmmo[k];
        }
    } else if (inf && vis == kContactFull) {
        const InfantryData* r = inf->GetInfantryDataRecord(kKnowIdentified);
        rows = r ? std::clamp<int32_t>(r->mNrTeams, 0, kInfantryTeams) : 0;
        for (int32_t i = 0; i < rows; ++i) {
            types[i] = inf->mTeamSmallArms[i];
            counts[i] = inf->mTeamMen[i];
        }
    }
    // Rows are drawn from the bottom up, 21 pixels apart. Infantry teams without men are skipped,
    // but vehicle rows are drawn even with a count of 0.
    for (int32_t i = rows - 1; i >= 0; --i) {
        if (types[i] == kSmallArmsNone || (!veh && counts[i] <= 0)) continue;
        InfoBlit(this, WeaponPicture(types[i]), 455, 21 * i);
        // Vehicle counts are written only with knowledge; infantry team sizes are written at every
        // contact that reaches here.
        if (K || inf) {
            sReadoutText.IStringNum(counts[i]);
            InfoShadow(this, &sReadoutText, 535, 21 * i + 17, 1, kFontFixed, kReadoutWhite, kReadoutWhite,
                       kReadoutWhite, false);
        }
    }
}

void InfoPanel::DrawArmorDiagram(const VehicleData& r) {
    // Without turret armour the top of the diagram is upper-hull location 1 instead of turret
    // location 0.
    const bool T = r.mHasTurretArmor != 0;
    const ArmorQuality q = r.mArmorQuality;
    auto armor = [&](int32_t aspect, int32_t location) {
        return static_cast<int32_t>(CombinedArmorAt(&r, aspect, location));
    };
    auto slope = [&](int32_t aspect, int32_t location) {
        return static_cast<int32_t>(r.mArmorPlates[3 * aspect + location].mSlope);
    };
    auto bar = [&](bool horizontal, int32_t thickness, int32_t x, int32_t y, int32_t length, int32_t aspect,
                   int32_t location, ArmorQuality quality) {
        DrawArmorBar(horizontal, thickness, x, y, length, armor(aspect, location), slope(aspect, location),
                     quality);
    };
    // Side view: the top (turret or upper hull), the upper and lower hull.
    const int32_t topLocation = T ? 0 : 1;
    const int32_t P = r.mTurretShape[0], Q = r.mTurretShape[1];
    // The top bar is one 50-pixel bar when that location has no armour or both turret shape values
    // are positive. It is two 15-pixel bars when both are 0, and two 22-pixel bars otherwise.
    if (armor(1, topLocation) == 0 || (P > 0 && Q > 0)) {
        bar(true, 1, 19, 1, 50, 1, topLocation, q);
    } else if (P == 0 && Q == 0) {
        bar(true, 1, 19, 1, 15, 1, topLocation, q);
        bar(true, 1, 54, 1, 15, 1, topLocation, q);
    } else {
        bar(true, 1, 19, 1, 22, 1, topLocation, q);
        bar(true, 1, 47, 1, 22, 1, topLocation, q);
    }
    if (T) bar(true, 1, 9, 33, 70, 1, 1, q);
    // The lower-hull bar has thickness 0, so it is 2 pixels tall.
    bar(true, 0, 13, 37, 62, 1, 2, q);
    // Front (right) and rear (left) ends.
    for (int32_t aspect : {0, 2}) {
        const int32_t x = aspect == 0 ? 84 : 1;
        // The front is drawn at x 84 and the rear at x 1. With a turret each end has three
        // segments, 11, 14 and 9 pixels long at y 2, 14 and 29. Without one it has two, 22 and 13
        // long at y 2 and 25.
        bar(false, 2, x, 2, T ? 11 : 22, aspect, topLocation, aspect == 0 && T ? 0 : q);
        if (T) bar(false, 2, x, 14, 14, aspect, 1, q);
        if (T)
            bar(false, 2, x, 29, 9, aspect, 2, q);
        else
            bar(false, 2, x, 25, 13, aspect, 2, q);
    }
}
