// The bar windows' side of the drop-down menus of buttons: where a button's
// item control lets its menu open, and what the opened menu window keeps of
// the button.
#pragma once

class IdxBarPopupMenuWindows;

// The object the bar windows' start-up hands to the popup menus
// (dxBarPopupMenuWindows); it lives as long as the process.
IdxBarPopupMenuWindows* dxBarControlsPopupMenuWindows();
