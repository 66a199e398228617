// The content checker's rules for the gameplay controller's level catalogue, offered by the
// controller's description: what would stop a level being played as authored.
#pragma once

namespace vd {
class CheckReport;
}

namespace vorlan {

class Vorlan_GameController;

// Each level of each mode has objectives (an Endless level may go without: a warning) whose
// instructions are written and whose finish points report to the task manager and lie in no
// other level's world; its world starts hidden; it gives rewards by tiers that cover 0..100 of
// the time left; in a mode that places coins, no coin spot's coin sits inside a solid collider
// (a warning); it has a FallHeight or walls (solid colliders tagged "Wall" or named "Wall..." in
// its world), or a vehicle could leave it for ever. Each mode holds as many levels as the mode
// registry gives it and a spawn placement for each; there is a respawn placement for each level of
// the largest mode, and as many vehicles as the vehicle selection offers.
void CheckLevels(const Vorlan_GameController& controller, vd::CheckReport& report);

}  // namespace vorlan
