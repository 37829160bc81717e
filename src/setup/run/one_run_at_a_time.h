#pragma once
// The machine-wide lock of a run that is about to change the machine: taken once the run knows it
// has a job (its package checked, its settings read), so that a run that fails before that never
// holds off another one, and before the installed copy is looked for, so that a run that waited
// finds what the run before it installed.
class setup_context2;

// False when another setup or removal held the lock for the whole wait: nothing has changed. A
// person who started the run is told; a hidden run shows no window for it, its exit code says it.
[[nodiscard]] bool wait_for_other_runs(setup_context2& ctx);
