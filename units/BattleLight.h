#pragma once
// Making a unit's textures while a battle is on screen.

class Unit;

// Makes the unit's textures lit as the battle's own were made (its light
// colour of the time of day and weather), then puts the light factors back:
// a unit that comes into the battle after its screen (a crew that bails
// out, a split half, a unit a peer's turn adds) looks like those beside it.
void MakeTexturesInBattleLight(Unit* u);
