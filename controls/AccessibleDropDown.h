#pragma once

// On Linux, Qt names a drop-down to screen readers by its current item, so a
// reader hears "ANSI" or ".txt" and not what the box chooses. After this call,
// a drop-down that has an accessible name, or a label whose buddy it is, is
// named by that, with its current item as its value; one that has neither
// keeps its current item as its name. The current item is also its text (read
// only), which a screen reader reads over the accessibility bus. It still opens
// its list as an action.
// Affects drop-downs made after the call; a second call does nothing.
void nameDropDownsByTheirLabels();
