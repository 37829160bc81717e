#pragma once
// The first dialog a process makes costs far more than the next ones: the fonts are looked up,
// the display connection and the thread's window state are set up, the rich edit library starts
// (tens of milliseconds under Wine). warm_up_windows makes the wizard's frame and progress page
// once, invisibly, and destroys them again, so that this cost is paid while the package is being
// validated instead of between the validation and the first page - and, in a hidden run, instead
// of after an installation that would otherwise wait for its invisible window.
// Runs on the thread that will run the wizard (the state it sets up is partly per thread); shows
// nothing, and does nothing where no window can be made.
void warm_up_windows();
