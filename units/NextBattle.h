#pragma once
// What a unit of an operation keeps from one battle to the next and what
// begins afresh, and the refill of its rounds between battles.

#include <cstdint>

class Unit;

// Gain and cap of a load of full rounds at an operation's supply level
// (0..5; 0 and any level outside 1..5 refill the whole load).
void SupplyGainAndCap(int32_t level, int32_t full, int32_t* gain, int32_t* cap);

// The rounds of each ammunition class the unit's record gives it when a
// scenario is made (its main weapon's mix, the rest high explosive); no
// tungsten, which only a battle's date hands out.
void BasicLoad(const Unit& u, uint16_t counts[]);

// Everything of the last battle that a new battle begins without: what the
// enemy knew of the unit, its target and what belongs to a target, its
// exit, orders, pauses and the slice's flags. What the unit is (men, kit,
// experience, morale kept, the record's lasting values) stays.
void BeginNextBattleAfresh(Unit* u);
