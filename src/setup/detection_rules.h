#pragma once
// The rules of the choice between installing and updating that need no system: the early-beta
// refusal and the text of the update question. Tested natively too.
#include <string>

// The beta number in a display name "Valmox 2 (Beta release <n>)", read with the C library's
// scanning rules (a blank matches any run of white space); false when there is none.
bool beta_release_number(const std::wstring& display_name, unsigned& number);

// Betas before 60 kept the service's configuration where an update cannot move it from.
bool is_early_beta(const std::wstring& display_name);

// The question with every "%s" replaced by the display name; the inserted name is not searched
// again, so a name that holds "%s" itself is shown as it is.
std::wstring fill_in_name(const std::wstring& message, const std::wstring& display_name);
