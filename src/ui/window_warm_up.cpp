#include "ui/window_warm_up.h"

#include "res/resource.h"
#include "toolkit/sfc_dialog.h"

namespace {

// A dialog with no behaviour of its own; neither template is visible until shown.
class invisible_dialog final : public sfc_dialog {};

}  // namespace

void warm_up_windows()
{
    invisible_dialog frame;
    if (!frame.create_modeless(IDD_FRAME, nullptr)) return;
    invisible_dialog page;
    if (page.create_modeless(IDD_INSTALL, frame.get())) page.destroy();
    frame.destroy();
}
