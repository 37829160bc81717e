#pragma once

class setup_context2;

// Starts the installed application (the context's application path) with "--foreground", once a
// run: a second call starts nothing and answers false. An elevated administrator's setup hands
// the application the desktop shell's ordinary token, unless as_admin asks for full rights.
[[nodiscard]] bool launch_app(setup_context2& ctx, bool as_admin);
