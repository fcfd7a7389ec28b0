// The map view: drawing with its status lines, picking and the mouse.
#include "app/MapView.h"
#include "engine/G3DBridge.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "app/Editor.h"
#include "app/GRadioInputView.h"
#include "app/MVApplication.h"
#include "app/MapViewLines.h"
#include "app/PlayerMenu.h"
#include "battle/Battle.h"
#include "battle/Campaign.h"
#include "battle/UnitList.h"
#include "draw/DrawSettings.h"
#include "engine/GGroup.h"
#include "engine/GKernel.h"
#include "engine/GOLTA.h"
#include "engine/GOLTAFont.h"
#include "map/Map.h"
#include "platform/Surface16.h"
#include "renderer/GGraph3D.h"
#include "units/Unit.h"
#include "units/Vehicle.h"

// Draw sets this before drawing the map and checks it after; if the map drawing cleared it, no
// overlays are drawn.
extern bool sMapDrawn;

namespace {

int32_t sFallbackState = 0; // the state when no application runs

// DrawStatusLines drops SetMessage's text once ClockTime has run more than this past mMessageTime.
constexpr uint32_t kMessageMs = 1500;
// The playback state of a paused playback (the pause button's command).
constexpr int32_t kPlaybackPausedState = 13;

UnitList* MapViewUnits() {
    return gBattle ? gBattle->mUnits : nullptr;
}

Unit* MapViewSelectedUnit() {
    return gBattle ? gBattle->mSelectedUnit : nullptr;
}

void Select(Unit* unit) {
    if (gBattle) gBattle->SetSelectedUnit(unit);
}

// The player's preference (key Y) leaves passengers out of Shift, platoon
// and box selection.
bool ExcludesPassengers() {
    MVApplication* app = TheApp();
    return app && app->mPrefs[kPrefExcludePassengers] != 0;
}

// A TCP/IP turn takes no orders once GO is pressed (until the next orders
// phase), nor when it was reloaded from its auto-save.
bool OrdersProhibitedByTCPIP() {
    MVApplication* app = TheApp();
    return app && app->ProhibitOrdersDueToTCPIP();
}

// The side comes from the application when there is one, else from the battle host; a null unit is
// never own.
bool IsOwn(Unit* unit) {
    MVApplication* app = TheApp();
    const Affiliation side = app ? app->ViewingSide() : (gBattle ? gBattle->Host()->ViewingSide() : 0);
    return unit && unit->IsOwnUnit(side);
}

Affiliation MapViewSide() {
    return gBattle ? gBattle->Host()->ViewingSide() : 0;
}

// Resets the selection mark of every unit in the battle's list to 0.
void ClearAllMarks() {
    if (UnitList* units = MapViewUnits())
        for (int32_t i = 0; i < units->GetCount(); ++i)
            if (Unit* u = units->GetUnit(i)) u->mSelectionMark = 0;
}

// Every unit linked to the leader in either command link joins the selection.
void MarkPlatoon(Unit* leader) {
    UnitList* units = MapViewUnits();
    if (!units) return;
    for (int32_t i = 0; i < units->GetCount(); ++i) {
        Unit* u = units->GetUnit(i);
        // Units already marked 2 are skipped; the leader itself is marked by the caller.
        if (!u || u->mSelectionMark == 2) continue;
        if (u->mHQ != leader && u->mPlatoonHQ != leader) continue;
        if (!u->CanReceiveOrders()) continue;
        if (ExcludesPassengers() && u->IsPassenger(false)) continue;
        u->mSelectionMark = 2;
    }
}

// Draws the map; while the battle computes (a turn, or the computer's
// planning) the camera does not shake and a screen update leaves the
// program's generator as it found it, so that a seeded turn stays the same
// with and without a screen.
void DrawMapQuietly(Map* map) {
    const bool computing = gBattle && (gBattle->mComputing || gBattle->mAIThinking);
    if (!computing) {
        map->DrawMap();
        return;
    }
    // The scenery's own touches (smoke puffs, scattered doodads) may draw
    // too: the generator is put back as it was.
    const float shake = map->mShake;
    // The shake and the generator state are saved before drawing and put back after, in that
    // order, so the computation sees exactly the values it had.
    const uint32_t generator = GetRandomState();
    map->mShake = 0.0f;
    map->DrawMap();
    map->mShake = shake;
    SeedRandomGenerator(generator);
}

} // namespace

// Without an application the state lives in sFallbackState, so the view's state machine still
// works.
int32_t MapViewState() {
    MVApplication* app = TheApp();
    return app ? app->mState : sFallbackState;
}

void SetMapViewState(int32_t state) {
    if (MVApplication* app = TheApp())
        app->SetState(state);
    else
        sFallbackState = state;
}

// ------------------------------------------------------------------ drawing

void MapView::Draw() {
    if (!mMap) return;
    sMapDrawn = true;
    // One drawn frame moves the figures once; a pick pass is no frame.
    if (gBattle && gBattle->mMap == mMap && !(g3D && g3D->mPickPass != 0)) gBattle->AdvanceAnimations();
    DrawMapQuietly(mMap);
    // A pick pass stops after the map, so lines, status text and subviews are drawn only in a real
    // frame.
    if (!sMapDrawn || (g3D && g3D->mPickPass != 0)) return;
    // Target and command lines belong only to a selected unit the player can perceive.
    if (Unit* s = MapViewSelectedUnit(); s && s->VisibleToPlayer(false) != kContactNone) {
        s->DrawTargetLine(true);
        s->DrawIncomingTargetLines();
        // Command lines for a unit of the viewer's side byte (not the
        // ownership a surrender turns round), or any unit in the editor.
        if ((s->mSide != 0) == (MapViewSide() == kAxis) || gEditor) s->DrawHQLines();
    }
    DrawInteractionLine(mMap, MapViewState());
    // The cyan frame of a box selection comes from the map's multiselect rectangle, which
    // DoMouseTrack feeds with the pointer.
    if (MapViewState() == kStateBoxSelect) {
        LongRect r;
        mMap->GetMultiselectRect(&r);
        FrameRectangle(&r, static_cast<int16_t>(MakeRGB565(0, 255, 255)));
    }
    DrawStatusLines();
    DrawRadioLines(this);
    // Queued strings are flushed after all status and radio lines and before the subviews draw
    // over them.
    Bridge3D::FlushStrings();
    // The views over the map: the orders menu, the unit balloon, the hot-key
    // window.
    DrawSubviews();
}

void MapView::DrawStatusLines() {
    const int32_t cx = GetWidth() / 2;
    const int32_t state = MapViewState();
    // Ground conditions 6 to 8 change the colour of the lower status lines from 255,255,180 to
    // 0,205,180.
    const bool snow = gBattle && gBattle->mGroundCondition >= 6 && gBattle->mGroundCondition <= 8;
    GString255 line;
    // The top line shows at most one text, in this order: a message, the waypoint count, the setup
    // hint, the camera lock.
    if (mMessageShown) {
        // Expiry is noticed here, so the message is still drawn in the frame that expires it; an
        // empty message draws nothing but still holds back the other top lines until it expires.
        if (ClockTime() - mMessageTime > kMessageMs) mMessageShown = false;
        line.Concat(&mMessage);
    } else if ((state == kStateMoveOrder || state == kStateMoveOrder29) && MapViewSelectedUnit() &&
               !gBattle->mMultiSelection &&
               MapViewSelectedUnit()->AvailableWaypoints(mMap->mCurrentOrder) <= 1) {
        // Shown only for a single selection with at most one waypoint left, for example text 1803
        // followed by 1 or 0.
        line.IStringRez(1803);
        line.ConcatNum(MapViewSelectedUnit()->AvailableWaypoints(mMap->mCurrentOrder));
    } else if (gBattle && gBattle->mSetupPhase) {
        line.IStringRez(1301);
    } else if (mMap->mLockedUnit) {
        line.IStringRez(1302);
    }
    if (line.GetLength() > 0)
        ShadowString(&line, cx, 15, 0, static_cast<GOLTAFont>(0), 255, 255, 150, 0, 0, 0, true);

    MVApplication* app = TheApp();
    const uint8_t pr = snow ? 0 : 255, pg = snow ? 205 : 255, pb = 180;
    int32_t tcpString = 0;
    // Each listed TCP/IP phase picks one text for the second line; an unlisted phase leaves
    // tcpString at 0 and the placing line is drawn instead.
    if (app && app->mConnectionType == 2) {
        switch (app->mTCPIPPhase) {
        case 2:
            tcpString = 1715;
            break;
        case 4:
            tcpString = 1686;
            break;
        case 7:
        case 13:
            tcpString = 1682;
            break;
        case 8:
            tcpString = 1683;
            break;
        case 9:
        case 10:
        case 11:
        case 20:
            tcpString = 1684;
            break;
        case 12:
        case 21:
            tcpString = 1685;
            break;
        case 14:
            tcpString = 1699;
            break;
        case 15:
            tcpString = 1696;
            break;
        case 16:
            tcpString = 1697;
            break;
        case 17:
            tcpString = 1708;
            break;
        case 18:
            tcpString = 1698;
            break;
        case 22:
            tcpString = 1695;
            break;
        default:
            break;
        }
    }
    if (tcpString != 0)
        ShadowStringRez(tcpString, cx, 30, 0, static_cast<GOLTAFont>(0), pr, pg, pb, 0, 0, 0, true);
    else
        DrawPlacingLine(cx);
    if (app && app->mConnectionType == 2) DrawTurnClockLines(app, cx, pr, pg, pb);
}

// A player's GO stops his clock while it runs (mClockWasRunning): the time
// limit is then ignored for him for the rest of the turn. The clock counts as
// switched off only when it neither runs nor is ignored, as after both
// players agreed to pause it.
int32_t TurnClockLines(MVApplication* app, TurnClockLine* lines) {
    if (!app || app->mConnectionType != 2) return 0;
    int32_t count = 0;
    const int32_t phase = app->mTCPIPPhase;
    // A running clock has a nonzero start; a clock stopped by this player's GO counts as ignored.
    const bool runs = app->mTurnClockStart != 0;
    const bool ignored = !runs && app->mClockWasRunning;
    // No clock lines without a positive limit or in phases 3 and 4.
    if (app->mTurnTimeLimit > 0 && phase != 3 && phase != 4) {
        if (runs) {
            const uint32_t t = app->TCPIPTimeRemaining();
            const bool setup = gBattle && gBattle->mSetupPhase;
            // The countdown appears only while time is left and it is no more than a thousandth of
            // mTurnTimeLimit, or at any time in setup; a limit of 120000 shows it from 120 down.
            if (t > 0 && (t <= static_cast<uint32_t>(app->mTurnTimeLimit / 1000) || setup))
                lines[count++] = {1689, 45};
        } else if (!ignored && !(gBattle && gBattle->mComputing) && (phase < 14 || phase > 18)) {
            lines[count++] = {1718, 45};
        }
    }
    // At most three entries are written, so the caller's four-entry array always holds them; the
    // pause line moves from 60 to 75 when the reload warning takes 60.
    if (app->mAutoSaveReloading) lines[count++] = {1693, 60};
    if ((runs || ignored) && (app->mOwnPauseRequest || app->mPeerPause))
        lines[count++] = {app->mOwnPauseRequest ? 1714 : 1716, app->mAutoSaveReloading ? 75 : 60};
    return count;
}

// The turn clock of a TCP/IP game, the auto-save reload warning and the
// pause requests.
void MapView::DrawTurnClockLines(MVApplication* app, int32_t cx, uint8_t pr, uint8_t pg, uint8_t pb) {
    const auto font = static_cast<GOLTAFont>(0);
    TurnClockLine lines[4];
    const int32_t count = TurnClockLines(app, lines);
    for (int32_t i = 0; i < count; ++i) {
        const TurnClockLine& line = lines[i];
        if (line.text == 1689) {
            // The time is read again here, so the drawn number may differ from the one
            // TurnClockLines tested.
            const uint32_t t = app->TCPIPTimeRemaining();
            GString63 text;
            text.IStringRez(1689);
            text.ConcatNum(static_cast<int32_t>(t));
            // At 15 or less the green and blue fall from 220 to 125.
            const uint8_t g = t <= 15 ? 125 : 220;
            // Drawn left-justified 70 to the left of the centre, with the remaining time appended.
            ShadowString(&text, cx - 70, line.y, -1, font, 255, g, g, 0, 0, 0, true);
        } else if (line.text == 1718) {
            ShadowStringRez(1718, cx, line.y, 0, font, 255, 200, 200, 0, 0, 0, true);
        } else {
            ShadowStringRez(line.text, cx, line.y, 0, font, pr, pg, pb, 0, 0, 0, true);
        }
    }
}

// Crater and foxhole placing, the first tips, or the foxhole offer.
void MapView::DrawPlacingLine(int32_t cx) {
    MVApplication* app = TheApp();
    const int32_t s = mMap->PlacingStatus();
    if (s != 0) {
        GString255 text;
        // The placing status picks text 1999 plus the status; status 5 gives 2004, followed by the
        // foxholes left and text 2005.
        text.IStringRez(1999 + s);
        if (s == 5) {
            text.ConcatNum(mMap->mFoxholesLeft);
            text.ConcatRez(2005);
        }
        ShadowString(&text, cx, 30, 0, static_cast<GOLTAFont>(0), 255, 255, 220, 0, 0, 0, true);
    } else if (sUserHasNotSeenMenuYet && gBattle && gBattle->mSetupPhase &&
               !(app && app->mConnectionType == 2)) {
        ShadowStringRez(1303, cx, 30, 0, static_cast<GOLTAFont>(0), 255, 255, 220, 0, 0, 0, true);
        ShadowStringRez(1305, cx, 45, 0, static_cast<GOLTAFont>(0), 255, 255, 220, 0, 0, 0, true);
    } else if (mMap->FoxholePlacingOffered()) {
        ShadowStringRez(2007, cx, 30, 0, static_cast<GOLTAFont>(0), 255, 255, 220, 0, 0, 0, true);
    }
}

void MapView::SetMessage(GString* text) {
    mMessageShown = true;
    mMessageTime = ClockTime();
    // The old text is cleared first; a null text still shows an empty message, which blocks the
    // other top lines for kMessageMs.
    mMessage.IStringText("");
    if (text) mMessage.Concat(text);
}

void MapView::MapShowWarningLabel(int32_t x, int32_t y, GString* text1, int32_t kind1, GString* text2,
                                  int32_t kind2) {
    const bool has1 = text1 && text1->GetLength() > 0;
    const bool has2 = text2 && text2->GetLength() > 0;
    if (!has1 && !has2) return;
    GString* first = has1 ? text1 : text2;
    // The max keeps the upper bound at or above the lower one in a small view, as std::clamp
    // requires; a view 30 high pins y to 15.
    y = std::clamp(y, 15, std::max(15, GetHeight() - 20));
    x = std::clamp(x, 5, std::max(5, GetWidth() - 5));
    // Justification follows the clamped x: in an 800-wide view x 50 gives -1, x 750 gives 1, x 400
    // gives 0.
    const int32_t justify = x < 100 ? -1 : (x > GetWidth() - 100 ? 1 : 0);
    const bool snow = gBattle && gBattle->mGroundCondition >= 6 && gBattle->mGroundCondition <= 8;
    auto colour = [snow](int32_t kind, uint8_t* r, uint8_t* g, uint8_t* b) {
        switch (kind) {
        case 1:
            *r = 255, *g = 144, *b = 0;
            break;
        case 2:
            *r = 255, *g = 255, *b = 50;
            break;
        case 3:
            if (snow)
                *r = 0, *g = 200, *b = 0;
            else
                *r = 255, *g = 255, *b = 255;
            break;
        default:
            *r = 255, *g = 30, *b = 30;
            break;
        }
    };
    uint8_t r, g, b;
    colour(kind1, &r, &g, &b);
    ShadowString(first, x, y, justify, static_cast<GOLTAFont>(0), r, g, b, 0, 0, 0, true);
    if (has1 && has2) {
        colour(kind2, &r, &g, &b);
        // The second label sits 15 below the first and is drawn only when both texts are present.
        ShadowString(text2, x, y + 15, justify, static_cast<GOLTAFont>(0), r, g, b, 0, 0, 0, true);
    }
}

// ------------------------------------------------------------------ picking

void MapView::Pick(int32_t x, int32_t y, bool units, bool withOverlays) {
    if (!mMap) return;
    // A pick that wants no units wants no building either: the building an
    // earlier pick found must not pull this one's point towards it.
    if (units)
        mMap->DesireUnitPick(true);
    else if (!mMap->mPickWanted)
        mMap->mPickedBuilding = nullptr;
    // The clip is dirtied before and after, so neither the pick passes nor the next real frame
    // reuse a stale clip.
    mMap->DirtyClip();
    // The pick runs as two drawn passes between activate, continue and finish, each drawn like a
    // frame with or without overlays.
    Activate3DPick(x, y);
    if (withOverlays)
        Draw();
    else
        DrawMapQuietly(mMap);
    Continue3DPick();
    if (withOverlays)
        Draw();
    else
        DrawMapQuietly(mMap);
    Finish3DPick();
    mMap->DirtyClip();
}

bool MapView::ComputePickPoint() {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    if (!mMap || !g3D || !g3D->GetPickPoint(&x, &y, &z)) return false;
    // A non-finite pick point is rejected, and the map's previous pick stays as it was.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return false;
    Building* building = nullptr;
    mMap->AdjustXYForBuildingPick(&x, &y, &building);
    mMap->mPickX = x;
    mMap->mPickY = y;
    const float ground = mMap->GetZCoord(x, y);
    mMap->mPickZ = ground;
    // A pick on an upper floor of a building sits on that floor: ground 10 and picked z 17 give
    // 16, while picked z 12 stays at ground 10.
    if (building && building->mUpperFloor && z >= ground + 6.0f) mMap->mPickZ = ground + 6.0f;
    float sx = x, sy = y;
    g3D->WorldToScreen(&sx, &sy, mMap->mPickZ, true);
    // Screen coordinates are truncated towards zero.
    mMap->mPickScreenX = static_cast<int32_t>(sx);
    mMap->mPickScreenY = static_cast<int32_t>(sy);
    return true;
}

void MapView::TrackHelper(int32_t x, int32_t y) {
    Pick(x, y, false, false);
    // The view is redrawn only when the pick point was computed.
    if (ComputePickPoint()) Refresh();
}

// -------------------------------------------------------------------- mouse

void MapView::DoClick(int32_t x, int32_t y, bool doubleClick, bool shift, bool ctrl) {
    if (!mMap || !gBattle) return;
    const int32_t state = MapViewState();
    // In a move order a click goes to hold tracking, and any state other than none or playback
    // ignores clicks.
    if (state == kStateMoveOrder || state == kStateMoveOrder29) {
        TrackMouseHold();
        return;
    }
    if (state != kStateNone && state != kStatePlayback) return;
    // Orders are allowed only in the plain state, never during playback.
    const bool ordersAllowed = state == kStateNone && !OrdersProhibitedByTCPIP();
    mRememberedWaypoint = gBattle->mSelectedIndex;
    // The index is cleared before the pick, so a value of 0 or more afterwards was set by this
    // click's pick; the old one is kept for the toggle in DoMouseUp.
    gBattle->mSelectedIndex = -1;
    Pick(x, y, true, true);
    Unit* picked = mMap->mPickedUnit;
    const float w = mMap->mWidthMetres, h = mMap->mHeightMetres;
    auto pointOnMap = [&] {
        // On the map means inside 0 to mWidthMetres and 0 to mHeightMetres, upper edges excluded.
        return ComputePickPoint() && mMap->mPickX >= 0.0f && mMap->mPickX < w && mMap->mPickY >= 0.0f &&
               mMap->mPickY < h;
    };
    // Branches go in order: placing, a picked waypoint, Ctrl, a unit, then empty ground.
    if (mMap->PlacingStatus() != 0) {
        if (pointOnMap()) mMap->EditorCraterClick(mMap->mPickX, mMap->mPickY);
    } else if (gBattle->mSelectedIndex >= 0) {
        gBattle->mMultiSelection = false;
        TrackMouseHold();
    } else if (ctrl) {
        if (picked && picked != mMap->mLockedUnit) {
            mMap->ToggleCameraLock(picked);
        } else if (pointOnMap()) {
            // A lock would pull the camera back to its unit at the next
            // frame: the jump releases it first, as a camera move does.
            mMap->mLockedUnit = nullptr;
            const Affiliation side = mMap->ViewingSide();
            mMap->mCameraX[side] = mMap->mPickX;
            mMap->mCameraY[side] = mMap->mPickY;
            mMap->DirtyClip();
        }
    } else if (picked) {
        ClickOnUnit(picked, doubleClick, shift, ordersAllowed, x, y);
    } else if (ordersAllowed) {
        UnitList* units = MapViewUnits();
        if (shift) {
            // Shift on empty ground turns every mark of 1 into 2, so the box selection adds to
            // them; without Shift all marks and the selection are cleared.
            if (units)
                for (int32_t i = 0; i < units->GetCount(); ++i)
                    if (Unit* u = units->GetUnit(i); u && u->mSelectionMark == 1) u->mSelectionMark = 2;
        } else {
            ClearAllMarks();
            Select(nullptr);
        }
        mMap->BoxSelectStart(x, y);
        TrackMouseNow();
    } else {
        Select(nullptr);
    }
    // Unit picking is switched off again after every click, whatever branch ran.
    mMap->DesireUnitPick(false);
    Refresh();
}

void MapView::ClickOnUnit(Unit* p, bool doubleClick, bool shift, bool ordersAllowed, int32_t x, int32_t y) {
    // Only an own leader's double click takes in its platoon.
    const bool a = doubleClick && ordersAllowed && p->CanReceiveOrders() && IsOwn(p);
    const bool b = a && p->IsLeader(nullptr);
    const bool c = b && (p->mUnitType != kUnitVehicle || p->PlatoonSubordinate(true) != nullptr);
    bool& multi = gBattle->mMultiSelection;
    // Shift toggles only own units that may be selected; passengers are left out when the
    // preference says so.
    if (shift && ordersAllowed && IsOwn(p) && !(ExcludesPassengers() && p->IsPassenger(false))) {
        Unit* s = MapViewSelectedUnit();
        if (s == p && !c) {
            // Shift-clicking the selected unit of a multi selection unmarks it and hands the
            // selection to the first marked unit that can take orders, or ends the multi selection
            // when none is left.
            if (multi) {
                p->mSelectionMark = 0;
                Unit* next = nullptr;
                if (UnitList* units = MapViewUnits())
                    for (int32_t i = 0; i < units->GetCount() && !next; ++i)
                        if (Unit* u = units->GetUnit(i); u && u->mSelectionMark != 0 && u->CanReceiveOrders())
                            next = u;
                if (next)
                    Select(next);
                else
                    multi = false;
            } else {
                Select(nullptr);
            }
        } else if (multi && p->mSelectionMark != 0 && !c) {
            p->mSelectionMark = 0;
        } else {
            multi = true;
            // The previous selection keeps its mark so it stays in the group being built.
            if (s) s->mSelectionMark = 2;
            Select(p);
            p->mSelectionMark = 2;
            if (c) MarkPlatoon(p);
        }
        return;
    }
    // Clicking a marked own unit of a multi selection keeps the marks; any other click starts a
    // new single selection.
    const bool d = !(!c && multi && p->mSelectionMark != 0 && IsOwn(p));
    if (d) ClearAllMarks();
    Select(p);
    if (c) {
        multi = true;
        p->mSelectionMark = 2;
        MarkPlatoon(p);
        return;
    }
    if (d) multi = false;
    // The drag starts from the unit's place and the pointer, before hold tracking begins.
    mMap->mDragOriginX = p->mX;
    mMap->mDragOriginY = p->mY;
    mMap->mDragOriginZ = p->GetZ();
    mMap->mPointerX = x;
    mMap->mPointerY = y;
    TrackMouseHold();
}

void MapView::DoMouseTrack(int32_t x, int32_t y, bool shift, bool ctrl) {
    if (!mMap || !gBattle) return;
    // Cleared first, so states that track no unit leave none.
    mMap->mTrackedUnit = nullptr;
    const int32_t state = MapViewState();
    Unit* s = MapViewSelectedUnit();
    switch (state) {
    case kStateSightLine:
    case kStateMoveOrder:
    case kStateMoveOrder29:
    case kStatePickTarget:
    case kStateSetupPick57:
    case kStateSetupPick60: {
        mMap->DesireUnitPick(true);
        TrackHelper(x, y);
        Unit* t = mMap->mPickedUnit;
        if (t && s) {
            if (state == kStatePickTarget && !s->CanPotentiallyTarget(t)) t = nullptr;
            // Order 33 and a surrendered unit never track a target in a move order.
            if (state == kStateMoveOrder && mMap->mCurrentOrder == 33) t = nullptr;
            // A unit that changed sides neither rides nor assaults.
            if (state == kStateMoveOrder && s->mSurrendered) t = nullptr;
        }
        if (t && s && state != kStateSightLine && state != kStatePickTarget) {
            // An assault needs an unencumbered infantry unit at most 50 apparent metres from an
            // active enemy vehicle that is not fixed, outside setup; at 60 metres nothing is
            // tracked.
            const bool assault = !gBattle->mSetupPhase && t->mSide != s->mSide &&
                                 s->mUnitType == kUnitInfantry && t->mUnitType == kUnitVehicle &&
                                 t->mActive && !(dynamic_cast<Vehicle*>(t) && static_cast<Vehicle*>(t)->IsFixed()) &&
                                 s->GetSpeedClass() == kSpeedUnencumbered &&
                                 s->ApparentDistanceToUnit(t) <= 50.0f;
            // A ride needs a same-side transport that will carry the unit, and infantry is not
            // offered the transport it already rides.
            const bool ride = t->mSide == s->mSide && t->CanTransport(s, false, gBattle->mSetupPhase) &&
                              !(s->mUnitType == kUnitInfantry && s->mTransport == t);
            if (!assault && !ride) t = nullptr;
        }
        if (!s) t = nullptr;
        mMap->mTrackedUnit = t;
        mMap->DesireUnitPick(false);
        break;
    }
    case kStateArcFirst:
        TrackHelper(x, y);
        if (s) {
            // Shift stores the widest arc and Ctrl a 180-degree arc through the pointer; otherwise
            // the first edge of the arc follows the pointer.
            if (shift)
                s->StoreMaxArc(mMap->mPickX, mMap->mPickY);
            else if (ctrl)
                s->Store180Arc(mMap->mPickX, mMap->mPickY);
            else
                s->StoreArc(false, mMap->mPickX, mMap->mPickY);
        }
        break;
    case kStateArcSecond:
        TrackHelper(x, y);
        if (s) s->StoreArc(true, mMap->mPickX, mMap->mPickY);
        break;
    case kStateSetupPick59:
    case kStateSetupPick63:
        TrackHelper(x, y);
        break;
    case kStateDragWaypoint:
        if (s) {
            TrackHelper(x, y);
            // The dragged waypoint is the one whose index the click's pick left in mSelectedIndex.
            s->MoveWaypoint(gBattle->mSelectedIndex, mMap->mPickX, mMap->mPickY);
        }
        break;
    case kStateBoxSelect:
        // Only the pointer is stored; Draw frames the box from it.
        mMap->mPointerX = x;
        mMap->mPointerY = y;
        break;
    default:
        break;
    }
}

void MapView::DoMouseHold(int32_t x, int32_t y) {
    if (!mMap || !gBattle) return;
    const int32_t state = MapViewState();
    Unit* s = MapViewSelectedUnit();
    if (state == kStateNone && s) {
        if (OrdersProhibitedByTCPIP()) return;
        const int32_t picked = gBattle->mSelectedIndex;
        // A picked waypoint is dragged; a press on nothing brings up the orders menu.
        if (picked >= 0) {
            // A waypoint deleted since the click, or one the unit is locked
            // into, is not dragged.
            if (picked >= s->mNrWaypoints || !s->CanReceiveOrders()) {
                gBattle->mSelectedIndex = -1;
            } else if (s->LockedIntoMovementOrders()) {
                // A unit locked into its movement orders only beeps.
                if (gKernel) gKernel->Beep();
            } else {
                SetMapViewState(kStateDragWaypoint);
                TrackMouseNow();
            }
        } else {
            mMap->BringUpOrdersMenu(true);
        }
        return;
    }
    if ((state == kStateMoveOrder || state == kStateMoveOrder29) && s && !mMap->mTrackedUnit &&
        !gBattle->mMultiOrderPending && s->AvailableWaypoints(mMap->mCurrentOrder) != 0) {
        // State 29 places its waypoint as order 20 and then puts 29 back.
        if (state == kStateMoveOrder29) mMap->mCurrentOrder = 20;
        const bool ok = mMap->AssignMoveOrders(false);
        if (state == kStateMoveOrder29) mMap->mCurrentOrder = 29;
        // Tracking ends when the waypoint was placed or none is left; otherwise state 29 falls
        // back to a plain move order.
        if (ok || s->AvailableWaypoints(mMap->mCurrentOrder) == 0) {
            if (gKernel) gKernel->BreakMouseTrack();
            SetMapViewState(kStateNone);
        }
        if (MapViewState() == kStateMoveOrder29) SetMapViewState(kStateMoveOrder);
        Refresh();
    }
}

void MapView::DoMouseUp(int32_t x, int32_t y, bool rightButton) {
    if (!mMap || !gBattle) return;
    const int32_t state = MapViewState();
    Unit* s = MapViewSelectedUnit();
    bool r = false;
    switch (state) {
    case kStateNone:
        // Releasing on the waypoint that was already selected before the click deselects it.
        if (mRememberedWaypoint >= 0 && mRememberedWaypoint == gBattle->mSelectedIndex)
            gBattle->mSelectedIndex = -1;
        mRememberedWaypoint = -1;
        break;
    case kStateMoveOrder:
        // A right release with waypoints left keeps tracking and skips the shared tail below.
        if (rightButton && !mMap->mTrackedUnit && !gBattle->mMultiOrderPending && s &&
            s->AvailableWaypoints(mMap->mCurrentOrder) != 0) {
            TrackMouseNow();
            return;
        }
        mMap->AssignMoveOrders(true);
        break;
    case kStateMoveOrder29:
        // State 29 returns early, so the shared tail neither resets the state nor issues a multi
        // command.
        TrackMouseNow();
        if (!rightButton) {
            mMap->mCurrentOrder = 20;
            mMap->AssignMoveOrders(false);
            mMap->mCurrentOrder = 29;
            SetMapViewState(kStateMoveOrder);
            Refresh();
        }
        mMap->mTrackedUnit = nullptr;
        return;
    case kStatePickTarget:
        mMap->AssignTargetOrders();
        break;
    case kStateArcFirst:
        // The modifier keys are read at release time.
        if (gKernel && gKernel->ShiftKeyPressed()) {
            if (s) s->StoreMaxArc(mMap->mPickX, mMap->mPickY);
            SetMapViewState(kStateNone);
        } else if (gKernel && gKernel->ControlKeyPressed()) {
            if (s) s->Store180Arc(mMap->mPickX, mMap->mPickY);
            SetMapViewState(kStateNone);
        } else {
            SetMapViewState(kStateArcSecond);
            TrackMouseNow();
        }
        break;
    case kStateArcSecond:
        SetMapViewState(kStateNone);
        break;
    case kStateDragWaypoint:
        gBattle->mSelectedIndex = -1;
        break;
    case kStateSetupPick57:
        r = mMap->SetupUnit(true, false);
        break;
    case kStateSetupPick59:
        mMap->SetupUnit(false, false);
        break;
    case kStateSetupPick60:
        if (mMap->mTrackedUnit) mMap->SetupUnit(true, true);
        break;
    case kStateSetupPick63:
        mMap->ActivateFlag();
        break;
    case kStateBoxSelect: {
        // The box selection is multi only with more than one marked unit; the last marked unit
        // becomes selected when none is.
        int32_t count = 0;
        Unit* last = nullptr;
        if (UnitList* units = MapViewUnits())
            for (int32_t i = 0; i < units->GetCount(); ++i)
                if (Unit* u = units->GetUnit(i); u && u->mSelectionMark != 0) {
                    ++count;
                    last = u;
                }
        gBattle->mMultiSelection = count > 1;
        if (last && !MapViewSelectedUnit()) Select(last);
        break;
    }
    default:
        break;
    }
    s = MapViewSelectedUnit();
    // The state is read after the switch, so a move into arc-second tracking survives; after a
    // successful setup pick 57 the map goes on with order 59.
    const int32_t now = MapViewState();
    if (now == kStateSetupPick57 && r && !gBattle->mMultiOrderPending && s && !s->IsPassenger(false) &&
        !mMap->mOpenMenu)
        mMap->RespondToOrder(59, false);
    else if (now != kStatePlayback && now != kStateArcSecond)
        SetMapViewState(kStateNone);
    // A pending multi command is issued at every release that reaches this tail.
    if (gBattle->mMultiOrderPending) gBattle->IssueMultiCommand();
    mMap->mTrackedUnit = nullptr;
}

// --------------------------------------------------------------------- idle

void MapView::DoIdle() {
    if (!mMap) return;
    const int32_t state = MapViewState();
    // The action phase plays back one step per idle pass, by the clock.
    if (state == kStatePlayback && gBattle && gBattle->mMap == mMap) gBattle->Playback();
    bool moved = false;
    if (IsVisible() && state != kStateConfirm && gKernel) {
        // Edge scrolling runs while the pointer touches a screen edge, except when a confirm
        // dialog is up.
        const int32_t h = gKernel->mEdgeH, v = gKernel->mEdgeV;
        if (h != 0 || v != 0) {
            int32_t px = 0, py = 0;
            gKernel->PointerPosition(&px, &py);
            const int32_t sw = gKernel->mScreenWidth, sh = gKernel->mScreenHeight;
            // On screens narrower than 1000 pixels a pointer within 40 pixels of the right edge or
            // 45 of the bottom does not scroll in these combinations.
            const bool corner = sw < 1000 && ((px >= sw - 40 && v == 1) || (py >= sh - 45 && h == 1));
            if (!corner) {
                if (h != 0) {
                    // A side edge rotates by h times -0.72 unless Shift is held or the pointer is
                    // in the lower 35 percent, where it slides; on a 600-high screen that starts
                    // at 390.
                    if (!gKernel->ShiftKeyPressed() && py < sh * 65 / 100)
                        mMap->BogusRotate(static_cast<float>(h) * -3.0f * 0.24f);
                    else
                        mMap->BogusMove(h == -1 ? 1 : 2, 0.3f);
                }
                if (v != 0) mMap->BogusMove(v == -1 ? 3 : 4, 0.52f);
                moved = true;
            }
        }
        // A camera move draws the scene itself; otherwise the pass asks for
        // a frame, so the battlefield is drawn on every pass: the trees sway,
        // smoke and fire move, and the lines over the scene stay current.
        if (!moved) Refresh();
    }
    MVApplication* app = TheApp();
    if (app && app->mConnectionType == 2 && app->mRadioInput) app->RadioTextTimeOut();
    // The program takes more processor time only while the camera moves or playback runs unpaused.
    if (gKernel)
        gKernel->HogCPU(moved ||
                        (state == kStatePlayback && gBattle && gBattle->mPlayState != kPlaybackPausedState));
    // The TCP/IP hand-over's waiting box keeps its text current.
    if (app && app->mConnectionType == 2 && app->mTCPIPWaitBox && gKernel &&
        gKernel->IsViewAlive(app->mTCPIPWaitBox) && app->mTCPIPWaitBox->IsVisible())
        app->mTCPIPWaitBox->Refresh();
    // The viewing player's orders-complete notice: box 7 at the next idle pass.
    if (app && gBattle && gBattle->mMap == mMap) {
        const Affiliation side = app->ViewingSide();
        // The flag is read and cleared only for sides 0 and 1, in both battle and campaign, so
        // each notice is raised once.
        const bool battleFlag = (side == 0 || side == 1) && gBattle->mOrdersPending[side];
        const bool campaignFlag = (side == 0 || side == 1) && gCampaign && gCampaign->mOrdersPending[side];
        if (battleFlag || campaignFlag) {
            gBattle->mOrdersPending[side] = false;
            if (gCampaign) gCampaign->mOrdersPending[side] = false;
            app->mIdleRequestA = true;
        }
    }
}
